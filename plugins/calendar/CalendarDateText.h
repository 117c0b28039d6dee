#pragma once
// The calendar's date and time texts, shared by the record and the views. Dates are
// formatted in the user's locale (from the environment) without switching the process's
// locale, so formatting is safe on any thread.
#include "platform/COleDateTime.h"

#include <QString>

#include <optional>

class CalendarDateText {
public:
    // strftime of the date in the user's time locale.
    static QString FormatDateLocale(DATE date, const char* format);
    // Month 1-12; full ("%B") or abbreviated ("%b").
    static QString LocalMonthName(int month, bool abbreviated);
    // Weekday 0 = Sunday ... 6; full ("%A") or abbreviated ("%a").
    static QString LocalWeekdayName(int weekday, bool abbreviated);
    // True unless the user's date order puts the day before the month.
    static bool IsMonthFirst();
    // The product key's "_12HOURS_TIME_FORMAT".
    static bool IsTwelveHourClock();
    // "HH:MM[:SS]", or "II:MM[:SS] AM/PM" when the product key's "_12HOURS_TIME_FORMAT" is set.
    static QString FormatClockTime(DATE time, bool seconds);
    // The clock's form read once, for callers that format many times in a row (a list of
    // thousands of rows would otherwise read the setting and the language lines each time).
    struct ClockForm {
        bool twelveHour = false;
        QString am;
        QString pm;
    };
    static ClockForm CurrentClockForm();
    static QString FormatClockTime(DATE time, bool seconds, const ClockForm& form);
    // Reads a date as FormatDateLocale writes it with "%x" (the user's short date): midnight
    // of that date, or nothing when the text is no valid date.
    static std::optional<DATE> ParseDateLocale(const QString& text);
    // Reads a time as FormatClockTime writes it (24-hour, or 12-hour with the language's AM
    // and PM): the time of day as a fraction, or nothing when it is no valid time.
    static std::optional<DATE> ParseClockTime(const QString& text);
    // "Week 12", or "12 Woche" when the host speaks the language whose Cancel is "&Abbrechen".
    static QString FormatWeekLabel(int number);
};
