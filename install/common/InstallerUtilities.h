#pragma once
// Utilities that Setup, Uninstall and the elevated helper share: registry trees, platform
// and rights tests, payload extraction, the running-program probe and the message pump.
#include "platform/WinTypes.h"

#include <QString>

#include <optional>

// Deletes the key with all its values and sub-keys. 0 when the key is gone or never
// existed; otherwise the error that kept it (opening it, or the final deletion).
LONG DeleteRegTree(HKEY root, const QString& subKey);

// The one build runs on the NT family of the platform's variants.
constexpr BOOL IsWin9x()
{
    return FALSE;
}
constexpr BOOL IsWinNT()
{
    return TRUE;
}

// Writes the resource (type/id of the deliverable's resources) to the file, replacing it;
// 0, or the system error code (ERROR_FILE_NOT_FOUND for a missing resource).
DWORD ExtractResourceToFile(LPCWSTR module, WORD id, LPCWSTR type, const QString& path);

// TRUE while the main program holds its single-instance lock.
BOOL IsMainProgramRunning();

// Runs the events waiting for the calling thread; FALSE once the program is closing.
BOOL PumpPendingMessages();

// Administrator rights for the install folder: the machine store takes a write and a test
// file can be made beside the install folder (in the folder that holds it).
BOOL HasAdminRights(const QString& installFolder);

// A value of the product key of the current user; nothing when it cannot be read.
std::optional<QString> ReadProductValue(LPCWSTR valueName);
