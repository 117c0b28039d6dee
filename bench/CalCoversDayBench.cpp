// CoversDay for every day of 5 years over 500 series of every kind, started up to 10 years
// back with 0-20 exception days each: what the views ask while they are scrolled.
#include "plugins/calendar/CAlarmEvent.h"

#include <QRandomGenerator>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

// Builds 500 repeating records from a fixed random seed and a fixed date, so that each run asks
// the same questions, then times one CoversDay call per record and day. That is 1,825 days times
// 500 records, or 912,500 calls. Filling the records is not timed.
int main()
{
    QRandomGenerator random(2024);
    const DATE today = COleDateTime(2025, 6, 1, 0, 0, 0).m_dt;
    std::vector<std::unique_ptr<CAlarmEvent>> series;
    for (int i = 0; i < 500; ++i) {
        auto record = std::make_unique<CAlarmEvent>();
        const DATE start = today - random.bounded(3650) + random.bounded(96) / 96.0;
        record->m_tmStart.m_dt = start;
        // Lengths run from 1 to 47 hours, so many occurrences reach past midnight and cover more
        // than the day they start on.
        record->m_tmEnd.m_dt = start + random.bounded(1, 48) / 24.0;
        record->m_bRepeatRateType = BYTE(1 + i % 4);
        record->m_dwRepeatRate = DWORD(random.bounded(1, 4));
        record->m_bRepeatEveryMonthType = BYTE(random.bounded(4));
        for (int day = 0; day < 7; ++day)
            record->m_tblRepeatWeekDays[day] = random.bounded(3) == 0;
        for (int e = random.bounded(21); e > 0; --e)
            record->m_tmExceptions.emplace_back(std::floor(start) + random.bounded(5000));
        series.push_back(std::move(record));
    }
    int covered = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int day = 0; day < 5 * 365; ++day)
        for (const auto& record : series)
            covered += record->CoversDay(today + day);
    // The clock stops before any output. Printing the sum uses the results, so the calls cannot be
    // optimized away.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::fprintf(stderr, "covered %d day-series pairs\n", covered);
    std::printf("bench cal_covers_day_5y: %.1f ms (target <= 200)\n", ms);
    return 0;
}
