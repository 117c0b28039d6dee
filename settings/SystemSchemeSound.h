#pragma once
// The sound the desktop plays for an event, for the pages' "Auto" buttons: the path a
// user keeps under the event's AppEvents scheme key of our store (environment variables
// expanded, at most 260 characters), else the event's sound in the freedesktop sound
// theme; empty when there is neither.
#include "platform/WinTypes.h"

#include <QString>

class QLineEdit;

// themeName is the theme's name of the event ("message-new-email", "trash-empty").
QString FindSystemSchemeSound(LPCWSTR schemeKey, const char* themeName);
// What the pages' "Auto" buttons do: the sound goes into the field, or the user is told
// that none was found and the field keeps its text; the focus goes to the field.
void AutoFillSchemeSound(QLineEdit* field, LPCWSTR schemeKey, const char* themeName);
