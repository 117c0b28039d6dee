#pragma once
// The alarms of the store that are due now, one row per record: collecting uses up no alarm
// (each record's alarm count is set back afterwards), and a snooze whose time has come is
// cleared on the way, as every look at a record's next alarm does.
#include "platform/Guid.h"
#include "platform/COleDateTime.h"

#include <QString>

#include <vector>

class CAlarmEventHolder;

struct DueAlarmRow {
    // The record by identity: a row outlives the record it names when that is deleted.
    GUID record{};
    // The due occurrences' texts joined with ", ".
    QString dueText;
    // The record's title when the row was made.
    QString title;
};

std::vector<DueAlarmRow> CollectDueAlarms(CAlarmEventHolder& store, DATE now);
// Whether the new rows differ from the old ones: another number of rows, another record in
// a place, or a record whose title is no longer the one its row was made with.
bool DueRowsChanged(const std::vector<DueAlarmRow>& before, const std::vector<DueAlarmRow>& after,
                    CAlarmEventHolder& store);
