// A store of 10,000 records (500 of them recurring) in 5 layer files: the start-up load of
// the layer list, and SaveAll with its flushes to disk. Runs in a private data folder.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <QRandomGenerator>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Fill puts the records into the single store instance; main then writes the layer list, saves
// twice, clears the store and loads it again from the files just written. Clearing first is what
// makes the final record count prove that the data came back from disk. Both times are printed
// only when the measured save succeeded and the count is exactly kRecords.
constexpr int kLayers = 5;
constexpr int kRecords = 10000;
constexpr int kRecurring = 500;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

void Fill(CAlarmEventHolder& store)
{
    // The fixed seed makes every run build the same records, so times from different runs can be
    // compared.
    QRandomGenerator random(10000);
    const QString folder = QString::fromUtf16(GetCalendarFolder());
    GUID layers[kLayers];
    for (int i = 0; i < kLayers; ++i)
        store.NewLayer(QStringLiteral("%1/Layer%2.cal").arg(folder).arg(i), QStringLiteral("Layer %1").arg(i), TRUE, &layers[i]);
    for (int i = 0; i < kRecords; ++i) {
        CAlarmEvent* record = store.NewEvent(&layers[i % kLayers]);
        record->m_strTitle = QStringLiteral("Appointment %1 with a title of ordinary length").arg(i);
        record->m_strLocation = QStringLiteral("Room %1").arg(random.bounded(300));
        record->m_strNote = QStringLiteral("A note of a line or two.\r\nSecond line %1.").arg(i);
        // A DATE counts days, so the second draw adds quarter-hour steps: 36 / 96.0 is 0.375, or
        // 09:00. The end follows 1 to 7 hours later, since the upper bound of 8 is excluded.
        record->m_tmStart.m_dt = 45000 - random.bounded(3650) + random.bounded(96) / 96.0;
        record->m_tmEnd.m_dt = record->m_tmStart.m_dt + random.bounded(1, 8) / 24.0;
        record->m_bAlarm = random.bounded(3) == 0;
        // 10000 / 500 is 20, so records 0, 20, 40 and so on become series. As 20 is a multiple of
        // 5, they all fall into the first layer.
        if (i % (kRecords / kRecurring) == 0) {
            record->m_bRepeatRateType = BYTE(1 + random.bounded(4));
            record->m_tblRepeatWeekDays[random.bounded(7)] = 1;
            // The count is drawn once, on entering the loop, and gives 0 to 20 exceptions; two of
            // them may fall on the same day.
            for (int e = random.bounded(21); e > 0; --e)
                record->m_tmExceptions.emplace_back(record->m_tmStart.m_dt + random.bounded(3000));
        }
    }
}
} // namespace

int main()
{
    TestHome::Enter();
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) || !CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY))
        return 1;

    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    Fill(store);
    store.WriteLayerList();
    // The first save makes the backups; the one measured replaces files and backups alike.
    store.SaveAll();
    auto begin = std::chrono::steady_clock::now();
    const BOOL saved = store.SaveAll();
    const double saveMs = Milliseconds(begin);

    store.Clear();
    begin = std::chrono::steady_clock::now();
    store.LoadAtStartup();
    const double loadMs = Milliseconds(begin);
    std::fprintf(stderr, "saved %d, loaded %d records in %d layers\n", saved, store.GetEventCount(), store.GetLayerCount());
    TestHome::Leave();
    if (!saved || store.GetEventCount() != kRecords)
        return 1;
    std::printf("bench cal_store_load_10k: %.1f ms (target <= 1000)\n", loadMs);
    std::printf("bench cal_saveall_10k: %.1f ms (target <= 800)\n", saveMs);
    return 0;
}
