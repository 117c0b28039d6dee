#pragma once
// The program's string resources: numbered texts that a module registers at start-up,
// where the original kept a string table in its resources. A text may hold several parts
// separated by LF.
#include "platform/WinTypes.h"

#include <QString>

void SetStringResource(UINT id, const QString& text);
// The text of that number, at most 255 characters; empty when none is registered.
QString LoadResString(UINT id);
