#pragma once
// Putting messages into the local mail store, moving them between folders and taking them
// out, with each folder's index and search-text cache kept in step. Every operation runs
// under the mail store lock, so the window thread and the mail-check worker never lose
// each other's rows. A message file is always written whole before the copy it replaces
// is removed, and a move or delete is one operation (MoveJournal) that the next load
// completes when a process is killed in its middle: each message stays listed once.
#include "platform/WindowHandle.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class MAILDETAILS;

// Messages stored into one folder as one piece of work (SaveMessageToFolder with a batch):
// each message file is written at once, and FinishSavingToFolder lists them all in the
// folder's index with one save.
struct FolderSaveBatch {
    enum class Flush {
        // The files reach the disk together in FinishSavingToFolder; until then a file
        // is listed only by the next check of the index against the folder.
        AtFinish,
        // Each file is named in the folder's change journal and flushed as it is written,
        // so a stored file stays stored and is listed by the next load whatever happens
        // before the finish.
        EachFile,
    };
    Flush flush = Flush::AtFinish;
    // File paths with their ratings.
    std::vector<std::pair<QString, int32_t>> saved;
};

// Stores a new message and gives its file path, or an empty text after telling the user
// that it could not be stored. A non-empty tracking key makes the message tracked (read
// count 0).
QString SaveMessageToFolder(const std::string& rawText, const QString& trackingKey, int32_t rating, BOOL spam,
                            BOOL read, BOOL forwarded, BOOL replied, BOOL bounced, BOOL bounceFailed,
                            const QString& accountEmail, const QString& accountShortName, const QString& folder,
                            HWND parent, FolderSaveBatch* batch = nullptr);
// Flushes the batch's files to the disk (unless each was flushed as it was written) and
// then lists them in the folder's index. FALSE when they may not all be on the disk (the
// files stay, and the index lists them the next time it is checked against the folder).
BOOL FinishSavingToFolder(FolderSaveBatch& batch, const QString& folder);

// SaveMessageToFolder with the server record's raw text, rating and six flags and no
// tracking key; the stored path in path (empty on failure).
BOOL SaveMailDetailsToFolder(QString& path, MAILDETAILS& details, const QString& accountEmail,
                             const QString& accountShortName, const QString& folder, HWND parent);

// Appends the file's row to the folder's index. A file that already has a row is not
// added twice (an index rebuilt on the way already holds it).
BOOL AddMessageToFolderCache(const QString& path, const QString& folder, int32_t rating);
// Removes the row of the path's file name from the folder's index.
BOOL RemoveMessageFromFolderCache(const QString& path, const QString& folder);

// Moves the messages (file names without extension, in selection order) from one folder
// to another, loading and saving each index once. Stops at the first message that cannot
// be placed in the target, after telling the user; what was done so far stays done. The
// number of messages moved; 0, with both folders as they were, when an index cannot be
// loaded or the operation cannot be recorded first. When an index cannot be saved, the
// next load finishes the operation.
int MoveMessagesToFolder(const QString& sourceFolder, const QStringList& fileNames, const QString& targetFolder,
                         HWND parent);
// Deletes the messages, or moves them to "CV_trash" with moveToTrash (never from the
// trash itself), as one operation like a move. The number of messages taken out of the
// folder.
int DeleteMessagesFromFolder(const QString& folder, const QStringList& fileNames, BOOL moveToTrash, HWND parent);

// One read report of the online service for a tracked sent message: its key, the first
// and last read times as date-time texts in GMT, and the read count.
struct SentReadReport {
    QString trackingKey;
    QString firstRead;
    QString lastRead;
    int32_t readCount = 0;
};
// Brings the stored sent messages and the "CV_sent" index up to the reports; reports
// whose key matches no stored message are ignored, and a message file that cannot be
// rewritten keeps its row as it was. TRUE when anything changed and the index was saved.
BOOL UpdateSentReadStatus(const std::vector<SentReadReport>& reports);

// The folders window publishes the folder it shows; storing into that folder posts
// WM_FOLDER_REFRESH to it, and so does removing a message from its index. An empty folder
// or a null window ends the publishing.
void SetShownMailFolder(const QString& folder, HWND window);
