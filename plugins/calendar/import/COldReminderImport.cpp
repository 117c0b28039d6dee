/*
 * Turns old reminder files into calendar records of one layer and tidies that layer afterwards.
 * ImportFolder passes each matching file through ImportFile to ImportBytes, which parses it,
 * creates a record in the store and completes it with Fill and SetRecurrence. Reminders imported
 * as archived become plain records without alarm or recurrence. JoinArchive can then merge such
 * past records into the series they belong to, and RemoveDuplicates deletes records that agree in
 * content, times and recurrence; both work on what is already in the store. Files that cannot be
 * used are named in the report and do not stop the rest.
 */
#include "plugins/calendar/import/COldReminderImport.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/import/COldCvReminder.h"

#include "foundation/HostLanguageText.h"
#include "platform/CArchive.h"
#include "platform/CArchiveException.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {
// The language line of the first of the old program's categories.
constexpr int kFirstCategoryLine = 250;
// Old reminders stored at most a few hundred categories; anything else is damage.
constexpr int32_t kMaxCategoryIndex = 749;
// A lead time beyond ten years is damage, and bigger numbers would overflow.
constexpr int64_t kMaxLeadMinutes = 10LL * 366 * 1440;

int64_t Seconds(DATE when)
{
    // A DATE counts days as a floating-point number, so equal moments reached by different sums
    // may differ in the last bits. Rounding to whole seconds makes them usable as map keys:
    // 45000.5 gives 3888043200.
    return std::llround(when * 86400.0);
}

bool SameGuid(const GUID& a, const GUID& b)
{
    return a == b;
}

// What must agree for two records to be the same reminder, apart from their dates.
using ReminderKey = std::tuple<QString, QString, QString, BYTE, BOOL, BOOL>;

ReminderKey KeyOf(const CAlarmEvent& record)
{
    return {record.m_strTitle, record.GetCategoryText(), record.m_strNote, record.m_bAlarmType,
            record.m_bEventLastsAllDay, record.m_bForwardAlarmToEmail};
}
} // namespace

BOOL COldReminderImport::ImportFolder(const QString& folder, const GUID& layer, BOOL archived)
{
    QDir dir(folder);
    // An empty path needs its own test because QDir takes it as the current directory.
    if (folder.isEmpty() || !dir.exists())
        return FALSE;
    // Sorting by name keeps the order of records and report lines the same from run to run. The
    // result is TRUE even when no file matches or every file is skipped.
    const QStringList names = dir.entryList({QStringLiteral("*.reminder")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        ImportFile(dir.filePath(name), layer, archived);
    return TRUE;
}

BOOL COldReminderImport::ImportFile(const QString& path, const GUID& layer, BOOL archived)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_report.Skipped(name, file.errorString());
        return FALSE;
    }
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxFileSize) {
        m_report.Skipped(name, QStringLiteral("not a reminder (%1 bytes)").arg(file.size()));
        return FALSE;
    }
    return ImportBytes(file.readAll(), name, layer, archived);
}

BOOL COldReminderImport::ImportBytes(const QByteArray& bytes, const QString& name, const GUID& layer, BOOL archived)
{
    // This also catches a failed read, since readAll then returns an empty array.
    if (bytes.size() <= 9) {
        m_report.Skipped(name, QStringLiteral("not a reminder (%1 bytes)").arg(bytes.size()));
        return FALSE;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    COldCvReminder reminder;
    try {
        CArchive archive(&buffer, CArchive::load);
        reminder.Serialize(archive);
    } catch (const CArchiveException&) {
        m_report.Skipped(name, QStringLiteral("damaged"));
        return FALSE;
    }
    const COleDateTime start(reminder.m_wYear, reminder.m_wMonth, reminder.m_wDay, reminder.m_wHour,
                             reminder.m_wMinute, reminder.m_wSecond);
    if (start.GetStatus() != COleDateTime::valid) {
        m_report.Skipped(name, QStringLiteral("no valid date"));
        return FALSE;
    }
    // Created only after the file was parsed and its date found valid, so the failures above leave
    // nothing in the store to undo. The old format has a single date, hence end equals start.
    CAlarmEvent* record = m_store.NewEvent(&layer);
    record->m_tmStart = start;
    record->m_tmEnd = start;
    Fill(*record, reminder, archived);
    // SetRecurrence relies on the start set above and may move it. With an unknown kind the record
    // stays in the store as a single event, while the report line and FALSE tell that its repeat
    // was lost.
    if (reminder.m_bRepeat && !archived && !SetRecurrence(*record, reminder.m_strRepeatKind)) {
        m_report.Skipped(name, QStringLiteral("unknown repeat \"%1\"").arg(reminder.m_strRepeatKind.left(40)));
        return FALSE;
    }
    return TRUE;
}

void COldReminderImport::Fill(CAlarmEvent& record, const COldCvReminder& reminder, BOOL archived)
{
    const bool knownCategory = reminder.m_nCategory >= 0 && reminder.m_nCategory <= kMaxCategoryIndex;
    record.SetCategoryText(knownCategory ? HostLanguageText::Get(kFirstCategoryLine + reminder.m_nCategory) : QString());
    record.m_strTitle = reminder.m_strTitle;
    record.m_strNote = reminder.m_strNote;
    // For records older than 1.5 m_tmUntil is merely the time of loading, but m_bUntil is then 0,
    // so it never becomes an expiry date.
    if (reminder.m_bUntil) {
        record.m_tmExpireDate = COleDateTime::FromUnixTime(reminder.m_tmUntil);
        record.m_bRepeatType = 1;
    }
    record.m_bEventLastsAllDay = reminder.m_bAllDay ? TRUE : FALSE;
    record.m_bUseEvent = reminder.m_bDisabled ? 0 : 1;
    // Forwarding is set only inside this branch, so a reminder without an alarm, or an archived
    // one, is not forwarded either.
    if (reminder.m_bAlarm && !archived) {
        record.m_bAlarm = TRUE;
        const Lead lead = ChooseLead(reminder.m_strFirstLead, reminder.m_strSecondLead);
        record.m_bAlarmTimeType = lead.unit;
        record.m_dwAlarmMinutes = lead.minutes;
        if (reminder.m_bForward) {
            record.m_strForwardAddress = QStringLiteral("@@default");
            record.m_bForwardAlarmToEmail = TRUE;
            record.m_bForwardPending = FALSE;
        }
    }
}

bool COldReminderImport::SetRecurrence(CAlarmEvent& record, const QString& kind)
{
    record.m_dwRepeatRate = 1;
    if (kind == QLatin1String("day")) {
        record.m_bRepeatRateType = CAlarmEvent::repeatDaily;
    } else if (kind == QLatin1String("week")) {
        record.m_bRepeatRateType = CAlarmEvent::repeatWeekly;
        // GetDayOfWeek counts from 1 for Sunday and the table from 0, so a Sunday start marks
        // entry 0.
        record.m_tblRepeatWeekDays[record.m_tmStart.GetDayOfWeek() - 1] = 1;
    } else if (kind == QLatin1String("month at selected day")) {
        record.m_bRepeatRateType = CAlarmEvent::repeatMonthly;
        record.m_bRepeatEveryMonthType = CAlarmEvent::sameDay;
    } else if (kind == QLatin1String("last day of month")) {
        record.m_bRepeatRateType = CAlarmEvent::repeatMonthly;
        record.m_bRepeatEveryMonthType = CAlarmEvent::lastDay;
        const COleDateTime& start = record.m_tmStart;
        // The first of the next month less one day gives the month's last day without a table of
        // month lengths: 10 February 2003 08:30 leads to 1 March and back to 28 February, 08:30.
        // In December 12 % 12 + 1 gives January, with the year raised by one. If that date is not
        // valid, the start stays as it is.
        const COleDateTime nextMonth(start.GetMonth() == 12 ? start.GetYear() + 1 : start.GetYear(),
                                     start.GetMonth() % 12 + 1, 1, start.GetHour(), start.GetMinute(), start.GetSecond());
        if (nextMonth.GetStatus() == COleDateTime::valid) {
            const COleDateTime last = nextMonth - 1.0;
            record.m_tmStart = last;
            record.m_tmEnd = last;
        }
    } else if (kind == QLatin1String("year")) {
        record.m_bRepeatRateType = CAlarmEvent::repeatYearly;
    } else {
        record.m_bRepeatRateType = CAlarmEvent::repeatNone;
        record.m_dwRepeatRate = 0;
        return false;
    }
    return true;
}

COldReminderImport::Lead COldReminderImport::ParseLead(const QString& text)
{
    int64_t number = 0;
    // Digits of other scripts also pass isDigit, but subtracting '0' works only for the ASCII
    // ones. Capping at every step keeps a long run of digits from overflowing.
    for (qsizetype i = 0; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        number = std::min<int64_t>(number * 10 + (text[i].unicode() - '0'), kMaxLeadMinutes);
    Lead lead;
    // The unit word must follow something, so it is not accepted at position 0. Minutes are the
    // result in each case: "2 hours" gives unit 1 and 120, "3 days" unit 2 and 4320.
    if (text.indexOf(QLatin1String("hour")) > 0) {
        lead.unit = 1;
        number *= 60;
    } else if (text.indexOf(QLatin1String("day")) > 0) {
        lead.unit = 2;
        number *= 1440;
    }
    // Capped again because the factor may have raised the number far beyond the limit: 5270400 *
    // 1440 no longer fits a DWORD.
    lead.minutes = DWORD(std::min(number, kMaxLeadMinutes));
    return lead;
}

COldReminderImport::Lead COldReminderImport::ChooseLead(const QString& first, const QString& second)
{
    const Lead a = ParseLead(first);
    // The second lead counts only when it names hours or days; "45 minutes" there is ignored.
    if (second.indexOf(QLatin1String("hour")) <= 0 && second.indexOf(QLatin1String("day")) <= 0)
        return a;
    const Lead b = ParseLead(second);
    // The larger unit wins before the minutes are compared: "30 hours" against "1 day" gives the
    // day, although 1440 minutes are fewer than 1800.
    if (b.unit != a.unit)
        return b.unit > a.unit ? b : a;
    return b.minutes > a.minutes ? b : a;
}

void COldReminderImport::JoinArchive(const GUID& layer)
{
    // The plain records of the layer by what identifies them and by their start.
    std::map<ReminderKey, std::unordered_map<int64_t, CAlarmEvent*>> plain;
    std::vector<CAlarmEvent*> series;
    // Records are only sorted into the two containers here. Deleting waits for the second loop,
    // because it would upset the walk by index.
    for (int i = 0; i < m_store.GetEventCount(); ++i) {
        CAlarmEvent* record = m_store.GetEvent(i);
        if (!SameGuid(record->m_guidLayer, layer) || record->m_bTask)
            continue;
        if (record->IsRecurring())
            series.push_back(record);
        else
            plain[KeyOf(*record)].emplace(Seconds(record->m_tmStart), record);
    }
    // Each join moves a series one occurrence back, so one series takes all of its past
    // occurrences in turn; a record joined is gone from the map, so none is taken twice.
    for (CAlarmEvent* recurring : series) {
        const auto candidates = plain.find(KeyOf(*recurring));
        if (candidates == plain.end())
            continue;
        for (;;) {
            // A result of 0 ends the search, as does the first gap: a weekly series from 15 May
            // with past records on 8 May, 1 May and 17 April ends up starting on 1 May, because 24
            // April is missing.
            const DATE before = recurring->GetOccurrence(-1);
            if (before == 0)
                break;
            const auto match = candidates->second.find(Seconds(before));
            if (match == candidates->second.end())
                break;
            CAlarmEvent* past = match->second;
            // The times are copied before DeleteEvent, after which past must not be used. The new
            // start is also what the next round steps back from.
            recurring->m_tmStart = past->m_tmStart;
            recurring->m_tmEnd = past->m_tmEnd;
            ++recurring->m_dwAlarmCount;
            candidates->second.erase(match);
            m_store.DeleteEvent(past);
        }
    }
}

void COldReminderImport::RemoveDuplicates(const GUID& layer)
{
    using FullKey = std::tuple<ReminderKey, int64_t, int, int64_t, BYTE, DWORD, BYTE, DWORD>;
    std::map<FullKey, CAlarmEvent*> seen;
    std::vector<CAlarmEvent*> duplicates;
    for (int i = 0; i < m_store.GetEventCount(); ++i) {
        CAlarmEvent* record = m_store.GetEvent(i);
        if (!SameGuid(record->m_guidLayer, layer) || record->m_bTask)
            continue;
        // The status is part of the key so that an invalid start does not equal a valid one that
        // happens to have the same number.
        const FullKey key{KeyOf(*record),          Seconds(record->m_tmStart),
                          int(record->m_tmStart.GetStatus()), Seconds(record->m_tmEnd),
                          record->m_bRepeatRateType, record->m_dwRepeatRate,
                          record->m_bRepeatType,   record->m_dwRepeatCount};
        // The first record in store order stays. The others are collected and deleted after the
        // loop, so the indexes do not shift during it.
        if (!seen.emplace(key, record).second)
            duplicates.push_back(record);
    }
    for (CAlarmEvent* record : duplicates)
        m_store.DeleteEvent(record);
}
