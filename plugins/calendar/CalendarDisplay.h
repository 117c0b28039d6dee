#pragma once
// The calendar's display settings ("GLOBAL" section of the calendar's registry values) as
// process-wide values that the views read on every paint, the palette derived from the basic
// colour, and the theme switch.
#include "platform/WinTypes.h"

struct CalendarDisplaySettings {
    // 0 Sunday ... 6 Saturday; -1 in the registry means "from the user's locale".
    int nFirstWeekDay = -1;
    int nStartHour = 0;
    int nEndHour = 23;
    BOOL bWorkingDaysOnly = FALSE;
    // Minutes.
    int iDefaultLenOfEvents = 60;
    BOOL bShowTasks = TRUE;
    // Sunday first.
    BOOL bDaysOff[7] = {TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE};
    COLORREF BasicColor = 0x00C98C5D;
};

struct CalendarPalette {
    COLORREF clrBasic;
    COLORREF clrSelected;
    COLORREF clrPale;
    COLORREF clrDark;
    COLORREF clrDeep;
    COLORREF clrHeaderText;
    COLORREF clrWhite;
    COLORREF clrDayOff;
};

// The values in use (the settings page edits the same ones).
CalendarDisplaySettings& DisplaySettings();
const CalendarPalette& Palette();

// Reads every GLOBAL value with the value in use as default; a first weekday of -1 comes from
// the locale. Values out of range are brought into it. Then the palette follows BasicColor.
void LoadDisplaySettings();
// Writes every GLOBAL value to the calendar key, which it does not create.
void SaveDisplaySettings();
void SetBasicColor(COLORREF colour);

// Themes are on unless the product key's "Setup_wyglad_dont_use_xp_theme" is 1; read once.
bool UseThemes();
