#pragma once
// What the fuzz targets of the importers ask of every record they read: occurrences around
// its start and today, the day questions of the views, and the alarm computations. Each must
// answer promptly whatever the record holds.
#include "plugins/calendar/CAlarmEventHolder.h"

inline void AskImportedRecords(CAlarmEventHolder& store)
{
    for (int i = 0; i < store.GetEventCount(); ++i) {
        CAlarmEvent& record = *store.GetEvent(i);
        const DATE start = record.m_tmStart.m_dt;
        for (int k = -2; k < 4; ++k)
            record.GetOccurrence(k);
        for (int day = -10; day < 60; day += 7) {
            record.CoversDay(start + day);
            record.OccursOnDay(start + day);
        }
        record.FindOccurrence(start + 5000, TRUE);
        record.GetNextAlarm(start + 30, TRUE);
        record.ResetAlarmCount(start + 400);
    }
}
