#pragma once
// The box that tells a file could not be written, with Abort, Retry and Ignore: language
// line 448 (the possible reasons), a rule and line 433 filled with the path, the code and
// the system's text for it, under the caption of line 434.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>

// The box's message for the path and code; lineText gives the language lines.
QString FileErrorMessage(const std::function<QString(int)>& lineText, const QString& path, LONG code);
// Shows the box; IDABORT, IDRETRY or IDIGNORE (0 when no box could be shown).
int ShowFileErrorBox(const std::function<QString(int)>& lineText, const QString& path, LONG code);
