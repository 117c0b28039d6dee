#pragma once
// The calendar's registry values: strings under the plug-in's key whose names join a section
// and a value name with two underscores ("GLOBAL__nStartHour"). The main window and the
// lists keep their own sections here too.
#include "foundation/RegistryAccess.h"
#include "platform/WinTypes.h"

#include <QString>

class CRegistryKey;

#define CALENDAR_KEY CALVORO_MAIN_KEY u"\\Plugins\\Calendar_"

// Writes through the open key when one is given, otherwise on the calendar key (which is
// not created). FALSE when the write failed.
BOOL WriteCalendarValue(LPCWSTR section, LPCWSTR name, LPCWSTR text, CRegistryKey* key = nullptr);
// Copies the value, or defaultText when it is missing, into buffer (size characters with the
// terminator); a text that does not fit is cut and reported to the string-error hook.
void ReadCalendarValue(LPCWSTR section, LPCWSTR name, LPCWSTR defaultText, LPWSTR buffer, int size,
                       CRegistryKey* key = nullptr);
BOOL WriteCalendarInt(LPCWSTR section, LPCWSTR name, int value, CRegistryKey* key = nullptr);
// A text that is no number reads as 0.
int ReadCalendarInt(LPCWSTR section, LPCWSTR name, int defaultValue, CRegistryKey* key = nullptr);
// "%08X"; read back as base 16.
BOOL WriteCalendarHex(LPCWSTR section, LPCWSTR name, DWORD value, CRegistryKey* key = nullptr);
DWORD ReadCalendarHex(LPCWSTR section, LPCWSTR name, DWORD defaultValue, CRegistryKey* key = nullptr);
