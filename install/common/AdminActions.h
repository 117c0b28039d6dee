#pragma once
// The file and module operations of the installer programs, done by the process itself:
// the direct form of the helper client's operations and the actions behind the elevated
// helper's requests, so both give the same results. 0 means success, anything else is a
// system error code.
#include "platform/WinTypes.h"

#include <QString>

// Copies the open file's bytes to target, overwriting: written beside it under a temporary
// name, synced and renamed over it, so target is always the old or the new file whole. A
// replaced file keeps its permissions, a new one takes the source's.
LONG CopyOpenFileReplacing(int sourceFd, const QString& target);
LONG CopyFileReplacing(const QString& source, const QString& target);
LONG DeleteOneFile(const QString& path);
// Parents are not created; an existing folder gives ERROR_ALREADY_EXISTS.
LONG CreateOneFolder(const QString& path);
// Deletes the folder with everything in it, following no link; 0 when the folder is gone.
LONG DeleteFolderTreeResult(const QString& path);
// Registers (or unregisters) a module file in the calling user's store.
LONG RegisterModuleResult(BOOL reg, const QString& path);
// Starts the Upgrade of that folder for the merge of the installation's lists, without
// waiting; a folder without Upgrade starts nothing. Always 0.
LONG StartUpgradeMerge(const QString& folder);
