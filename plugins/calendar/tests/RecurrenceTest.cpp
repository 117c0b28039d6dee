// Occurrences and the day questions. The tables hold the edge cases of each kind of series;
// the random tests check the jumping implementation against plain walks over the occurrence
// indexes, which is how the questions are defined.
#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/tests/CalendarTestDates.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace {

// Compares occurrence dates and day queries of a record with results worked out by hand or by slow
// loops. A literal with kind, rate, weekdays and month mode goes through Apply into a record, and
// GetOccurrence is then checked as text against tables or against WalkWeekly, which does its own
// day arithmetic. The later walks take GetOccurrence as given, so their results mean something
// while the occurrence tests hold. The random generators have fixed seeds, which makes a failing
// round repeatable from its number.
struct Series {
    Series(BYTE kind = CAlarmEvent::repeatNone, DWORD rate = 1, std::vector<int> weekdays = {}, BYTE monthMode = CAlarmEvent::sameDay)
        : kind(kind), rate(rate), weekdays(std::move(weekdays)), monthMode(monthMode)
    {
    }
    BYTE kind;
    DWORD rate;
    std::vector<int> weekdays;
    BYTE monthMode;
};

// The length is in days, so the default is one hour. Weekday flags are added and not cleared, and
// count, end rule and exceptions stay as they were, so a record used twice keeps those from its
// first use.
void Apply(CAlarmEvent& record, DATE start, const Series& series, double length = 1.0 / 24)
{
    record.m_tmStart.m_dt = start;
    record.m_tmEnd.m_dt = start + length;
    record.m_bRepeatRateType = series.kind;
    record.m_dwRepeatRate = series.rate;
    for (int day : series.weekdays)
        record.m_tblRepeatWeekDays[day] = 1;
    record.m_bRepeatEveryMonthType = series.monthMode;
}

struct OccurrenceCase {
    const char* name;
    DATE start;
    Series series;
    // Pairs of index and date. Index 0 is the start, negative indexes lie before it, and a date of
    // 0 means that the index has no occurrence.
    std::vector<std::pair<int, DATE>> expected;
};

TEST(Occurrences, EdgeCasesOfEveryKind)
{
    // Monthly dates are worked out from the start's day and not from the previous result: after 29
    // February, index 2 of the 31st series is 31 March again. In the fifth-Friday case April 2024
    // has four Fridays, so index 1 is 3 May and index 2 is May's own fifth Friday, the 31st. The
    // huge weekly rate still leaves the start's own week intact, which is why index -1 gives
    // Monday 4 March while 1 and -2 give nothing.
    const std::vector<OccurrenceCase> cases = {
        {"single record", At(2024, 3, 6, 9), {}, {{0, At(2024, 3, 6, 9)}, {1, 0}, {-1, 0}}},
        {"rate 0 acts as no recurrence", At(2024, 3, 6, 9), {CAlarmEvent::repeatDaily, 0}, {{0, At(2024, 3, 6, 9)}, {1, 0}}},
        {"daily every 3 days", At(2024, 2, 27, 8), {CAlarmEvent::repeatDaily, 3},
         {{0, At(2024, 2, 27, 8)}, {1, At(2024, 3, 1, 8)}, {-1, At(2024, 2, 24, 8)}}},
        // Wednesday with Monday and Friday ticked.
        {"weekly from a Wednesday", At(2024, 3, 6, 9), {CAlarmEvent::repeatWeekly, 1, {1, 5}},
         {{0, At(2024, 3, 6, 9)}, {1, At(2024, 3, 8, 9)}, {2, At(2024, 3, 11, 9)}, {3, At(2024, 3, 13, 9)},
          {-1, At(2024, 3, 4, 9)}, {-2, At(2024, 3, 1, 9)}}},
        {"weekly without ticked days keeps the start's weekday", At(2024, 3, 6, 9), {CAlarmEvent::repeatWeekly, 1, {}},
         {{1, At(2024, 3, 13, 9)}, {-1, At(2024, 2, 28, 9)}}},
        // Every 2 weeks: the week of 10 March is skipped; weeks begin on Sunday.
        {"every 2 weeks", At(2024, 3, 6, 9), {CAlarmEvent::repeatWeekly, 2, {0, 3}},
         {{0, At(2024, 3, 6, 9)}, {1, At(2024, 3, 17, 9)}, {2, At(2024, 3, 20, 9)}, {3, At(2024, 3, 31, 9)},
          {-1, At(2024, 3, 3, 9)}, {-2, At(2024, 2, 21, 9)}, {-3, At(2024, 2, 18, 9)}}},
        {"monthly on the 31st clamps", At(2024, 1, 31, 10), {CAlarmEvent::repeatMonthly},
         {{1, At(2024, 2, 29, 10)}, {2, At(2024, 3, 31, 10)}, {3, At(2024, 4, 30, 10)}, {4, At(2024, 5, 31, 10)},
          {13, At(2025, 2, 28, 10)}, {-1, 0}}},
        {"monthly on the 30th", At(2024, 1, 30, 10), {CAlarmEvent::repeatMonthly},
         {{1, At(2024, 2, 29, 10)}, {2, At(2024, 3, 30, 10)}}},
        {"monthly on the 15th", At(2024, 1, 15, 10), {CAlarmEvent::repeatMonthly, 2},
         {{1, At(2024, 3, 15, 10)}, {-1, At(2023, 11, 15, 10)}}},
        {"monthly last day", At(2024, 1, 31, 7), {CAlarmEvent::repeatMonthly, 1, {}, CAlarmEvent::lastDay},
         {{1, At(2024, 2, 29, 7)}, {3, At(2024, 4, 30, 7)}, {-2, At(2023, 11, 30, 7)}}},
        // Second Tuesday; a fifth Friday the month lacks spills into the next month.
        {"monthly second weekday", At(2024, 3, 12, 18), {CAlarmEvent::repeatMonthly, 1, {}, CAlarmEvent::sameWeekday},
         {{1, At(2024, 4, 9, 18)}, {2, At(2024, 5, 14, 18)}, {-1, 0}}},
        {"monthly fifth weekday spills over", At(2024, 3, 29, 18), {CAlarmEvent::repeatMonthly, 1, {}, CAlarmEvent::sameWeekday},
         {{1, At(2024, 5, 3, 18)}, {2, At(2024, 5, 31, 18)}}},
        {"monthly last weekday", At(2024, 3, 26, 18), {CAlarmEvent::repeatMonthly, 1, {}, CAlarmEvent::lastWeekday},
         {{1, At(2024, 4, 30, 18)}, {2, At(2024, 5, 28, 18)}}},
        {"monthly 'last' weekday outside the last week", At(2024, 3, 5, 18), {CAlarmEvent::repeatMonthly, 1, {}, CAlarmEvent::lastWeekday},
         {{1, At(2024, 4, 2, 18)}}},
        {"yearly", At(2023, 7, 14, 12), {CAlarmEvent::repeatYearly, 2}, {{1, At(2025, 7, 14, 12)}, {-1, At(2021, 7, 14, 12)}}},
        {"yearly on 29 February", At(2024, 2, 29, 12), {CAlarmEvent::repeatYearly},
         {{1, At(2025, 2, 28, 12)}, {4, At(2028, 2, 29, 12)}}},
        {"huge rate ends after year 9999", At(2024, 3, 6, 9), {CAlarmEvent::repeatWeekly, 0xFFFFFFFF, {1}},
         {{0, At(2024, 3, 6, 9)}, {1, 0}, {-1, At(2024, 3, 4, 9)}, {-2, 0}}},
        {"huge daily rate", At(2024, 3, 6, 9), {CAlarmEvent::repeatDaily, 0xFFFFFFFF}, {{1, 0}, {2147483647, 0}, {-2147483647 - 1, 0}}},
    };
    for (const OccurrenceCase& c : cases) {
        CAlarmEvent record;
        Apply(record, c.start, c.series);
        for (const auto& [k, expected] : c.expected)
            EXPECT_EQ(Text(record.GetOccurrence(k)), Text(expected)) << c.name << ", index " << k;
    }
}

TEST(Occurrences, EndsCountsAndExceptions)
{
    CAlarmEvent record;
    Apply(record, At(2024, 3, 1, 9), {CAlarmEvent::repeatDaily});
    // The count includes the start: 5 allows indexes 0 to 4, 1 to 5 March.
    record.m_dwRepeatCount = 5;
    EXPECT_EQ(Text(record.GetOccurrence(4)), Text(At(2024, 3, 5, 9)));
    EXPECT_EQ(record.GetOccurrence(5), 0);

    // An exception on the day of occurrence 3 hands index 3 the date of index 4.
    record.m_dwRepeatCount = CAlarmEvent::kUnlimitedCount;
    record.m_tmExceptions = {COleDateTime(At(2024, 3, 4, 0))};
    EXPECT_EQ(Text(record.GetOccurrence(3)), Text(At(2024, 3, 5, 9)));
    // Index 4 keeps its own date, so two neighbouring indexes now share 5 March. Code that walks
    // the indexes has to accept a repeated date.
    EXPECT_EQ(Text(record.GetOccurrence(4)), Text(At(2024, 3, 5, 9)));
    EXPECT_FALSE(record.OccursOnDay(At(2024, 3, 4, 9)));
    // The time in the argument plays no part: 23:00 matches an occurrence at 09:00.
    EXPECT_TRUE(record.OccursOnDay(At(2024, 3, 5, 23)));

    // An until date includes its own day, whatever the time.
    record.m_tmExceptions.clear();
    // Type 1 brings the until date into force. It is set to midnight on 10 March, yet index 9 at
    // 09:00 that day still counts and index 10, on the 11th, does not.
    record.m_bRepeatType = 1;
    record.m_tmExpireDate.m_dt = At(2024, 3, 10, 0);
    EXPECT_EQ(Text(record.GetOccurrence(9)), Text(At(2024, 3, 10, 9)));
    EXPECT_EQ(record.GetOccurrence(10), 0);

    // All-day occurrences fall on midnight.
    record.m_bEventLastsAllDay = TRUE;
    EXPECT_EQ(Text(record.GetOccurrence(2)), Text(At(2024, 3, 3)));
}

// 30 January is not the end of its month, so the mode becomes sameDay; 31 January keeps lastDay.
// The second Apply is needed to put back the mode that the first call changed.
TEST(Occurrences, LastDayModeFallsBackWhenTheStartIsNotAMonthEnd)
{
    CAlarmEvent record;
    Apply(record, At(2024, 1, 30, 9), {CAlarmEvent::repeatMonthly, 1, {}, CAlarmEvent::lastDay});
    record.FixLastDayOfMonthMode();
    EXPECT_EQ(record.m_bRepeatEveryMonthType, CAlarmEvent::sameDay);
    Apply(record, At(2024, 1, 31, 9), {CAlarmEvent::repeatMonthly, 1, {}, CAlarmEvent::lastDay});
    record.FixLastDayOfMonthMode();
    EXPECT_EQ(record.m_bRepeatEveryMonthType, CAlarmEvent::lastDay);
}

// The weekly rule walked day by day, forwards and backwards, exactly as it is defined.
DATE WalkWeekly(const CAlarmEvent& record, int k)
{
    // Splits the start into a day number and a time of day. The cast cuts towards zero, which
    // equals rounding down for the positive day numbers used here.
    const int64_t startDay = int64_t(record.m_tmStart.m_dt);
    const double time = record.m_tmStart.m_dt - double(startDay);
    // Day number 0 is Saturday, 30 December 1899, so adding 6 before the remainder makes Sunday 0:
    // 1 January 2020 is 43831 and gives 3, Wednesday. The start's weekday belongs to the set even
    // when it is not ticked, so the walk finds a day in each week it keeps.
    auto inSet = [&](int64_t day) {
        const int weekday = int(((day + 6) % 7 + 7) % 7);
        return record.m_tblRepeatWeekDays[weekday] || day % 7 == startDay % 7;
    };
    const int step = k >= 0 ? 1 : -1;
    int index = 0;
    int64_t week = 0;
    int64_t day = startDay;
    if (k == 0)
        return record.m_tmStart.m_dt;
    for (;;) {
        day += step;
        const int weekday = int(((day + 6) % 7 + 7) % 7);
        // Weeks begin on Sunday. Going forwards a new week is entered on Sunday, going backwards
        // on Saturday, so the start's week stays number 0 in both directions.
        if ((step > 0 && weekday == 0) || (step < 0 && weekday == 6))
            week += step;
        // A skipped week is noticed on the first day reached in it. Moving 6 more days lands on
        // its far end, and the next step enters the following week. With rate 2, weeks 1 and -1
        // are passed over and 2 and -2 are walked.
        if (week != 0 && week % int64_t(record.m_dwRepeatRate) != 0) {
            day += step * 6;
            continue;
        }
        // The index moves only on days of the set, because the second half of the condition is not
        // evaluated for other days.
        if (inSet(day) && (index += step) == k)
            return double(day) + time;
    }
}

TEST(Occurrences, WeeklyJumpsMatchTheDayByDayWalk)
{
    QRandomGenerator random(42);
    for (int round = 0; round < 300; ++round) {
        CAlarmEvent record;
        // The upper bound is exclusive, so rates run from 1 to 5. A rate of 0 would divide by zero
        // in the walk.
        Series series{CAlarmEvent::repeatWeekly, DWORD(random.bounded(1, 6)), {}};
        for (int day = 0; day < 7; ++day)
            if (random.bounded(3) == 0)
                series.weekdays.push_back(day);
        Apply(record, At(2020, 1, 1, 10, 15) + random.bounded(400), series);
        for (int k = -40; k <= 120; ++k)
            ASSERT_EQ(Text(record.GetOccurrence(k)), Text(WalkWeekly(record, k))) << "round " << round << ", index " << k;
    }
}

// A random record as a store holds them: every kind, ends, exceptions, spans.
void Randomise(CAlarmEvent& record, QRandomGenerator& random, DATE around)
{
    // Kinds run from 0 to 4, rates from 1 to 3 and month modes from 0 to 3. Weekdays are filled in
    // whatever the kind.
    Series series{BYTE(random.bounded(0, 5)), DWORD(random.bounded(1, 4)), {}, BYTE(random.bounded(0, 4))};
    for (int day = 0; day < 7; ++day)
        if (random.bounded(3) == 0)
            series.weekdays.push_back(day);
    const DATE start = std::floor(around - random.bounded(700)) + random.bounded(96) / 96.0;
    // One record in four lasts up to almost four days, so that occurrences cross midnight and may
    // overlap; the others last 0 to 105 minutes in quarter hours.
    Apply(record, start, series, random.bounded(4) == 0 ? random.bounded(4) + random.bounded(96) / 96.0 : random.bounded(8) / 96.0);
    record.m_bEventLastsAllDay = random.bounded(5) == 0;
    record.m_bRepeatType = BYTE(random.bounded(2));
    record.m_dwRepeatCount = random.bounded(2) ? CAlarmEvent::kUnlimitedCount : DWORD(random.bounded(1, 40));
    // The until date is written to every record but has effect only with repeat type 1. It is
    // drawn apart from the count, so a series can have both ends, one or neither.
    record.m_tmExpireDate.m_dt = start + random.bounded(900);
    // Up to five exception days, which may repeat or fall on days without an occurrence.
    for (int i = random.bounded(6); i > 0; --i)
        record.m_tmExceptions.emplace_back(std::floor(start) + random.bounded(300));
}

// The questions as defined: walks over GetOccurrence from index 0.
bool WalkOccursOnDay(const CAlarmEvent& r, int64_t day)
{
    auto isException = [&](int64_t d) {
        for (const COleDateTime& e : r.m_tmExceptions)
            if (int64_t(e.m_dt) == d)
                return true;
        return false;
    };
    // A single record is judged by its start day alone; until date and exceptions do not apply to
    // it.
    if (!r.IsRecurring())
        return int64_t(r.m_tmStart.m_dt) == day;
    if (day < int64_t(r.m_tmStart.m_dt) || (r.m_bRepeatType == 1 && day > int64_t(r.m_tmExpireDate.m_dt)) || isException(day))
        return false;
    // The loop needs no upper limit: dates do not go backwards as the index grows, so it stops at
    // the day, past it, or at the end of the series.
    for (int k = 0;; ++k) {
        const DATE o = r.GetOccurrence(k);
        if (o == 0 || int64_t(o) > day)
            return false;
        if (int64_t(o) == day)
            return true;
    }
}

TEST(DayQuestions, EqualWalksOverTheOccurrencesOnRandomStores)
{
    QRandomGenerator random(7);
    const DATE today = At(2024, 5, 15);
    for (int round = 0; round < 400; ++round) {
        CAlarmEvent r;
        Randomise(r, random, today);
        // Counts midnights crossed, not length: 23:00 to 01:00 has a span of 1 though it lasts two
        // hours.
        const int64_t span = int64_t(r.m_tmEnd.m_dt) - int64_t(r.m_tmStart.m_dt);
        auto isException = [&](int64_t d) {
            for (const COleDateTime& e : r.m_tmExceptions)
                if (int64_t(e.m_dt) == d)
                    return true;
            return false;
        };
        // Starts lie at most 700 days before today, so the range also asks about days before the
        // series begins.
        for (int64_t day = int64_t(today) - 800; day < int64_t(today) + 200; day += 1 + random.bounded(3)) {
            const bool occurs = WalkOccursOnDay(r, day);
            ASSERT_EQ(bool(r.OccursOnDay(day + 0.3)), occurs) << round << " day " << Text(day);
            bool covers = false;
            DATE startOn = 0;
            // Goes back from the day asked about, so when occurrences overlap the one that began
            // latest is the answer.
            for (int64_t d = day; d >= day - span && span >= 0; --d)
                if (WalkOccursOnDay(r, d)) {
                    // An exception on the day itself hides even an occurrence that began earlier
                    // and runs into it. The start is still reported, so GetOccurrenceStartOn can
                    // give a date where CoversDay says no.
                    covers = !isException(day);
                    // The time comes from the record's start, even for an all-day series whose
                    // occurrences fall on midnight.
                    startOn = double(d) + (r.m_tmStart.m_dt - std::floor(r.m_tmStart.m_dt));
                    break;
                }
            ASSERT_EQ(bool(r.CoversDay(day)), covers) << round << " day " << Text(day);
            ASSERT_EQ(Text(r.GetOccurrenceStartOn(day)), Text(startOn)) << round << " day " << Text(day);
            ASSERT_EQ(bool(r.EndsOnDay(day)), WalkOccursOnDay(r, day - span) && !isException(day)) << round;

            // A start on or after the day is enough by itself, before exceptions or count are
            // looked at.
            bool onOrAfter = int64_t(r.m_tmStart.m_dt) >= day;
            if (!onOrAfter && r.IsRecurring() && !(r.m_bRepeatType == 1 && int64_t(r.m_tmExpireDate.m_dt) < day))
                for (int k = 0;; ++k) {
                    const DATE o = r.GetOccurrence(k);
                    if (o == 0)
                        break;
                    if (int64_t(o) >= day) {
                        onOrAfter = true;
                        break;
                    }
                }
            ASSERT_EQ(bool(r.OccursOnOrAfter(day)), onOrAfter) << round << " day " << Text(day);

            const DATE when = day + random.bounded(96) / 96.0;
            const double length = r.m_tmEnd - r.m_tmStart;
            for (BOOL lastIfNone : {FALSE, TRUE}) {
                DATE expected = 0;
                DATE last = 0;
                for (int k = 0;; ++k) {
                    const DATE o = r.GetOccurrence(k);
                    if (o == 0) {
                        // When everything has ended, the fallback is the last occurrence, or the
                        // record's start if the series yields none at all.
                        expected = lastIfNone ? (last != 0 ? last : r.m_tmStart.m_dt) : 0;
                        break;
                    }
                    // Finds the first occurrence that has not ended, whether running or still to
                    // come. For 09:00 to 10:00 daily, 09:30 gives the same day and 10:15 the next.
                    if (o + length >= when) {
                        expected = o;
                        break;
                    }
                    last = o;
                }
                ASSERT_EQ(Text(r.FindOccurrence(when, lastIfNone)), Text(expected)) << round << " at " << Text(when);
            }
        }
    }
}

// Nothing here measures time. From year 100 to 9999 there are about 3.6 million daily occurrences,
// so a walk from index 0 for each of the thousand questions would show as a test that hardly
// finishes.
TEST(DayQuestions, TakeNoLongerForOldSeriesAndHugeRates)
{
    CAlarmEvent old;
    Apply(old, At(100, 1, 1, 9), {CAlarmEvent::repeatDaily});
    CAlarmEvent huge;
    Apply(huge, At(2024, 1, 1, 9), {CAlarmEvent::repeatWeekly, 0xFFFFFFFE, {0, 1, 2, 3, 4, 5, 6}});
    for (int day = 0; day < 1000; ++day) {
        EXPECT_TRUE(old.CoversDay(At(9999, 1, 1) + day % 300));
        huge.CoversDay(At(2024, 1, 1) + day);
    }
    // The last occurrence ends at 10:00 on the last day of year 9999, and a next one would lie
    // beyond the date range.
    EXPECT_EQ(Text(old.FindOccurrence(At(9999, 12, 31, 12), FALSE)), "none");
    EXPECT_EQ(Text(old.FindOccurrence(At(9999, 12, 31, 12), TRUE)), Text(At(9999, 12, 31, 9)));
    // The start's week runs to Saturday the 6th. Sunday the 7th opens a week that the rate skips,
    // although every weekday is ticked.
    EXPECT_TRUE(huge.OccursOnDay(At(2024, 1, 6)));
    EXPECT_FALSE(huge.OccursOnDay(At(2024, 1, 7)));
}

} // namespace
