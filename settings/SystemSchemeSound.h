#pragma once
// The sound the desktop plays for an event, for the pages' "Auto" buttons: the path a
// user keeps under the event's AppEvents scheme key of our store (environment variables
// expanded, at most 260 characters), else the event's sound in the freedesktop sound
// theme; empty when there is neither.
#include "platform/WinTypes.h"

#include <QString>

// themeName is the theme's name of the event ("message-new-email", "trash-empty").
QString FindSystemSchemeSound(LPCWSTR schemeKey, const char* themeName);
