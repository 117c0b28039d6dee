#pragma once
// The views' own date arithmetic on date records: month lengths, day numbers, weekday
// columns and week numbers in weeks that begin on the first weekday of the display settings.
#include "plugins/calendar/views/SYSTEMTIME.h"

#include <cstdint>

class CalendarArithmetic {
public:
    static bool IsLeapYear(int year);
    static int MonthLength(int month, int year);
    // Days from a fixed origin. With running 0 the number modulo 7 is the date's column in a
    // week row that starts on the first weekday.
    static int64_t DayNumber(int day, int month, int year, bool running);
    static int Column(int day, int month, int year);
    // Sunday = 0.
    static int Weekday(int day, int month, int year);
    // Week 1 holds 1 January; weeks begin on the first weekday (so December can reach 53 or 54).
    static int WeekOfYear(int day, int month, int year);
    // Month 13 and 0 roll the year, a day past the month's end becomes its last day, the
    // weekday is computed, the time of day becomes 0.
    static void Normalize(SYSTEMTIME& date);
    // n days later (earlier for negative n), then Normalize.
    static void AddDays(SYSTEMTIME& date, int n);
    static SYSTEMTIME FromDate(double oleDate);
    // Midnight of the record's date.
    static double ToDate(const SYSTEMTIME& date);
};
