// The calendar's imports: a 5 MB iCalendar file of 5,000 events with rules and exception
// dates, and a reminders folder of 3,000 files of which 2,000 are the fired occurrences of
// one weekly reminder that the import joins back to it. Runs in a private data folder.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/import/COldCvReminder.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "platform/CArchive.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// The reminder counts belong together: 2,000 fired weeks, the weekly reminder itself and 999
// single ones make the 3,000 files. After the import 3,000 - 2,000 = 1,000 records must be left.
constexpr int kEvents = 5000;
constexpr int kReminders = 3000;
constexpr int kWeeklyOccurrences = 2000;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Builds the whole file in memory. Event 30, for example, falls on day 3 of month 7 and starts at
// 11:30 (8 + 30 % 9). Days stop at 28, so the date exists in every month.
QByteArray Calendar()
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    const QByteArray note = QByteArray("A description long enough to make the file the size of a real one\\, "
                                       "with escapes\\; and a folded line that goes on for a while. ")
                                .repeated(6);
    for (int i = 0; i < kEvents; ++i) {
        const int day = 1 + i % 28;
        const int month = 1 + i % 12;
        out += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i) + "@bench\r\n";
        out += "SUMMARY:Meeting " + QByteArray::number(i) + "\\, room " + QByteArray::number(i % 40) + "\r\n";
        out += QString::asprintf("DTSTART;TZID=Europe/Berlin:2024%02d%02dT%02d3000\r\n", month, day, 8 + i % 9).toLatin1();
        // The end is one hour after the start. Start hours run from 8 to 16, so no event reaches
        // midnight.
        out += QString::asprintf("DTEND;TZID=Europe/Berlin:2024%02d%02dT%02d3000\r\n", month, day, 9 + i % 9).toLatin1();
        // Odd events repeat every second week on three weekdays and end by count; even ones repeat
        // monthly and end by date, so both ways of ending a rule are parsed.
        out += i % 2 ? "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR;COUNT=60\r\n" : "RRULE:FREQ=MONTHLY;UNTIL=20301231T000000Z\r\n";
        // Two exceptions in one property: the event's own start and the same day and time a year
        // later.
        out += QString::asprintf("EXDATE;TZID=Europe/Berlin:2024%02d%02dT%02d3000,2025%02d%02dT%02d3000\r\n", month, day,
                                 8 + i % 9, month, day, 8 + i % 9)
                   .toLatin1();
        // Folded at 75 octets, as producers write it.
        const QByteArray description = "DESCRIPTION:" + note;
        // Each piece is 74 bytes, and a continuation line gets one leading space, which makes 75.
        // The cut takes no notice of escapes, so a backslash can end one line and its comma begin
        // the next; a reader has to join the lines before it unescapes. The text is plain ASCII,
        // so no character is split.
        for (qsizetype at = 0; at < description.size(); at += 74)
            out += (at ? " " : "") + description.mid(at, 74) + "\r\n";
        out += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    }
    return out + "END:VCALENDAR\r\n";
}

// Serializes a copy, as the parameter is const. The archive is flushed before the file closes at
// the end of the function. Only a failed open is reported as false.
bool WriteReminder(const QString& path, const COldCvReminder& reminder)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    CArchive archive(&file, CArchive::store);
    COldCvReminder copy = reminder;
    copy.Serialize(archive);
    archive.Flush();
    return true;
}

// Every reminder is set to hour 9, so the fired weeks and the weekly reminder agree in title, note
// and hour and differ in date.
COldCvReminder Reminder(const QString& title, const QDate& date)
{
    COldCvReminder reminder;
    reminder.m_strTitle = title;
    reminder.m_strNote = QStringLiteral("Brought over from the older version");
    reminder.m_wYear = uint16_t(date.year());
    reminder.m_wMonth = uint16_t(date.month());
    reminder.m_wDay = uint16_t(date.day());
    reminder.m_wHour = 9;
    return reminder;
}

// The fired weeks go into the OLD_REMINDERS subfolder and the rest into the folder itself; making
// the inner path creates both.
bool WriteReminderFolder(const QString& folder)
{
    const QString archive = folder + QStringLiteral("/OLD_REMINDERS");
    if (!QDir().mkpath(archive))
        return false;
    // The weekly series now starts after its 2,000 fired weeks.
    const QDate first(1985, 1, 7);
    // The start is 14,000 days after the first week, on 8 May 2023. The last fired week, number
    // 1,999, lies 13,993 days after it, exactly one week before the start, so the fired dates lead
    // up to the series without a gap.
    COldCvReminder weekly = Reminder(QStringLiteral("Weekly review"), first.addDays(7 * kWeeklyOccurrences));
    weekly.m_bRepeat = 1;
    weekly.m_strRepeatKind = QStringLiteral("week");
    bool ok = WriteReminder(folder + QStringLiteral("/weekly.reminder"), weekly);
    for (int i = 0; i < kWeeklyOccurrences; ++i)
        ok = ok && WriteReminder(archive + QStringLiteral("/w%1.reminder").arg(i), Reminder(QStringLiteral("Weekly review"), first.addDays(7 * i)));
    // One less than the difference, because weekly.reminder is already one of the 3,000. These
    // have titles of their own, so they do not look like fired weeks. Once a write has failed, ok
    // stops the remaining ones.
    for (int i = 0; i < kReminders - kWeeklyOccurrences - 1; ++i)
        ok = ok && WriteReminder(folder + QStringLiteral("/r%1.reminder").arg(i), Reminder(QStringLiteral("Reminder %1").arg(i), QDate(2020, 1, 1).addDays(i)));
    return ok;
}
} // namespace

// Both inputs are made before their clock starts, so only the import calls are timed.
int main()
{
    TestHome::Enter();
    if (!CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY) || !CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY))
        return 1;
    const QString folder = QString::fromUtf16(GetCalendarFolder());
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();

    const QByteArray ics = Calendar();
    QFile icsFile(folder + QStringLiteral("/bench.ics"));
    if (!icsFile.open(QIODevice::WriteOnly) || icsFile.write(ics) != ics.size())
        return 1;
    // Closing writes out what QFile still buffers, so the import, which opens the file by name,
    // finds all of it.
    icsFile.close();
    auto begin = std::chrono::steady_clock::now();
    const BOOL icsOk = store.ImportICalendar(icsFile.fileName(), folder + QStringLiteral("/ics.cal"), QStringLiteral("ics"));
    const double icsMs = Milliseconds(begin);
    const int events = store.GetEventCount();

    // The event count has been taken by now. Emptying the store makes the later count cover the
    // reminders alone.
    store.Clear();
    const QString reminders = folder + QStringLiteral("/REMINDERS");
    if (!WriteReminderFolder(reminders))
        return 1;
    begin = std::chrono::steady_clock::now();
    const BOOL remindersOk = store.ImportOldReminders(reminders, folder + QStringLiteral("/old.cal"), QStringLiteral("old"));
    const double remindersMs = Milliseconds(begin);
    std::fprintf(stderr, "ics: %lld bytes, %d events; reminders: %d records left\n", static_cast<long long>(ics.size()), events,
                 store.GetEventCount());
    TestHome::Leave();
    // The weekly series takes its 2,000 fired weeks back; the other 999 reminders stay.
    if (!icsOk || events != kEvents || !remindersOk || store.GetEventCount() != kReminders - kWeeklyOccurrences)
        return 1;
    std::printf("bench cal_import_ics_5000: %.1f ms (target <= 2000)\n", icsMs);
    std::printf("bench cal_import_reminders_3000: %.1f ms (target <= 3000)\n", remindersMs);
    return 0;
}
