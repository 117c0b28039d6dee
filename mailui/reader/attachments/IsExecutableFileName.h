#pragma once
// Whether opening a file would run a program.
#include "platform/WinTypes.h"

#include <QString>

// TRUE when the lower-cased text after the last '.' names a program or script type (com,
// bat, exe, pif, vbx, scr, cmd, vbs, js, msi, hta, lnk, jar, sh, run, desktop, appimage,
// py, pl), or when name is an existing file with an execute bit. A name without '.' and
// without an execute bit is not executable.
BOOL IsExecutableFileName(const QString& name);
