#pragma once
// Proleptic Gregorian dates as day numbers and back, in integers and valid for any year. The
// date class uses them, and so does code that steps through many dates at once (calendar
// series), where taking a whole date value apart for each step would cost too much.
#include <cstdint>

namespace CivilDays {

// 1899-12-30, OLE day 0, lies this many days before 1970-01-01.
constexpr int64_t kOleToUnixDays = 25569;

struct Date {
    int year;
    int month;
    int day;
};

// Days since 1970-01-01.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr Date CivilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2)), month, day};
}

} // namespace CivilDays
