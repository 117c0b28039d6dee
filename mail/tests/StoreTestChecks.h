#pragma once
// Whether a folder's index, loaded without validation, agrees with its message files in
// count and total size.
#include "mail/CEmailFolderCache.h"
#include "mail/MailFolders.h"

inline bool IndexInStep(const QString& folder)
{
    CEmailFolderCache cache;
    if (!cache.SetFolder(folder) || !cache.Load(FALSE))
        return false;
    int files = 0;
    qint64 size = 0;
    int rows = 0;
    qint64 rowSize = 0;
    CountMessageFiles(files, size, folder);
    cache.GetTotals(rows, rowSize);
    return rows == files && rowSize == size;
}
