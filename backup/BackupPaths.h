#pragma once
// The folder rules of the backup program and its check that the suite is installed.
#include "platform/WinTypes.h"

#include <QString>

// The automatic backup's folder made to end in exactly one "CV_CONFIG" (case-sensitive):
// appended when missing, else everything after the first one dropped. "/" and "\" both
// separate; the result uses the separator the text used, "/" by default.
QString NormaliseAutoBackupFolder(const QString& text);
// Whether a folder picked for a restore is named like a backup: "CV_CONFIG" in any case.
bool IsBackupFolderName(const QString& path);
// TRUE when "PATH" names an existing file or folder and "szLanguagePath" an existing file;
// otherwise the user is told to install the suite first (unless quiet) and FALSE.
BOOL IsProductInstalled(bool quiet = false);
