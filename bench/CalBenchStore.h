#pragma once
// The calendar benchmarks' store: 10,000 records and 500 series (daily to yearly, begun up to
// five years back, up to 20 skipped days) in 5 layers, made the same way on every run.
#include "plugins/calendar/CAlarmEventHolder.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "plugins/calendar/CalendarValues.h"
#include "testsupport/TestHome.h"

#include <QRandomGenerator>

#include <cmath>

namespace CalBench {

constexpr int kLayers = 5;
constexpr int kRecords = 10000;
constexpr int kSeries = 500;

inline void Fill(CAlarmEventHolder& store, DATE today)
{
    QRandomGenerator random(46);
    const QString folder = QString::fromUtf16(GetCalendarFolder());
    GUID layers[kLayers];
    for (int i = 0; i < kLayers; ++i)
        store.NewLayer(QStringLiteral("%1/Layer%2.cal").arg(folder).arg(i), QStringLiteral("Layer %1").arg(i), TRUE, &layers[i]);
    for (int i = 0; i < kRecords + kSeries; ++i) {
        CAlarmEvent* record = store.NewEvent(&layers[i % kLayers]);
        record->m_strTitle = QStringLiteral("Appointment %1").arg(i);
        record->m_bUseEvent = TRUE;
        const bool series = i >= kRecords;
        const int back = series ? int(random.bounded(5 * 365)) : int(random.bounded(5 * 365)) - int(random.bounded(5 * 365));
        record->m_tmStart.m_dt = today - back + random.bounded(8, 20) / 24.0;
        record->m_tmEnd.m_dt = record->m_tmStart.m_dt + random.bounded(1, 4) / 24.0;
        if (series) {
            record->m_bRepeatRateType = BYTE(1 + (i - kRecords) % 4);
            record->m_tblRepeatWeekDays[random.bounded(7)] = 1;
            for (int e = random.bounded(21); e > 0; --e)
                record->m_tmExceptions.emplace_back(std::floor(record->m_tmStart.m_dt) + random.bounded(5 * 365));
        }
    }
}

// Enters a private profile and fills the store there for today; false when the profile's
// keys cannot be made.
inline bool OpenFilledStore(DATE& today)
{
    TestHome::Enter();
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) || !CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY))
        return false;
    today = std::floor(COleDateTime::GetCurrentTime().m_dt);
    Fill(CAlarmEventHolder::Instance(), today);
    return true;
}

} // namespace CalBench
