// The calendar's alarm timer over the benchmark store of 10,000 records and 500 series, a
// fifth of them with alarms: one tick (the next alarm of every record and the due rows
// collected); and the rows of 1,000 missed daily alarms of one record collected.
#include "plugins/calendar/plugin/CAlarmDlg.h"
#include "plugins/calendar/plugin/CComplexCalendar.h"
#include "plugins/calendar/plugin/DueAlarms.h"

#include "plugins/calendar/CAlarmEventHolder.h"

#include "bench/CalBenchStore.h"
#include "bench/MedianTime.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRuns = 7;
constexpr int kMissedDays = 1000;
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DATE today = 0;
    if (!CalBench::OpenFilledStore(today))
        return 1;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    for (int i = 0; i < store.GetEventCount(); i += 5) {
        CAlarmEvent* record = store.GetEvent(i);
        record->m_bAlarm = TRUE;
        record->m_dwAlarmMinutes = 15;
        // Alarms before today count as acknowledged.
        record->AcknowledgeAlarms();
    }
    HWND page = 0;
    CComplexCalendar main(page);
    main.resize(1100, 700);
    const double tickMs = MedianMs(kRuns, [&main] { main.OnAlarmTick(); });

    store.Clear();
    GUID layer{};
    store.NewLayer(QStringLiteral("%1/backlog.cal").arg(QString::fromUtf16(GetCalendarFolder())), QStringLiteral("Backlog"),
                   TRUE, &layer);
    CAlarmEvent* daily = store.NewEvent(&layer);
    daily->m_strTitle = QStringLiteral("Medicine");
    daily->m_bUseEvent = TRUE;
    daily->m_bAlarm = TRUE;
    daily->m_dwAlarmMinutes = 0;
    daily->m_bRepeatRateType = CAlarmEvent::repeatDaily;
    daily->m_tmStart.m_dt = today - (kMissedDays - 1) + 8.0 / 24;
    daily->m_tmEnd.m_dt = daily->m_tmStart.m_dt + 1.0 / 24;
    const DATE now = today + 9.0 / 24;
    size_t rows = 0;
    const double backlogMs = MedianMs(kRuns, [&] { rows = CollectDueAlarms(store, now).size(); });
    if (rows != 1)
        return 1;

    std::printf("bench cal_alarm_tick: %.1f ms (target <= 20)\n", tickMs);
    std::printf("bench cal_alarm_backlog: %.1f ms (target <= 50)\n", backlogMs);
    return 0;
}
