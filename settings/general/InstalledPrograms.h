#pragma once
// The suite's helper programs in the installation folder (main-key value "PATH"): found by
// name whatever the case of the name on disk, and started without a shell.
#include "platform/WinTypes.h"

#include <QString>

// The file's full path in the installation folder; empty when it is not there.
QString InstalledFilePath(const QString& fileName);
// Starts the program from the installation folder with the parameters; FALSE when it is
// missing or could not be started.
BOOL StartInstalledProgram(const QString& fileName, const QString& parameters);
// Starts the program without parameters, or tells the user "FILE NOT FOUND !" when the
// installation folder does not hold it.
void LaunchProgramFromInstallDir(const QString& fileName);
