/*
 * Deletes a user folder's directory after checking that it is one, moving its messages to the
 * trash first on request. The order matters: check the folder, list its messages under the store
 * lock, move them, recount the files, then lock again and delete. A failure before the deletion
 * returns FALSE with the directory still in place.
 */
#include "mailui/folders/UserFolderRemoval.h"

#include "mail/store/CEmailFolderCache.h"
#include "mail/store/CMailStoreLock.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool IsRemovableUserFolder(const QString& folder)
{
    if (!folder.startsWith(QLatin1String(kUserFolderPrefix)) || !IsSafeFolderName(folder))
        return false;
    const QFileInfo info(GetMailFolderPath(folder));
    // Resolved paths are compared, so a mail root that is itself reached through a link still
    // matches its folders.
    const QString root = QFileInfo(GetMailRoot()).canonicalFilePath();
    // A link planted in place of the folder could lead anywhere.
    return info.isDir() && !info.isSymLink() && !root.isEmpty() &&
           QFileInfo(info.canonicalFilePath()).path() == root;
}
} // namespace

BOOL RemoveUserFolder(const QString& folder, BOOL moveToTrash, HWND parent)
{
    if (!IsRemovableUserFolder(folder))
        return FALSE;
    if (moveToTrash) {
        QStringList names;
        {
            CMailStoreLock lock;
            // Validated, so that every message file of the folder has its row.
            CEmailFolderCache cache;
            if (!cache.SetFolder(folder) || !cache.Load(TRUE))
                return FALSE;
            for (int i = 0; i < cache.GetCount(); ++i)
                names << cache.GetAt(i).GetFileName();
        }
        if (!names.isEmpty() &&
            MoveMessagesToFolder(folder, names, QString::fromLatin1(kTrashFolder), parent) != names.size())
            return FALSE;
        // Counting the files on disk catches one that was not in names, such as a message added
        // after the lock was released.
        int left = 0;
        qint64 size = 0;
        if (!CountMessageFiles(left, size, folder) || left != 0)
            return FALSE;
    }
    CMailStoreLock lock;
    return QDir(GetMailFolderPath(folder)).removeRecursively() ? TRUE : FALSE;
}
