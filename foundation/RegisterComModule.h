#pragma once
// Registration of one module file: loads it and calls its DllRegisterServer (or
// DllUnregisterServer). The module stays loaded, as every module does once loaded; a file
// that lacks the export is unloaded again.
#include "platform/WinTypes.h"

#include <QString>

// TRUE when the module's call returned a success code; FALSE when the file does not load,
// lacks the export or its call fails.
BOOL RegisterComModule(BOOL reg, const QString& dllPath);
