/*
 * Walks the store and makes one row of each record that has a due alarm, and tells whether two
 * sets of rows differ. CollectDueAlarms asks DueText for a record's text and drops the record when
 * the text is empty. DueText steps the record itself from alarm to alarm, so the store is changed
 * for a moment while the rows are made.
 */
#include "plugins/calendar/plugin/DueAlarms.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/views/CCalendarWnd.h"

#include <QSet>

namespace {
// The texts of the record's due occurrences; empty when none is due.
QString DueText(CAlarmEvent& record, DATE now, const CalendarDateText::ClockForm& clock)
{
    // GetNextAlarm moves this count on, which is what takes the loop from one missed alarm to the
    // next; the old value is put back after the loop.
    const DWORD savedCount = record.m_dwAlarmCount;
    QStringList entries;
    // A set keeps the joining linear for a record with years of missed alarms.
    QSet<QString> seen;
    for (;;) {
        const DWORD countBefore = record.m_dwAlarmCount;
        // Read before the call, which clears a snooze that has come due: such a pass may leave the
        // count as it was although missed alarms still follow.
        const bool snoozed = record.m_dtAlarmSnoozed != 0;
        DATE occurrence = 0;
        const DATE alarm = record.GetNextAlarm(now, FALSE, &occurrence);
        if (alarm <= 0 || alarm > now)
            break;
        QString entry = CCalendarWnd::FormatLongDate(occurrence);
        if (!record.m_bEventLastsAllDay)
            entry += QLatin1Char(' ') + CalendarDateText::FormatClockTime(occurrence, false, clock);
        if (!seen.contains(entry)) {
            seen.insert(entry);
            entries.append(entry);
        }
        // The count stops at its limit: nothing more can come.
        if (!snoozed && record.m_dwAlarmCount == countBefore)
            break;
    }
    record.m_dwAlarmCount = savedCount;
    return entries.join(QStringLiteral(", "));
}
} // namespace

std::vector<DueAlarmRow> CollectDueAlarms(CAlarmEventHolder& store, DATE now)
{
    std::vector<DueAlarmRow> rows;
    const CalendarDateText::ClockForm clock = CalendarDateText::CurrentClockForm();
    for (int i = 0; i < store.GetEventCount(); ++i) {
        CAlarmEvent& record = *store.GetEvent(i);
        QString due = DueText(record, now, clock);
        if (due.isEmpty())
            continue;
        rows.push_back({record.m_EventID, std::move(due), record.m_strTitle});
    }
    return rows;
}

bool DueRowsChanged(const std::vector<DueAlarmRow>& before, const std::vector<DueAlarmRow>& after,
                    CAlarmEventHolder& store)
{
    if (before.size() != after.size())
        return true;
    for (size_t i = 0; i < after.size(); ++i) {
        if (before[i].record != after[i].record)
            return true;
        // The title is looked up as it is now, so a renamed record counts as a change, and so does
        // one that is gone.
        const CAlarmEvent* record = store.FindEvent(after[i].record);
        if (record == nullptr || record->m_strTitle != before[i].title)
            return true;
    }
    return false;
}
