#pragma once
// A move, trash or delete of selected messages as one operation that a kill cannot leave
// half done. The whole plan (which files leave the source folder and the name each gets in
// the target) is written to the mail root's "CV_mail.move_journal" before any file or
// index changes; then the files are renamed into the target, both indexes saved once, the
// deleted files removed, and the journal removed. Every index load first completes a plan
// that a killed process left behind, the same steps again, each of which sees what was
// already done: so each message ends up listed once, in its new place, and a deleted
// message never comes back.
#include "platform/WinTypes.h"

#include <QString>

#include <vector>

class CEmailFindCache;
class CEmailFolderCache;

class MoveJournal {
public:
    struct Entry {
        // File names without folder and extension.
        QString sourceName;
        // Empty when the message is deleted.
        QString targetName;
        // The rating the message's row keeps in the target.
        int32_t rating = 0;
    };

    // Messages leave sourceFolder for targetFolder; an empty target deletes them.
    MoveJournal(const QString& sourceFolder, const QString& targetFolder);

    void Add(const Entry& entry) { m_entries.push_back(entry); }
    bool IsEmpty() const { return m_entries.empty(); }

    // Writes the plan to the disk; FALSE when it cannot be written (nothing may change then,
    // and GetFailedPath names the journal).
    BOOL Write();
    // Carries the plan out on the loaded indexes of both folders and the source's search-text
    // cache (target null for a delete), saving each once, and removes the journal. Stops at
    // the first message that cannot be placed in the target, keeping what was done; the
    // number of messages taken out of the source.
    int CarryOut(CEmailFolderCache& source, CEmailFolderCache* target, CEmailFindCache& findCache);
    // After CarryOut stopped early: the message file that could not be placed and the
    // error number of the failure.
    const QString& GetFailedPath() const { return m_failedPath; }
    int GetFailedError() const { return m_failedError; }

    // Completes the operation that a killed process left in the journal, if any. Every
    // index load calls it first.
    static void CompletePending();

private:
    static QString JournalPath();
    // FALSE when there is no journal or it cannot be read whole.
    BOOL Read();
    enum class Placing { placed, gone, failed };
    // Puts the message's file at its target path, whatever part of that an earlier run did;
    // gone when the file is in neither place.
    Placing PlaceFile(const QString& sourcePath, const QString& targetPath, std::vector<QString>& leftToDelete);

    QString m_sourceFolder;
    QString m_targetFolder;
    std::vector<Entry> m_entries;
    QString m_failedPath;
    int m_failedError = 0;
};
