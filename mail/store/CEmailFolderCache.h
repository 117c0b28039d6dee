#pragma once
// The index of one local mail folder ("CV_mail.access_cache") in memory: loaded, checked
// against the folder's message files, rebuilt from them when it disagrees, compacted and
// saved; rows added and removed; state flags changed in the row and in the message file
// together. The caller saves the index after flag changes.
//
// Files are read and written under the mail store lock (CMailStoreLock); a caller that
// loads, changes and saves holds that lock across the three.
//
// A message file rewritten or written into the folder is first named in the folder's
// change journal ("CV_mail.change_journal"), which the next save of the index clears. A
// process killed between the file and the index leaves its names there, and the next load
// brings those rows back in step with their files. A load also completes a move or
// delete that a killed process left half done (MoveJournal).
#include "mail/store/CCachedEmail.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class CEmailHelperClient;

class CEmailFolderCache {
public:
    CEmailFolderCache() = default;
    virtual ~CEmailFolderCache() = default;

    // Sets the folder and creates it under the mail root when missing. FALSE for an
    // identifier that could reach outside the mail root (nothing is set then).
    BOOL SetFolder(const QString& folder);
    // Renames the folder in the cache and in every row.
    BOOL SetFolderName(const QString& folder);
    QString GetFolderName() const { return m_sFolder; }

    // Loads the index; with validation, the folder's message count and total size must
    // match the rows. An index that is missing, damaged or (when validating) out of step
    // is rebuilt from the message files. TRUE when an index ends up loaded.
    BOOL Load(BOOL bValidate);
    // Writes the index whole (temporary file, then rename); FALSE when it cannot be written.
    BOOL Save();
    // Deletes the index file and loads with validation, which rebuilds it.
    BOOL Reset();
    // Rows from every message file of the folder; FALSE when cancelled (the index file
    // stays as it was). Files that cannot be read whole are listed by GetDamagedFiles.
    BOOL Rebuild();
    // Rewrites every message file not yet in the compressed current form; reports the
    // space saved.
    BOOL Compact();
    BOOL CompactEntry(int index, qint64& savedBytes);

    // Appends the row of one message file. rating 0x7FFFFFFF means computed from the
    // message. FALSE when the file cannot be opened. helper: the mail module object to use
    // (one of its own when null).
    BOOL AddMessageFile(const QString& path, const QString& fileName, const QString& folder, int32_t rating,
                        CEmailHelperClient* helper = nullptr);
    // Appends a ready row.
    void AddRow(const CCachedEmail& row);
    // Removes the first row whose file name equals the name ignoring case.
    BOOL RemoveByFileName(const QString& name);
    // The row index of that file name (ignoring case), or -1. Rows are found by file name
    // and by tracking key through tables built once after the rows change.
    int FindByFileName(const QString& name) const;
    // Removes the rows at the indexes in one pass.
    void RemoveRows(const QList<int>& indexes);
    // Names the message file (without extension) in the change journal before it is
    // written; "*" stands for every row's file size (a compaction). FALSE when the journal
    // cannot be written, and then the file must not be changed.
    BOOL JournalFileChange(const QString& fileName);
    CCachedEmail* FindByTrackingKey(const QString& key);
    void GetTotals(int& count, qint64& totalSize) const;
    // Whether the rows agree with the folder's message files in count and total size.
    bool MatchesFolderFiles() const;
    int GetUnreadCount() const;

    BOOL MarkRead(int index);
    BOOL MarkUnread(int index);
    BOOL MarkForwarded(int index);
    BOOL MarkReplied(int index);
    BOOL MarkBounced(int index);
    BOOL MarkBounceFailed(int index);
    BOOL ClearMarks(int index);

    int GetCount() const { return int(m_rows.size()); }
    // A row to read or change; its file name and tracking key stay as they are.
    CCachedEmail& GetAt(int index) { return m_rows[index]; }
    const CCachedEmail& GetAt(int index) const { return m_rows[index]; }
    void RemoveAt(int index);
    // Message files of the folder that the last rebuild, compaction or flag change found
    // damaged, too long or unreadable; they are left in place.
    const QStringList& GetDamagedFiles() const { return m_damagedFiles; }

private:
    BOOL LoadIndexFile();
    QString ChangeJournalPath() const;
    // Brings the rows named in the change journal in step with their files and saves.
    void ApplyChangeJournal();
    void ReconcileRow(const QString& fileName);
    void FillMissingSenders();
    // Applies the change to the row and its file when the row is not already in the
    // state; TRUE when something changed.
    BOOL ChangeFlags(int index, const std::function<bool(int32_t)>& skip, int32_t setBits, int32_t clearBits);
    void NoteDamaged(const QString& path);

    QList<CCachedEmail> m_rows;
    void BuildLookups() const;
    // Case-folded file name, and tracking key of tracked rows, to row index; valid while
    // m_lookupsValid.
    mutable QHash<QString, int> m_byName;
    mutable QHash<QString, int> m_byTrackingKey;
    mutable bool m_lookupsValid = false;
    // Names this object put in the change journal since the last save.
    QSet<QString> m_journaled;
    QString m_sFolder;
    QString m_sIndexPath;
    QStringList m_damagedFiles;
};
