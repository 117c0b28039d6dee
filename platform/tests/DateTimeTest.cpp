/*
 * Checks COleDateTime in its field, arithmetic, time zone, clock and format functions. A global
 * test environment sets the zone to Warsaw before the tests run, so local times have fixed
 * expected values. Dates are compared as Fields, which also print readably on failure. The
 * underlying double counts days from 1899-12-30, with the time of day as its fraction.
 */
#include "platform/COleDateTime.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {
class WarsawTime : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "Europe/Warsaw", 1);
        tzset();
    }
};
// Registered during static initialisation, before the tests start. GoogleTest takes ownership of
// the environment, so nothing here deletes it.
const auto* const g_zone = testing::AddGlobalTestEnvironment(new WarsawTime);

struct Fields {
    int year, month, day, hour, minute, second;
};

Fields Of(const COleDateTime& d)
{
    return {d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond()};
}

bool operator==(const Fields& a, const Fields& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

std::ostream& operator<<(std::ostream& out, const Fields& f)
{
    return out << f.year << '-' << f.month << '-' << f.day << ' ' << f.hour << ':' << f.minute << ':' << f.second;
}
} // namespace

TEST(OleDate, FieldsAndValuesAgree)
{
    struct Case {
        Fields fields;
        double value;
        int dayOfWeek;
    };
    // Below zero the fraction still counts forward from midnight: -1.25 is day -1 plus 6 hours,
    // not 30 hours before day 0. Weekdays run from 1 for Sunday to 7 for Saturday. Years 100 and
    // 9999 are the ends of the range.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0, 7},
        {{1899, 12, 29, 6, 0, 0}, -1.25, 6},
        {{1970, 1, 1, 0, 0, 0}, 25569.0, 5},
        {{2000, 1, 1, 12, 0, 0}, 36526.5, 7},
        {{2000, 2, 29, 18, 0, 0}, 36585.75, 3},
        {{100, 1, 1, 0, 0, 0}, -657434.0, 6},
        {{9999, 12, 31, 0, 0, 0}, 2958465.0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Fields& f = c.fields;
        const COleDateTime built(f.year, f.month, f.day, f.hour, f.minute, f.second);
        EXPECT_EQ(built.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(built.m_dt, c.value);
        EXPECT_EQ(Of(COleDateTime(c.value)), f);
        EXPECT_EQ(built.GetDayOfWeek(), c.dayOfWeek);
    }
}

TEST(OleDate, RoundsToTheSecondAndRejectsBadFields)
{
    // A value a hair before midnight is midnight of the next day.
    EXPECT_EQ(Of(COleDateTime(36526.9999999)), (Fields{2000, 1, 2, 0, 0, 0}));
    // 2001 has no 29 February, hours end at 23, and year 99 is just below the range.
    EXPECT_EQ(COleDateTime(2001, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2001, 13, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(2001, 1, 1, 24, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(99, 12, 31, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(1e9).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(COleDateTime(1e9).GetYear(), -1);
}

// Before 1899-12-30 the raw doubles do not grow with time; comparisons and sums must.
TEST(OleDate, ArithmeticAcrossDayZero)
{
    // The raw difference would be 1.5, yet the times are one day apart. Likewise 0.25 - 1.5 gives
    // -1.25, which reads as 29 December 06:00, while 36 hours earlier is 28 December 18:00.
    const COleDateTime before(-1.25);  // 1899-12-29 06:00
    const COleDateTime after(0.25);    // 1899-12-30 06:00
    EXPECT_LT(before, after);
    EXPECT_DOUBLE_EQ(after - before, 1.0);
    EXPECT_EQ(Of(before + 1.0), (Fields{1899, 12, 30, 6, 0, 0}));
    EXPECT_EQ(Of(after - 1.5), (Fields{1899, 12, 28, 18, 0, 0}));
}

TEST(OleDate, LocalAndUtcFollowTheZoneRules)
{
    // Warsaw: UTC+1 in winter, UTC+2 in summer.
    EXPECT_EQ(Of(COleDateTime(2024, 1, 15, 12, 0, 0).LocalToUtc()), (Fields{2024, 1, 15, 11, 0, 0}));
    // Taking off two hours crosses midnight and the month's end.
    EXPECT_EQ(Of(COleDateTime(2024, 7, 1, 0, 30, 0).LocalToUtc()), (Fields{2024, 6, 30, 22, 30, 0}));
    EXPECT_EQ(Of(COleDateTime(2024, 6, 30, 22, 30, 0).UtcToLocal()), (Fields{2024, 7, 1, 0, 30, 0}));
    // Unix time 0 is 01:00 in Warsaw, so both conversions treat the date as local time.
    EXPECT_EQ(COleDateTime(1970, 1, 1, 1, 0, 0).ToUnixTime(), 0);
    EXPECT_EQ(Of(COleDateTime::FromUnixTime(0)), (Fields{1970, 1, 1, 1, 0, 0}));
}

TEST(OleDate, CurrentTimeComesFromTheSettableClock)
{
    // SetNow and Advance take milliseconds, while NowSeconds returns seconds.
    Clock::SetNow(1614834367000);  // 2021-03-04 05:06:07 UTC
    EXPECT_EQ(Of(COleDateTime::GetCurrentTimeUtc()), (Fields{2021, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Of(COleDateTime::GetCurrentTime()), (Fields{2021, 3, 4, 6, 6, 7}));
    Clock::Advance(86400 * 1000);
    EXPECT_EQ(COleDateTime::GetCurrentTime().GetDay(), 5);
    EXPECT_EQ(Clock::NowSeconds(), 1614834367 + 86400);
    // The set time is shared by the whole process, so it is undone here for the tests that follow.
    Clock::UseSystemTime();
    EXPECT_FALSE(Clock::IsSet());
    EXPECT_GT(COleDateTime::GetCurrentTime().GetYear(), 2020);
}

TEST(OleDate, FormatUsesStrftimeCodes)
{
    EXPECT_EQ(COleDateTime(2000, 3, 1, 9, 5, 7).Format("%Y-%m-%d %H:%M:%S %A %B"),
              QStringLiteral("2000-03-01 09:05:07 Wednesday March"));
    // An invalid date gives empty text.
    EXPECT_TRUE(COleDateTime(1e9).Format("%Y").isEmpty());
}
