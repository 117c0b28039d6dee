// Imports of the older versions' reminder folders: the record format of each version, damaged
// files, alarms, recurrences, and the joining of fired occurrences to their series.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/import/CImportReport.h"
#include "plugins/calendar/import/COldCvReminder.h"
#include "plugins/calendar/import/COldReminderImport.h"
#include "plugins/calendar/tests/CalendarTestDates.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"

#include "platform/CArchive.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
using namespace StoreTest;

// Builds old reminder files in memory or on disk and checks what reading and importing make of
// them. Reminder fills a record, Bytes serialises it in the format of its version number, Write
// puts the bytes into the reminder folder or a subfolder, and Import hands the folder to the
// shared store and returns the resulting records, with complaints left in the report. The fixture
// empties the store and folders and fixes the clock before each import test; the tests of single
// records and lead times work without it.
QByteArray Bytes(COldCvReminder reminder)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive archive(&buffer, CArchive::store);
    reminder.Serialize(archive);
    // The archive buffers its output, so without the flush the returned bytes could lack the end
    // of the record.
    archive.Flush();
    return bytes;
}

// Values are stored unchecked, which lets tests write impossible dates such as month 13 or 31
// February.
COldCvReminder Reminder(const QString& title, int year, int month, int day, int hour, int minute)
{
    COldCvReminder reminder;
    reminder.m_strTitle = title;
    reminder.m_wYear = uint16_t(year);
    reminder.m_wMonth = uint16_t(month);
    reminder.m_wDay = uint16_t(day);
    reminder.m_wHour = uint16_t(hour);
    reminder.m_wMinute = uint16_t(minute);
    reminder.m_nCategory = 0;
    return reminder;
}

// The store is one instance shared by all tests, so SetUp and TearDown both empty it. The records
// that Import returns belong to the store and are not to be used once it is cleared.
class ReminderImport : public testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        DialogService::SetPresenter(&presenter);
        folder = InFolder(QStringLiteral("REMINDERS"));
        // Reset deletes only the files directly in the calendar folder. This subfolder and its
        // archive have to be removed separately, or reminders of the previous test would be
        // imported again.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // 2026-03-02 12:00 UTC.
        Clock::SetNow(1772452800000LL);
    }
    void TearDown() override
    {
        Clock::UseSystemTime();
        // The presenter is a member of the fixture and is destroyed after TearDown, so the service
        // must let go of the pointer first.
        DialogService::SetPresenter(nullptr);
        store.Clear();
    }

    // Creates the subfolder on demand, so an archive folder exists only in tests that write to
    // one.
    void Write(const QString& name, const QByteArray& bytes, const QString& sub = QString())
    {
        const QString dir = sub.isEmpty() ? folder : folder + QStringLiteral("/") + sub;
        QDir().mkpath(dir);
        WriteFile(dir + QStringLiteral("/") + name, bytes);
    }

    // Imports the folder into a new layer; the layer's records.
    std::vector<CAlarmEvent*> Import(BOOL expected = TRUE)
    {
        // A non-fatal check is used because the fatal kind returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(store.ImportOldReminders(folder + QStringLiteral("/"), InFolder(QStringLiteral("Imported.cal")),
                                           QStringLiteral("Imported"), &report),
                  expected);
        std::vector<CAlarmEvent*> records;
        // Takes every record in the store. That equals the new layer's records because the store
        // held none before the import.
        for (int i = 0; i < store.GetEventCount(); ++i)
            records.push_back(store.GetEvent(i));
        return records;
    }

    LanguageHost host;
    ScriptedDialogPresenter presenter;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    CImportReport report;
    QString folder;
};

// Writing and reading both follow the version number. Title arrives with 1.1, all-day with 1.2,
// disabled with 1.3, forward with 1.4, until with 1.5 and category with 1.6.
TEST(OldReminderRecord, EachVersionReadsItsOwnFields)
{
    struct Case {
        float version;
        const char* title;
        int32_t allDay, disabled, forward, until, category;
    };
    // Each version adds fields; an older record gives the defaults for the later ones.
    const Case cases[] = {{1.0f, "NO TITLE", 0, 0, 0, 0, 18}, {1.1f, "T", 0, 0, 0, 0, 18}, {1.2f, "T", 1, 0, 0, 0, 18},
                          {1.3f, "T", 1, 1, 0, 0, 18},        {1.4f, "T", 1, 1, 1, 0, 18}, {1.5f, "T", 1, 1, 1, 1, 18},
                          {1.6f, "T", 1, 1, 1, 1, 5}};
    for (const Case& c : cases) {
        COldCvReminder written = Reminder(QStringLiteral("T"), 2020, 5, 6, 7, 8);
        written.m_fVersion = c.version;
        // All flags are set whatever the version, so a 0 read back shows that the field was not in
        // the bytes. Category 5 differs from the default 18 for the same reason.
        written.m_bAllDay = written.m_bDisabled = written.m_bForward = written.m_bUntil = 1;
        written.m_tmUntil = 1600000000;
        written.m_nCategory = 5;
        QByteArray bytes = Bytes(written);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CArchive archive(&buffer, CArchive::load);
        COldCvReminder read;
        read.Serialize(archive);
        SCOPED_TRACE(c.version);
        EXPECT_EQ(read.m_strTitle, c.title);
        EXPECT_EQ(read.m_bAllDay, c.allDay);
        EXPECT_EQ(read.m_bDisabled, c.disabled);
        EXPECT_EQ(read.m_bForward, c.forward);
        EXPECT_EQ(read.m_bUntil, c.until);
        EXPECT_EQ(read.m_nCategory, c.category);
        // Catches a reader that leaves out a field which the writer stored for that version, even
        // if the values compared above are right.
        EXPECT_EQ(archive.BytesLeft(), 0) << "every field written was read";
    }
}

TEST(OldReminderRecord, DamagedRecordKeepsItsDateInRange)
{
    // Every date part is out of range. Year, month, day and hour come back as the nearest limit,
    // 2090, 12, 31 and 23, but minute and second 60 become 0 and not 59.
    COldCvReminder written = Reminder(QStringLiteral("Cut"), 2300, 13, 40, 25, 60);
    written.m_wSecond = 60;
    QByteArray bytes = Bytes(written).left(30);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive archive(&buffer, CArchive::load);
    COldCvReminder read;
    // Reading fails because the record is cut at 30 bytes, yet the fields must already be in range
    // when the exception leaves, since the object outlives it.
    EXPECT_ANY_THROW(read.Serialize(archive));
    EXPECT_EQ(read.m_wYear, 2090);
    EXPECT_EQ(read.m_wMonth, 12);
    EXPECT_EQ(read.m_wDay, 31);
    EXPECT_EQ(read.m_wHour, 23);
    EXPECT_EQ(read.m_wMinute, 0);
    EXPECT_EQ(read.m_wSecond, 0);
}

// Of the two texts the longer time wins, whichever comes first, and the unit is that of the
// winner: 0 for minutes, 1 for hours, 2 for days.
TEST(OldReminderRecord, LeadTimes)
{
    struct Case {
        const char* first;
        const char* second;
        BYTE unit;
        DWORD minutes;
    };
    // Times are compared in minutes, not by their numbers: 2 hours is 120 and beats 90 minutes. An
    // empty text does not compete. An enormous number of days is held to ten years of 366 days,
    // 5,270,400 minutes, instead of overflowing.
    const Case cases[] = {
        {"15 minutes", "2 hours", 1, 120}, {"3 days", "2 hours", 2, 4320}, {"10 minutes", "", 0, 10},
        {"2 hours", "90 minutes", 1, 120}, {"1 hour", "3 hours", 1, 180}, {"2 days", "2 days", 2, 2880},
        {"99999999999999 days", "", 2, 10 * 366 * 1440},
    };
    for (const Case& c : cases) {
        const COldReminderImport::Lead lead = COldReminderImport::ChooseLead(QString::fromUtf8(c.first), QString::fromUtf8(c.second));
        EXPECT_EQ(lead.unit, c.unit) << c.first << " / " << c.second;
        EXPECT_EQ(lead.minutes, c.minutes) << c.first << " / " << c.second;
    }
}

TEST_F(ReminderImport, OldestVersionAndWideStrings)
{
    COldCvReminder old = Reminder(QString(), 2001, 2, 3, 4, 5);
    old.m_fVersion = 1.0f;
    old.m_strNote = QStringLiteral("Привет, 世界");
    Write(QStringLiteral("a.reminder"), Bytes(old));
    const auto records = Import();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_strTitle, "NO TITLE");
    EXPECT_EQ(records[0]->m_strNote, QStringLiteral("Привет, 世界"));
    EXPECT_EQ(Text(records[0]->m_tmStart), "2001-02-03 04:05");
    // Version 1.0 has no disabled flag; it reads as 0, so the imported record is in use.
    EXPECT_EQ(records[0]->m_bUseEvent, 1);
    EXPECT_EQ(store.GetLayer(0).m_strLayerName, "Imported");
    // The import also saves the layer to its file, with no separate save by the caller.
    EXPECT_TRUE(QFileInfo::exists(InFolder(QStringLiteral("Imported.cal"))));
}

TEST_F(ReminderImport, AlarmRecurrenceAndForwarding)
{
    COldCvReminder weekly = Reminder(QStringLiteral("Weekly"), 2026, 3, 4, 9, 0);
    weekly.m_bRepeat = 1;
    weekly.m_strRepeatKind = QStringLiteral("week");
    weekly.m_bAlarm = 1;
    weekly.m_strFirstLead = QStringLiteral("15 minutes");
    // The longer lead sets the alarm: 2 hours gives 120 minutes and unit 1, and the 15 minutes are
    // dropped.
    weekly.m_strSecondLead = QStringLiteral("2 hours");
    weekly.m_bForward = 1;
    // The date is 10 February although the kind asks for month ends. The import moves the start to
    // 28 February and keeps 18:30, because lastDay mode holds only for a start on the last day of
    // its month.
    COldCvReminder monthEnd = Reminder(QStringLiteral("Month end"), 2026, 2, 10, 18, 30);
    monthEnd.m_bRepeat = 1;
    monthEnd.m_strRepeatKind = QStringLiteral("last day of month");
    // A repeat kind the import does not know costs the recurrence but not the reminder: it comes
    // in as a single record and is also named in the report.
    COldCvReminder odd = Reminder(QStringLiteral("Odd"), 2026, 4, 1, 8, 0);
    odd.m_bRepeat = 1;
    odd.m_strRepeatKind = QStringLiteral("fortnight");
    Write(QStringLiteral("1.reminder"), Bytes(weekly));
    Write(QStringLiteral("2.reminder"), Bytes(monthEnd));
    Write(QStringLiteral("3.reminder"), Bytes(odd));
    const auto records = Import();
    ASSERT_EQ(records.size(), 3u);
    // The checks by position rely on records arriving in the order of the file names, 1 to 3.
    const CAlarmEvent& w = *records[0];
    EXPECT_EQ(w.m_bRepeatRateType, CAlarmEvent::repeatWeekly);
    EXPECT_EQ(w.m_tblRepeatWeekDays[3], 1) << "Wednesday";
    EXPECT_TRUE(w.m_bAlarm);
    EXPECT_EQ(w.m_dwAlarmMinutes, 120u);
    EXPECT_EQ(w.m_bAlarmTimeType, 1);
    EXPECT_EQ(w.m_strForwardAddress, "@@default");
    EXPECT_TRUE(w.m_bForwardAlarmToEmail);
    const CAlarmEvent& m = *records[1];
    EXPECT_EQ(m.m_bRepeatEveryMonthType, CAlarmEvent::lastDay);
    EXPECT_EQ(Text(m.m_tmStart), "2026-02-28 18:30");
    EXPECT_EQ(records[2]->m_bRepeatRateType, CAlarmEvent::repeatNone);
    ASSERT_EQ(report.GetSkipped().size(), 1);
    EXPECT_TRUE(report.GetSkipped()[0].startsWith("3.reminder")) << report.GetSkipped()[0].toStdString();
}

TEST_F(ReminderImport, DamagedFilesAreSkippedAndKept)
{
    const QByteArray good = Bytes(Reminder(QStringLiteral("Good"), 2025, 1, 1, 10, 0));
    QByteArray huge = good;
    // The note's length prefix claims 4 GiB.
    huge.replace(4, 1, QByteArray("\xff\xff\xff\xff\xff\xff\xff", 7));
    Write(QStringLiteral("good.reminder"), good);
    Write(QStringLiteral("short.reminder"), good.left(9));
    Write(QStringLiteral("truncated.reminder"), good.left(good.size() - 3));
    Write(QStringLiteral("huge.reminder"), huge);
    // Day 31 is within the range for a day field, so the date fails only as a whole. The file is
    // skipped and not moved to a day in March.
    Write(QStringLiteral("baddate.reminder"), Bytes(Reminder(QStringLiteral("Feb"), 2025, 2, 31, 10, 0)));
    const auto records = Import();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->m_strTitle, "Good");
    EXPECT_EQ(report.GetSkipped().size(), 4) << report.GetSkipped().join('\n').toStdString();
    // A failed import leaves the source files where they are, so nothing in them is lost.
    for (const char* name : {"short", "truncated", "huge", "baddate"})
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/%1.reminder").arg(QLatin1String(name))));
}

TEST_F(ReminderImport, FiredOccurrencesJoinTheirSeries)
{
    // A weekly reminder on Mondays, and three of its past occurrences in the archive: the
    // series goes back to the oldest one that joins without a gap.
    COldCvReminder weekly = Reminder(QStringLiteral("Team"), 2026, 2, 23, 9, 0);
    // The series starts on 23 February. Going back a week at a time, 16 and 9 February match, but
    // no Team reminder exists for the 2nd, so 26 January stays a record of its own.
    weekly.m_bRepeat = 1;
    weekly.m_strRepeatKind = QStringLiteral("week");
    Write(QStringLiteral("w.reminder"), Bytes(weekly));
    Write(QStringLiteral("p1.reminder"), Bytes(Reminder(QStringLiteral("Team"), 2026, 2, 16, 9, 0)), QStringLiteral("OLD_REMINDERS"));
    Write(QStringLiteral("p2.reminder"), Bytes(Reminder(QStringLiteral("Team"), 2026, 2, 9, 9, 0)), QStringLiteral("OLD_REMINDERS"));
    Write(QStringLiteral("gap.reminder"), Bytes(Reminder(QStringLiteral("Team"), 2026, 1, 26, 9, 0)), QStringLiteral("OLD_REMINDERS"));
    // Falls exactly on the missing Monday, but its title differs, so it does not close the gap.
    Write(QStringLiteral("other.reminder"), Bytes(Reminder(QStringLiteral("Other"), 2026, 2, 2, 9, 0)), QStringLiteral("OLD_REMINDERS"));
    // Two copies of one reminder give one record.
    Write(QStringLiteral("copy1.reminder"), Bytes(Reminder(QStringLiteral("Copy"), 2026, 5, 5, 5, 5)));
    Write(QStringLiteral("copy2.reminder"), Bytes(Reminder(QStringLiteral("Copy"), 2026, 5, 5, 5, 5)));
    const auto records = Import();
    QStringList titles;
    for (const CAlarmEvent* record : records)
        titles.append(record->m_strTitle);
    // Sorted because the order of the records is not what is checked here. Team appears twice: the
    // series and the occurrence from 26 January.
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Copy", "Other", "Team", "Team"}));
    const CAlarmEvent* series = *std::find_if(records.begin(), records.end(), [](auto* r) { return r->IsRecurring(); });
    EXPECT_EQ(Text(series->m_tmStart), "2026-02-09 09:00");
    // Equals the two occurrences that joined, 9 and 16 February.
    EXPECT_EQ(series->m_dwAlarmCount, 2u);
}

// By the fixed clock the series has more than 2,600 occurrences behind it. Without the import
// moving past the old ones, each would ring in turn.
TEST_F(ReminderImport, SeriesBegunLongAgoRingsOnce)
{
    COldCvReminder daily = Reminder(QStringLiteral("Pills"), 2019, 1, 1, 8, 0);
    daily.m_bRepeat = 1;
    daily.m_strRepeatKind = QStringLiteral("day");
    daily.m_bAlarm = 1;
    daily.m_strFirstLead = QStringLiteral("5 minutes");
    Write(QStringLiteral("d.reminder"), Bytes(daily));
    auto records = Import();
    ASSERT_EQ(records.size(), 1u);
    const DATE now = COleDateTime::GetCurrentTime().m_dt;
    // With FALSE the answer may lie before now: the alarm for 08:00 today, 5 minutes early, is
    // still due at 12:00.
    EXPECT_EQ(Text(records[0]->GetNextAlarm(now, FALSE)), Text(At(2026, 3, 2, 7, 55)));
    EXPECT_GT(records[0]->GetNextAlarm(now, TRUE), now) << "only one past alarm was due";
}

TEST_F(ReminderImport, FolderWithoutArchiveKeepsAlarmsAndEmptyFolderMakesNoLayer)
{
    // With no reminder to read, the import reports failure and leaves neither a layer nor a file,
    // so the second import below can use the same names.
    EXPECT_EQ(Import(FALSE).size(), 0u);
    EXPECT_EQ(store.GetLayerCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("Imported.cal"))));

    COldCvReminder alarm = Reminder(QStringLiteral("Call"), 2026, 6, 1, 9, 0);
    alarm.m_bAlarm = 1;
    // One day is 1,440 minutes. No second lead is given, so the first is taken as it is.
    alarm.m_strFirstLead = QStringLiteral("1 day");
    Write(QStringLiteral("c.reminder"), Bytes(alarm));
    const auto records = Import();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0]->m_bAlarm);
    EXPECT_EQ(records[0]->m_dwAlarmMinutes, 1440u);
}

} // namespace
