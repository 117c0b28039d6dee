#pragma once
// Whether a folder's index, loaded without validation, agrees with its message files in
// count and total size.
#include "mail/store/CEmailFolderCache.h"

inline bool IndexInStep(const QString& folder)
{
    CEmailFolderCache cache;
    return cache.SetFolder(folder) && cache.Load(FALSE) && cache.MatchesFolderFiles();
}
