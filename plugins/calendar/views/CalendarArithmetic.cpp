/*
 * Does calendar calculations on date records by counting days from 1 January of the year 1.
 * DayNumber is the base: columns are its remainder by 7, and weekdays and week numbers are built
 * on the columns. The first weekday is read from the display settings on each call, so a changed
 * setting takes effect at once. AddDays walks month by month and ends in Normalize, which keeps
 * the weekday field in step with the date.
 */
#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CalendarDisplay.h"

#include "platform/COleDateTime.h"

namespace {
// Before the settings are loaded the week starts on Sunday.
int FirstWeekDay()
{
    const int first = DisplaySettings().nFirstWeekDay;
    return first >= 0 && first <= 6 ? first : 0;
}
} // namespace

bool CalendarArithmetic::IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CalendarArithmetic::MonthLength(int month, int year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    default:
        return 31;
    }
}

int64_t CalendarArithmetic::DayNumber(int day, int month, int year, bool running)
{
    // Days since 1 January of the year 1 (a Monday in the Gregorian reckoning).
    const int64_t y = year - 1;
    // Whole years before this one, with a leap day for each leap year among them. For 2001 that is
    // 730000 + 500 - 20 + 5 = 730485, which is divisible by 7, so 1 January 2001 is a Monday.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m)
        days += MonthLength(m, year);
    days += day - 1;
    if (running)
        return days;
    // Weekday = (days + 1) mod 7 with Sunday 0; shift so that the first weekday is column 0.
    return days + 8 - FirstWeekDay();
}

int CalendarArithmetic::Column(int day, int month, int year)
{
    return int(DayNumber(day, month, year, false) % 7);
}

int CalendarArithmetic::Weekday(int day, int month, int year)
{
    return (Column(day, month, year) + FirstWeekDay()) % 7;
}

int CalendarArithmetic::WeekOfYear(int day, int month, int year)
{
    const int64_t dayOfYear = DayNumber(day, month, year, true) - DayNumber(1, 1, year, true) + 1;
    // With 1 January in column 3, 5 January gives (4 + 3) / 7 + 1 = 2, the second week row.
    return int((dayOfYear - 1 + Column(1, 1, year)) / 7 + 1);
}

void CalendarArithmetic::Normalize(SYSTEMTIME& date)
{
    if (date.wMonth >= 13) {
        date.wMonth = 1;
        ++date.wYear;
    } else if (date.wMonth == 0) {
        date.wMonth = 12;
        --date.wYear;
    }
    // The month has to be rolled first, because its length depends on the final month and year.
    const int length = MonthLength(date.wMonth, date.wYear);
    if (date.wDay > length)
        date.wDay = WORD(length);
    if (date.wDay == 0)
        date.wDay = 1;
    date.wDayOfWeek = WORD(Weekday(date.wDay, date.wMonth, date.wYear));
    date.wHour = date.wMinute = date.wSecond = date.wMilliseconds = 0;
}

void CalendarArithmetic::AddDays(SYSTEMTIME& date, int n)
{
    if (n < 0) {
        int rest = -n;
        // Each round steps to the last day of the month before. 3 March less 5 leaves 2 to go from
        // 28 February, which gives 26 February.
        while (rest >= date.wDay) {
            rest -= date.wDay;
            if (date.wMonth == 1) {
                date.wMonth = 12;
                --date.wYear;
            } else {
                --date.wMonth;
            }
            date.wDay = WORD(MonthLength(date.wMonth, date.wYear));
        }
        date.wDay = WORD(date.wDay - rest);
    } else {
        int rest = n;
        while (date.wDay + rest > MonthLength(date.wMonth, date.wYear)) {
            // The 1 counts the step onto the first of the next month. 30 January plus 5 uses up 2,
            // and the other 3 lead from 1 to 4 February.
            rest -= MonthLength(date.wMonth, date.wYear) - date.wDay + 1;
            date.wDay = 1;
            if (date.wMonth == 12) {
                date.wMonth = 1;
                ++date.wYear;
            } else {
                ++date.wMonth;
            }
        }
        date.wDay = WORD(date.wDay + rest);
    }
    Normalize(date);
}

SYSTEMTIME CalendarArithmetic::FromDate(double oleDate)
{
    const COleDateTime when(oleDate);
    SYSTEMTIME date;
    date.wYear = WORD(when.GetYear());
    date.wMonth = WORD(when.GetMonth());
    date.wDay = WORD(when.GetDay());
    // COleDateTime counts weekdays from Sunday = 1, the record from Sunday = 0.
    date.wDayOfWeek = WORD(when.GetDayOfWeek() - 1);
    date.wHour = WORD(when.GetHour());
    date.wMinute = WORD(when.GetMinute());
    date.wSecond = WORD(when.GetSecond());
    return date;
}

double CalendarArithmetic::ToDate(const SYSTEMTIME& date)
{
    return COleDateTime(date.wYear, date.wMonth, date.wDay, 0, 0, 0).m_dt;
}
