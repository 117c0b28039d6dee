#pragma once
// The per-user data folder and its fixed sub-folders, and the shared file operations.
//
// The data folder is $XDG_DATA_HOME (else ~/.local/share) + "VelmoSoftware/Calvoro", plus
// the logon name when the path does not already hold it; when that cannot be made, the
// installation folder (main-key value "PATH") + "User Data". It is computed once per
// process, every level is created, and it is written to the main-key value
// "USER_DATA_PATH". Each folder function gives a pointer to a text kept for the life of
// the process, without a trailing separator. Paths are written with "/".
#include "platform/WinTypes.h"

#include <QString>

LPCWSTR GetUserDataPath();
// A file or folder in the installation folder (main-key value "PATH").
QString GetInstallFolderPath(const QString& name);
// The data folder's "Plugins"; when it does not exist and useInstallFolder is set, the
// installation folder's "Plugins" (not created). The first answer is kept.
LPCWSTR GetPluginsFolder(BOOL useInstallFolder);
LPCWSTR GetTempFilesFolder();
LPCWSTR GetEmailMessagesFolder();
LPCWSTR GetFiltersFolder();
LPCWSTR GetEmoticonsFolder();
LPCWSTR GetCalendarFolder();
// "COM_Modules/Dictionaries".
LPCWSTR GetDictionariesFolder();

// The folder part of the path stored in that value under HKEY_CURRENT_USER\subKey; the
// user's documents folder (created when missing) when the value is missing or empty.
QString GetRememberedFolder(LPCWSTR valueName, LPCWSTR subKey);

// Copies every file below source to the same place below target, creating folders and
// replacing files. With move, a source file is deleted only after its copy succeeded
// (the folders stay). FALSE when anything failed; an entry whose path is too long for the
// system is skipped and reported to the string-error hook. Symbolic links to folders are
// not followed.
BOOL CopyFolder(LPCWSTR source, LPCWSTR target, BOOL move);
// Deletes every file and sub-folder and then the folder; symbolic links are removed, never
// followed. TRUE only when the folder is gone; FALSE for a file or a missing path.
BOOL DeleteFolderTree(LPCWSTR folder);
// TRUE when the file may be read and written, or was made so; FALSE when it is missing or
// its permissions cannot be changed.
BOOL MakeFileWritable(const QString& path);
BOOL ForceDeleteFile(const QString& path);

// The file name part of a path, and a path without its extension ("\" and "/" both
// separate).
QString StripPath(const QString& path);
QString RemovePathExtension(const QString& path);
