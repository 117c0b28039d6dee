// Recurrence against libical on the rules both define alike: daily; weekly with WKST=SU and
// the start's weekday in BYDAY; monthly on days 1-28, the last day, the 1st-4th and the last
// weekday; yearly; COUNT, UNTIL (by day) and EXDATE. 1,000 seeded random rules, the first 200
// dates and times of each. Where the two differ on purpose (days 29-31 clamped, a fifth
// weekday spilling over, 29 February, the until date by day) the named rows below hold this
// calendar's dates next to libical's.
#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/tests/CalendarTestDates.h"

#include <libical/ical.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {
// libical iterates no further than the year 2582.
constexpr int kReferenceLastYear = 2500;

std::string Stamp(const COleDateTime& t)
{
    return t.Format("%Y%m%dT%H%M%S").toStdString();
}

std::vector<std::string> Reference(const std::string& rule, const COleDateTime& start, const std::set<std::string>& exdays)
{
    std::vector<std::string> dates;
    struct icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.c_str());
    icalrecur_iterator* it = icalrecur_iterator_new(recurrence, icaltime_from_string(Stamp(start).c_str()));
    EXPECT_NE(it, nullptr) << rule;
    if (!it)
        return dates;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && dates.size() < 200; t = icalrecur_iterator_next(it)) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
        if (t.year >= kReferenceLastYear)
            break;
        if (!exdays.count(std::string(text, 10)))
            dates.emplace_back(text);
    }
    icalrecur_iterator_free(it);
    return dates;
}

std::vector<std::string> Ours(const CAlarmEvent& record)
{
    std::vector<std::string> dates;
    for (int k = 0; dates.size() < 200; ++k) {
        const DATE o = record.GetOccurrence(k);
        if (o == 0 || COleDateTime(o).GetYear() >= kReferenceLastYear)
            break;
        // An exception hands its index on, so a date can come twice in a row.
        if (dates.empty() || dates.back() != Text(o))
            dates.push_back(Text(o));
    }
    return dates;
}

TEST(LibicalDifferential, AgreeingRulesGiveTheSameDates)
{
    static const char* days[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
    QRandomGenerator random(5545);
    for (int round = 0; round < 1000; ++round) {
        CAlarmEvent r;
        const int kind = random.bounded(1, 5);
        COleDateTime start(random.bounded(1995, 2030), random.bounded(1, 13), random.bounded(1, 29), random.bounded(24), random.bounded(4) * 15, 0);
        std::string rule;
        const int rate = random.bounded(1, 4);
        r.m_dwRepeatRate = DWORD(rate);
        r.m_bRepeatRateType = BYTE(kind);
        if (kind == 1)
            rule = "FREQ=DAILY";
        if (kind == 2) {
            rule = "FREQ=WEEKLY;WKST=SU;BYDAY=";
            std::string byday;
            for (int d = 0; d < 7; ++d)
                if (d == start.GetDayOfWeek() - 1 || random.bounded(3) == 0) {
                    r.m_tblRepeatWeekDays[d] = 1;
                    byday += std::string(byday.empty() ? "" : ",") + days[d];
                }
            rule += byday;
        }
        if (kind == 3) {
            const int mode = random.bounded(4);
            r.m_bRepeatEveryMonthType = BYTE(mode);
            if (mode == CAlarmEvent::lastDay) {
                start.SetDateTime(start.GetYear(), start.GetMonth(), 1, start.GetHour(), start.GetMinute(), 0);
                start = start + 40.0;
                start.SetDateTime(start.GetYear(), start.GetMonth(), 1, start.GetHour(), start.GetMinute(), 0);
                start = start - 1.0;
                rule = "FREQ=MONTHLY;BYMONTHDAY=-1";
            } else if (mode == CAlarmEvent::sameDay) {
                rule = "FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(start.GetDay());
            } else if (mode == CAlarmEvent::sameWeekday) {
                rule = "FREQ=MONTHLY;BYDAY=" + std::to_string((start.GetDay() - 1) / 7 + 1) + days[start.GetDayOfWeek() - 1];
            } else {
                // The last weekday of the month: a start in the month's last seven days.
                start.SetDateTime(start.GetYear(), start.GetMonth(), 1, start.GetHour(), start.GetMinute(), 0);
                start = start + 40.0;
                start.SetDateTime(start.GetYear(), start.GetMonth(), 1, start.GetHour(), start.GetMinute(), 0);
                start = start - double(random.bounded(1, 8));
                rule = std::string("FREQ=MONTHLY;BYDAY=-1") + days[start.GetDayOfWeek() - 1];
            }
        }
        if (kind == 4)
            rule = "FREQ=YEARLY";
        rule += ";INTERVAL=" + std::to_string(rate);
        r.m_tmStart = start;
        r.m_tmEnd = start + 1.0 / 24;
        const int end = random.bounded(3);
        if (end == 1) {
            r.m_dwRepeatCount = DWORD(random.bounded(1, 250));
            rule += ";COUNT=" + std::to_string(r.m_dwRepeatCount);
        } else if (end == 2) {
            r.m_bRepeatType = 1;
            r.m_tmExpireDate = start + double(random.bounded(1, 4000));
            // The until date counts by day: up to the day's last second.
            COleDateTime until = r.m_tmExpireDate;
            until.SetDateTime(until.GetYear(), until.GetMonth(), until.GetDay(), 23, 59, 59);
            rule += ";UNTIL=" + Stamp(until);
        }
        std::set<std::string> exdays;
        const std::vector<std::string> plain = Ours(r);
        for (int e = random.bounded(4); e > 0 && !plain.empty(); --e) {
            const std::string day = plain[size_t(random.bounded(int(plain.size())))].substr(0, 10);
            exdays.insert(day);
            r.m_tmExceptions.emplace_back(At(std::stoi(day.substr(0, 4)), std::stoi(day.substr(5, 2)), std::stoi(day.substr(8, 2))));
        }
        ASSERT_EQ(Ours(r), Reference(rule, start, exdays)) << "round " << round << ": " << rule << " from " << Stamp(start);
    }
}

std::vector<std::string> FirstOf(std::vector<std::string> dates, size_t n)
{
    dates.resize(std::min(dates.size(), n));
    return dates;
}

// The rows of the rule table where this calendar keeps its own meaning against RFC 5545: each
// names the row, the series, the rule libical reads, and the first dates of both.
struct DifferingRow {
    const char* row;
    BYTE rateType;
    BYTE monthMode;
    COleDateTime start;
    DATE until;  // 0: no end
    const char* rule;
    std::vector<std::string> ours;
    std::vector<std::string> libical;
};

TEST(LibicalDifferential, RowsWhereThisCalendarDiffersFromTheRfc)
{
    constexpr DATE none = 0;
    const std::vector<DifferingRow> rows = {
        {"monthly on days 29-31: clamped to a short month's last day", CAlarmEvent::repeatMonthly, CAlarmEvent::sameDay,
         COleDateTime(2024, 1, 31, 10, 0, 0), none, "FREQ=MONTHLY;BYMONTHDAY=31",
         {"2024-01-31 10:00", "2024-02-29 10:00", "2024-03-31 10:00", "2024-04-30 10:00", "2024-05-31 10:00"},
         {"2024-01-31 10:00", "2024-03-31 10:00", "2024-05-31 10:00", "2024-07-31 10:00", "2024-08-31 10:00"}},
        {"monthly on the fifth weekday: spills into the next month", CAlarmEvent::repeatMonthly, CAlarmEvent::sameWeekday,
         COleDateTime(2024, 1, 29, 10, 0, 0), none, "FREQ=MONTHLY;BYDAY=5MO",
         {"2024-01-29 10:00", "2024-03-04 10:00", "2024-04-01 10:00", "2024-04-29 10:00", "2024-06-03 10:00"},
         {"2024-01-29 10:00", "2024-04-29 10:00", "2024-07-29 10:00", "2024-09-30 10:00", "2024-12-30 10:00"}},
        {"yearly on 29 February: 28 February in other years", CAlarmEvent::repeatYearly, CAlarmEvent::sameDay,
         COleDateTime(2024, 2, 29, 10, 0, 0), none, "FREQ=YEARLY",
         {"2024-02-29 10:00", "2025-02-28 10:00", "2026-02-28 10:00", "2027-02-28 10:00", "2028-02-29 10:00"},
         {"2024-02-29 10:00", "2028-02-29 10:00", "2032-02-29 10:00", "2036-02-29 10:00", "2040-02-29 10:00"}},
        {"until by day: the whole until day counts", CAlarmEvent::repeatDaily, CAlarmEvent::sameDay,
         COleDateTime(2024, 3, 4, 18, 0, 0), At(2024, 3, 6, 9), "FREQ=DAILY;UNTIL=20240306T090000",
         {"2024-03-04 18:00", "2024-03-05 18:00", "2024-03-06 18:00"},
         {"2024-03-04 18:00", "2024-03-05 18:00"}},
    };
    for (const DifferingRow& row : rows) {
        CAlarmEvent r;
        r.m_tmStart = row.start;
        r.m_tmEnd = row.start + 1.0 / 24;
        r.m_bRepeatRateType = row.rateType;
        r.m_bRepeatEveryMonthType = row.monthMode;
        if (row.until != none) {
            r.m_bRepeatType = 1;
            r.m_tmExpireDate.m_dt = row.until;
        }
        EXPECT_EQ(FirstOf(Ours(r), row.ours.size()), row.ours) << row.row;
        EXPECT_EQ(FirstOf(Reference(row.rule, row.start, {}), row.libical.size()), row.libical) << row.row;
    }
}

} // namespace
