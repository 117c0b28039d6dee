/*
 * Keeps one process-wide set of display settings and the palette computed from its basic colour.
 * LoadDisplaySettings reads the registry strings, forces the hours, the weekday and the event
 * length into range and ends in SetBasicColor, which recomputes the palette; SaveDisplaySettings
 * writes the same values back. The accessors return references to these globals, so an edit
 * through DisplaySettings() is seen at once, but a BasicColor changed that way reaches the palette
 * only when SetBasicColor runs.
 */
#include "plugins/calendar/CalendarDisplay.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarValues.h"

#include "foundation/RegistryKey.h"
#include "foundation/RegistryAccess.h"

#include <QLocale>

#include <algorithm>

namespace {
constexpr LPCWSTR kSection = u"GLOBAL";
// Indexed like bDaysOff, Sunday first; loading and saving both pair the two arrays by position.
constexpr LPCWSTR kDaysOffNames[7] = {u"DaysOff_Sun", u"DaysOff_Mon", u"DaysOff_Tue", u"DaysOff_Wed",
                                      u"DaysOff_Thu", u"DaysOff_Fri", u"DaysOff_Sat"};
// The longest default event: a month of minutes.
constexpr int kMaxEventMinutes = 31 * 24 * 60;

CalendarPalette PaletteOf(COLORREF basic)
{
    CalendarPalette palette{};
    palette.clrBasic = basic;
    palette.clrSelected = AdjustLightness(basic, 70);
    palette.clrPale = AdjustLightness(basic, 90);
    palette.clrDark = AdjustLightness(basic, -30);
    palette.clrDeep = AdjustLightness(basic, -120);
    // Built on clrDeep, so clrDeep must be assigned before it.
    palette.clrHeaderText = AdjustLightness(palette.clrDeep, 30);
    palette.clrWhite = MakeColorRef(255, 255, 255);
    palette.clrDayOff = MakeColorRef(255, 247, 234);
    return palette;
}

CalendarDisplaySettings g_settings;
// Must stay below g_settings: globals of one source file are initialised in order of declaration,
// and this one reads BasicColor.
CalendarPalette g_palette = PaletteOf(g_settings.BasicColor);

// LOCALE_IFIRSTDAYOFWEEK counts from Monday (0) to Sunday (6); plus one, with 7 as 0, it is
// the calendar's Sunday-based number, which is Qt's Monday-based 1-7 modulo 7.
int LocaleFirstWeekday()
{
    return int(QLocale().firstDayOfWeek()) % 7;
}

BOOL Flag(int value)
{
    return value != 0 ? TRUE : FALSE;
}
} // namespace

CalendarDisplaySettings& DisplaySettings()
{
    return g_settings;
}

const CalendarPalette& Palette()
{
    return g_palette;
}

void SetBasicColor(COLORREF colour)
{
    // Drops the top byte, which a hex value from the registry may fill: 0xFFC98C5D becomes
    // 0x00C98C5D.
    g_settings.BasicColor = colour & 0x00FFFFFF;
    g_palette = PaletteOf(g_settings.BasicColor);
}

void LoadDisplaySettings()
{
    CRegistryKey key;
    key.Open(HKEY_CURRENT_USER, CALENDAR_KEY, KEY_ALL_ACCESS);
    // Null when the key did not open; each read then goes to the calendar key by itself instead of
    // through the shared handle.
    CRegistryKey* open = key.IsOpen() ? &key : nullptr;
    CalendarDisplaySettings& s = g_settings;
    // The default is -1 and not the value in use, so a missing value leads to the locale just as a
    // stored -1 does.
    s.nFirstWeekDay = ReadCalendarInt(kSection, u"nFirstWeekDay", -1, open);
    if (s.nFirstWeekDay == -1)
        s.nFirstWeekDay = LocaleFirstWeekday();
    s.nFirstWeekDay = std::clamp(s.nFirstWeekDay, 0, 6);
    s.nStartHour = std::clamp(ReadCalendarInt(kSection, u"nStartHour", s.nStartHour, open), 0, 23);
    // The start hour just read is the lower bound, so it has to be read first: start 9 with a
    // stored end of 5 gives 9.
    s.nEndHour = std::clamp(ReadCalendarInt(kSection, u"nEndHour", s.nEndHour, open), s.nStartHour, 23);
    s.bWorkingDaysOnly = Flag(ReadCalendarInt(kSection, u"bWorkingDaysOnly", s.bWorkingDaysOnly, open));
    s.iDefaultLenOfEvents =
        std::clamp(ReadCalendarInt(kSection, u"iDefaultLenOfEvents", s.iDefaultLenOfEvents, open), 1, kMaxEventMinutes);
    s.bShowTasks = Flag(ReadCalendarInt(kSection, u"bShowTasks", s.bShowTasks, open));
    for (int day = 0; day < 7; ++day)
        s.bDaysOff[day] = Flag(ReadCalendarInt(kSection, kDaysOffNames[day], s.bDaysOff[day], open));
    SetBasicColor(ReadCalendarHex(kSection, u"BasicColor", s.BasicColor, open));
}

void SaveDisplaySettings()
{
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, CALENDAR_KEY, KEY_ALL_ACCESS))
        return;
    const CalendarDisplaySettings& s = g_settings;
    WriteCalendarInt(kSection, u"nFirstWeekDay", s.nFirstWeekDay, &key);
    WriteCalendarInt(kSection, u"nStartHour", s.nStartHour, &key);
    WriteCalendarInt(kSection, u"nEndHour", s.nEndHour, &key);
    WriteCalendarInt(kSection, u"bWorkingDaysOnly", s.bWorkingDaysOnly, &key);
    WriteCalendarInt(kSection, u"iDefaultLenOfEvents", s.iDefaultLenOfEvents, &key);
    WriteCalendarInt(kSection, u"bShowTasks", s.bShowTasks, &key);
    for (int day = 0; day < 7; ++day)
        WriteCalendarInt(kSection, kDaysOffNames[day], s.bDaysOff[day], &key);
    WriteCalendarHex(kSection, u"BasicColor", s.BasicColor, &key);
}

bool UseThemes()
{
    // A missing value reads as 0 and leaves themes on. The static keeps the first answer until the
    // process ends.
    static const bool themes = ReadRegInt(u"Setup_wyglad_dont_use_xp_theme", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 1;
    return themes;
}
