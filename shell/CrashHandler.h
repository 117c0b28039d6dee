#pragma once
// The program's side of the crash-handler module "Falterix.dll": loading it from the
// program folder, giving it the crash-file path, and calling it when a thread ends through
// an unhandled C++ exception. The module itself writes the crash file on a fatal signal.
#include "platform/WinTypes.h"

#include <QString>

// Loads the module and hands it the flags and the crash-file path; FALSE (and nothing
// loaded) when the module or one of its exports is missing.
BOOL LoadCrashHandlerModule(const QString& modulePath, const QString& crashFilePath);
void UnloadCrashHandler();
BOOL IsCrashHandlerLoaded();
// Makes CallCrashHandlerOnTerminate the process's terminate handler; called first in
// every thread of the program.
void InstallTerminateHandler();
// Tells the module (when loaded) about the termination, then aborts.
[[noreturn]] void CallCrashHandlerOnTerminate();
