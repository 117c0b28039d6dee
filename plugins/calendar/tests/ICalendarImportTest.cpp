// The iCalendar reader: the content-line grammar, dates in time zones, recurrence rules,
// alarms, tasks, changed occurrences, and damaged files. The tests run in the time zone
// Europe/Berlin (set by the test declaration).
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/import/CICalContentLine.h"
#include "plugins/calendar/import/CICalendarReader.h"
#include "plugins/calendar/import/CImportReport.h"
#include "plugins/calendar/tests/CalendarTestDates.h"
#include "plugins/calendar/tests/LanguageHost.h"
#include "plugins/calendar/tests/StoreTestSupport.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
using namespace StoreTest;

// Feeds small iCalendar texts through the reader and checks the records that arrive in the event
// store. Import writes the text to a file, loads it into a layer of its own and collects that
// layer's records in store order; One does this for a single component. The store is a
// process-wide singleton, so layers pile up within a test and are cleared after it. Two further
// tests call the line parser and the byte handling directly. Local times in the expectations are
// Berlin time, UTC+1 in winter and UTC+2 in summer.
class ICalendarImport : public testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        // The dialog service now points at a member of this fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        DialogService::SetPresenter(&presenter);
        // 2026-03-02 12:00 UTC.
        Clock::SetNow(1772452800000LL);
    }
    void TearDown() override
    {
        Clock::UseSystemTime();
        DialogService::SetPresenter(nullptr);
        store.Clear();
    }

    // The records read from a calendar with the given lines between its BEGIN and END.
    std::vector<CAlarmEvent*> Import(const QByteArray& body, bool wrap = true)
    {
        // Without wrapping, the body is the whole file, which lets a test leave out or unbalance
        // the outer calendar lines.
        const QByteArray bytes = wrap ? "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n" : body;
        // Each import gets new file names, because importing into a layer file that is already
        // loaded is refused.
        const QString file = InFolder(QStringLiteral("in%1.ics").arg(++files));
        WriteFile(file, bytes);
        EXPECT_TRUE(store.ImportICalendar(file, InFolder(QStringLiteral("layer%1.cal").arg(files)), QStringLiteral("ics"), &report));
        std::vector<CAlarmEvent*> records;
        // The new layer is the last one. Filtering by its id leaves out the records of earlier
        // imports in the same test.
        const GUID layer = store.GetLayer(store.GetLayerCount() - 1).m_LayerGuid;
        for (int i = 0; i < store.GetEventCount(); ++i)
            if (store.GetEvent(i)->m_guidLayer == layer)
                records.push_back(store.GetEvent(i));
        return records;
    }
    CAlarmEvent* One(const QByteArray& component)
    {
        const auto records = Import(component);
        EXPECT_EQ(records.size(), 1u) << report.GetSkipped().join('\n').toStdString();
        // Gives null instead of reading past an empty list, so callers check the result before
        // using it. The record still belongs to the store.
        return records.empty() ? nullptr : records[0];
    }

    LanguageHost host;
    ScriptedDialogPresenter presenter;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    CImportReport report;
    int files = 0;
};

TEST(ICalContentLine, ParametersQuotesAndEscapes)
{
    // The first colon outside quotes ends the parameters, so the one in the quoted X-A value and
    // the one after Meet are both kept. The name is raised to capitals, and a comma outside quotes
    // splits a parameter into several values.
    const auto line = CICalContentLine::Parse(u"summary;X-A=\"a:b;c\";LANGUAGE=de,en:Meet: room 1\\, floor 2\\; \\\\ok\\nnext");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->name, "SUMMARY");
    EXPECT_EQ(line->Param(u"X-A"), "a:b;c");
    ASSERT_EQ(line->parameters.size(), 2u);
    EXPECT_EQ(line->parameters[1].values, QStringList({"de", "en"}));
    // Escaped commas, semicolons and backslashes lose their backslash, and \n becomes CR LF, the
    // line break used in the records' notes.
    EXPECT_EQ(CICalContentLine::UnescapeText(line->value), "Meet: room 1, floor 2; \\ok\r\nnext");
    // An escaped comma does not split, and a comma at the end leaves an empty last item.
    EXPECT_EQ(CICalContentLine::SplitTextList(u"a\\,b,c,"), QStringList({"a,b", "c", ""}));
    // In order: an empty line, no name, no colon, a parameter without an equals sign, a quote that
    // is not closed, a parameter without a name.
    for (const char16_t* bad : {u"", u":x", u"NAME", u"NAME;P:x", u"NAME;P=\"open:x", u"NAME;=v:x"})
        EXPECT_FALSE(CICalContentLine::Parse(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(ICalBytes, FoldsAreTakenOutBeforeDecoding)
{
    // "ü" is C3 BC; the fold falls between its two bytes.
    const QByteArray folded = "SUMMARY:Gr\xc3\r\n \xbc\xc3\x9f\x65\n\tn\r\n";
    // A fold is a line break followed by one blank or tab, and both CR LF and a bare LF are
    // accepted. The last line break stays because nothing follows it. The expected literal is
    // split before en, since e would be read as another hex digit.
    EXPECT_EQ(CICalendarReader::Unfold(folded), QByteArray("SUMMARY:Gr\xc3\xbc\xc3\x9f" "en\r\n"));
    EXPECT_EQ(CICalendarReader::Decode(CICalendarReader::Unfold(folded)), QStringLiteral("SUMMARY:Grüßen\r\n"));
    // Not UTF-8: the system code page (1252 here).
    EXPECT_EQ(CICalendarReader::Decode("caf\xe9"), QStringLiteral("café"));
    // A UTF-8 byte order mark is dropped; left in, it would become part of the first line's name.
    EXPECT_EQ(CICalendarReader::Decode("\xef\xbb\xbf" "x"), QStringLiteral("x"));
}

TEST_F(ICalendarImport, EdgeCasesOfTheOriginalReader)
{
    // DTEND of a whole-day event names the day after the last one, while the record's end is the
    // last day itself, so 6 January is stored as the 5th.
    const CAlarmEvent* allDay = One("BEGIN:VEVENT\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20070105\r\n"
                                    "DTEND;VALUE=DATE:20070106\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(allDay);
    EXPECT_TRUE(allDay->m_bEventLastsAllDay);
    EXPECT_EQ(Text(allDay->m_tmStart), "2007-01-05 00:00");
    EXPECT_EQ(Text(allDay->m_tmEnd), "2007-01-05 00:00");
    EXPECT_TRUE(allDay->m_bUseEvent);

    // BYDAY=-1FR is the last Friday of the month. The weekday table counts from 0 for Sunday, so
    // Friday is entry 5.
    const CAlarmEvent* lastFriday = One("BEGIN:VEVENT\r\nDTSTART:20260130T100000\r\nRRULE:FREQ=MONTHLY;BYDAY=-1FR\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(lastFriday);
    EXPECT_EQ(lastFriday->m_bRepeatRateType, CAlarmEvent::repeatMonthly);
    EXPECT_EQ(lastFriday->m_bRepeatEveryMonthType, CAlarmEvent::lastWeekday);
    EXPECT_EQ(lastFriday->m_tblRepeatWeekDays[5], 1);

    const CAlarmEvent* weekly = One("BEGIN:VEVENT\r\nDTSTART:20260302T100000\r\nRRULE:FREQ=WEEKLY;COUNT=10;BYDAY=MO,WE\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(weekly);
    EXPECT_EQ(weekly->m_bRepeatRateType, CAlarmEvent::repeatWeekly);
    EXPECT_EQ(weekly->m_dwRepeatCount, 10u);
    EXPECT_EQ(weekly->m_bRepeatType, 0);
    EXPECT_EQ(weekly->m_tblRepeatWeekDays[1] + weekly->m_tblRepeatWeekDays[3], 2);
    // Occurrences count from 0: Mondays and Wednesdays from 2 March are the 2nd, 4th, 9th, 11th,
    // 16th, 18th, 23rd, 25th and 30th, and number 9 is 1 April. COUNT=10 ends the series there, so
    // number 10 gives 0.
    EXPECT_EQ(Text(weekly->GetOccurrence(9)), "2026-04-01 10:00");
    EXPECT_EQ(weekly->GetOccurrence(10), 0);

    const CAlarmEvent* beforeEnd = One("BEGIN:VEVENT\r\nSUMMARY:Long\r\n title\r\nDTSTART:20260310T100000\r\nDTEND:20260310T120000\r\n"
                                       "BEGIN:VALARM\r\nTRIGGER;RELATED=END:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(beforeEnd);
    // The blank after the line break belongs to the fold and not to the text, so the two parts
    // join without a space.
    EXPECT_EQ(beforeEnd->m_strTitle, "Longtitle");
    EXPECT_TRUE(beforeEnd->m_bAlarm);
    // RELATED=END selects type 1, which measures the 15 minutes back from the end at 12:00.
    EXPECT_EQ(beforeEnd->m_bAlarmType, 1);
    EXPECT_EQ(beforeEnd->m_dwAlarmMinutes, 15u);
}

TEST_F(ICalendarImport, TextValuesKeepCommasColonsAndUnicode)
{
    const CAlarmEvent* record = One("BEGIN:VEVENT\r\nDTSTART:20260310T100000\r\n"
                                    "SUMMARY;LANGUAGE=\"de:x\":Kaffee\\, Kuchen: 10 Uhr \xe2\x98\x95\r\n"
                                    "DESCRIPTION:line 1\\nline 2\\; end\r\nLOCATION:Caf\xc3\xa9\r\n"
                                    "URL:https://example.org/a?b=1;c=2\r\nCATEGORIES:Work\\,Home,Other\r\n"
                                    "DTSTAMP:20200101T000000Z\r\nEND:VEVENT\r\n");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->m_strTitle, QStringLiteral("Kaffee, Kuchen: 10 Uhr ☕"));
    EXPECT_EQ(record->m_strNote, "line 1\r\nline 2; end");
    EXPECT_EQ(record->m_strLocation, QStringLiteral("Café"));
    // Semicolons and equals signs after the first colon belong to the address and must not be
    // taken for parameters.
    EXPECT_EQ(record->m_strURL, "https://example.org/a?b=1;c=2");
    // A record has one category, so only the first list item is used. Its escaped comma has to
    // survive the split, or the result would be Work alone.
    EXPECT_EQ(record->GetCategoryText(), "Work,Home");
    EXPECT_EQ(Text(record->m_tmStart), "2026-03-10 10:00") << "DTSTAMP is no start";
}

TEST_F(ICalendarImport, DatesInTimeZonesAndDurations)
{
    const auto records = Import("BEGIN:VEVENT\r\nSUMMARY:ny\r\nDTSTART;TZID=America/New_York:20260710T090000\r\n"
                                "DURATION:PT1H30M\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:utc\r\nDTSTART:20260110T090000Z\r\nDTEND:20260110T100000Z\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:windows\r\nDTSTART;TZID=\"Tokyo Standard Time\":20260110T090000\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:prefixed\r\nDTSTART;TZID=/example.org/20050126_1/Europe/London:20260110T090000\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:days\r\nDTSTART;VALUE=DATE:20260110\r\nDURATION:P2D\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:unknown zone\r\nDTSTART;TZID=Nowhere/Else:20260110T090000\r\nEND:VEVENT\r\n");
    ASSERT_EQ(records.size(), 6u);
    // 09:00 in New York in July is 13:00 UTC and 15:00 in Berlin; the duration of 1:30 then gives
    // 16:30.
    EXPECT_EQ(Text(records[0]->m_tmStart), "2026-07-10 15:00");
    EXPECT_EQ(Text(records[0]->m_tmEnd), "2026-07-10 16:30");
    EXPECT_FALSE(records[0]->m_bEventLastsAllDay);
    EXPECT_EQ(Text(records[1]->m_tmStart), "2026-01-10 10:00");
    EXPECT_EQ(Text(records[1]->m_tmEnd), "2026-01-10 11:00");
    // Windows zone names are understood as well: 09:00 in Tokyo is midnight UTC, 01:00 in Berlin.
    EXPECT_EQ(Text(records[2]->m_tmStart), "2026-01-10 01:00");
    // Only the end of the prefixed id, Europe/London, names the zone; 09:00 there is 10:00 in
    // Berlin.
    EXPECT_EQ(Text(records[3]->m_tmStart), "2026-01-10 10:00");
    EXPECT_EQ(Text(records[4]->m_tmEnd), "2026-01-11 00:00") << "two whole days end on the second";
    // With an unknown zone the time is taken as local and the record is kept. The report has one
    // approximation for the whole file.
    EXPECT_EQ(Text(records[5]->m_tmStart), "2026-01-10 09:00");
    EXPECT_EQ(report.GetApproximated().size(), 1) << report.GetApproximated().join('\n').toStdString();
}

TEST_F(ICalendarImport, ExceptionsAndChangedOccurrences)
{
    const auto records = Import("BEGIN:VEVENT\r\nUID:s1\r\nSUMMARY:Series\r\nDTSTART;TZID=Europe/Berlin:20260302T090000\r\n"
                                "RRULE:FREQ=DAILY;COUNT=10\r\nEXDATE;TZID=Europe/Berlin:20260303T090000,20260304T090000\r\n"
                                "EXDATE:20260305T080000Z\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nUID:s1\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260306T090000\r\nSUMMARY:Moved\r\n"
                                "DTSTART;TZID=Europe/Berlin:20260306T140000\r\nEND:VEVENT\r\n");
    ASSERT_EQ(records.size(), 2u);
    const CAlarmEvent& series = *records[0];
    // Three exceptions come from EXDATE, where 08:00 UTC on the 5th is 09:00 in Berlin, and the
    // fourth from the RECURRENCE-ID of the changed occurrence.
    EXPECT_EQ(series.m_tmExceptions.size(), 4u);
    // With 3 to 6 March excepted, the occurrence after 2 March is the 7th: excepted days take up
    // no number.
    EXPECT_EQ(Text(series.GetOccurrence(1)), "2026-03-07 09:00");
    // The series must give up the 6th, otherwise that day would show both the 09:00 occurrence and
    // the moved record at 14:00.
    EXPECT_FALSE(series.OccursOnDay(At(2026, 3, 6)));
    EXPECT_FALSE(records[1]->IsRecurring());
    EXPECT_EQ(Text(records[1]->m_tmStart), "2026-03-06 14:00");
}

TEST_F(ICalendarImport, TasksPrioritiesStatusesAndTriggers)
{
    const auto records = Import("BEGIN:VTODO\r\nSUMMARY:p0\r\nPRIORITY:0\r\nDUE;VALUE=DATE:20260320\r\nSTATUS:CANCELLED\r\nEND:VTODO\r\n"
                                "BEGIN:VTODO\r\nSUMMARY:p1\r\nPRIORITY:1\r\nDTSTART:20260301T080000\r\nDUE:20260305T170000\r\n"
                                "STATUS:COMPLETED\r\nCOMPLETED:20260304T120000Z\r\nPERCENT-COMPLETE:100\r\nEND:VTODO\r\n"
                                "BEGIN:VTODO\r\nSUMMARY:p5\r\nPRIORITY:5\r\nEND:VTODO\r\n"
                                "BEGIN:VTODO\r\nSUMMARY:p6\r\nPRIORITY:6\r\nEND:VTODO\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:week\r\nSTATUS:CANCELLED\r\nDTSTART:20260401T100000\r\nBEGIN:VALARM\r\nTRIGGER:-P1W\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:mixed\r\nDTSTART:20260401T100000\r\nBEGIN:VALARM\r\nTRIGGER:-PT1H30M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:after\r\nDTSTART:20260401T100000\r\nBEGIN:VALARM\r\nTRIGGER:PT10M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:absolute\r\nDTSTART:20260401T100000\r\nBEGIN:VALARM\r\nTRIGGER;VALUE=DATE-TIME:20260401T060000Z\r\nEND:VALARM\r\nEND:VEVENT\r\n");
    ASSERT_EQ(records.size(), 8u);
    EXPECT_TRUE(records[0]->m_bTask);
    EXPECT_EQ(records[0]->m_iPriority, 0);
    // The same STATUS:CANCELLED is stored as 1 for a task and as 2 for an event, as record 4 below
    // shows.
    EXPECT_EQ(records[0]->m_bStatus, 1) << "a cancelled task";
    EXPECT_FALSE(records[0]->m_bStart);
    EXPECT_TRUE(records[0]->m_bEnd);
    // A task's due date is kept as written; it is not moved back a day as the end of a whole-day
    // event is.
    EXPECT_EQ(Text(records[0]->m_tmEnd), "2026-03-20 00:00");
    // The two priority scales run in opposite directions: 1 in the file is the most urgent and
    // becomes 3, 5 becomes 2, 6 becomes 1, and 0 stays 0 for none.
    EXPECT_EQ(records[1]->m_iPriority, 3);
    EXPECT_EQ(Text(records[1]->m_tmEnd), "2026-03-05 17:00");
    EXPECT_TRUE(records[1]->m_bCompleted);
    EXPECT_EQ(Text(records[1]->m_tmCompleted), "2026-03-04 13:00");
    EXPECT_EQ(records[1]->m_iCompletePercents, 100);
    EXPECT_EQ(records[2]->m_iPriority, 2);
    EXPECT_EQ(records[3]->m_iPriority, 1);
    EXPECT_EQ(records[4]->m_bStatus, 2);
    // The lead is always held in minutes, 7 * 1440 = 10080 for a week. m_bAlarmTimeType only
    // records the unit, and a mixed lead such as 1:30 falls back to plain minutes with 0.
    EXPECT_EQ(records[4]->m_dwAlarmMinutes, 7u * 1440);
    EXPECT_EQ(records[4]->m_bAlarmTimeType, 2);
    EXPECT_EQ(records[5]->m_dwAlarmMinutes, 90u);
    EXPECT_EQ(records[5]->m_bAlarmTimeType, 0);
    // The field counts minutes before the start and is unsigned, so a trigger after the start
    // cannot be held and becomes 0.
    EXPECT_EQ(records[6]->m_dwAlarmMinutes, 0u);
    // Summer time applies on 1 April, so 06:00 UTC is 08:00 in Berlin, 120 minutes before the
    // start at 10:00.
    EXPECT_EQ(records[7]->m_dwAlarmMinutes, 120u) << "08:00 local is two hours before";
}

TEST_F(ICalendarImport, DamagedFilesKeepWhatWasReadBefore)
{
    // Unbalanced components, a record cut off by the end, garbage lines, impossible dates.
    const auto records = Import("BEGIN:VCALENDAR\r\nEND:VTODO\r\n\x01\x02\xff garbage\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:kept\r\nDTSTART:20260101T100000\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:bad date\r\nDTSTART:00001301T250000\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:fast\r\nDTSTART:20260101T100000\r\nRRULE:FREQ=DAILY;INTERVAL=999999999\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:open\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VEVENT\r\n"
                                "BEGIN:VEVENT\r\nSUMMARY:cut\r\nDTSTART:20260101T100000\r\n",
                                false);
    // Only the records titled kept and fast are complete. The impossible date, the event without a
    // start and the one cut off by the end of the file are left out, yet the import as a whole
    // still succeeds.
    ASSERT_EQ(records.size(), 2u) << report.GetSkipped().join('\n').toStdString();
    EXPECT_EQ(records[0]->m_strTitle, "kept");
    // 999,999,999 days after the start is beyond any date the record can hold, so there is no
    // second occurrence, and asking about a day centuries ahead has to return as well.
    EXPECT_EQ(Text(records[1]->GetOccurrence(1)), "none");
    EXPECT_FALSE(records[1]->OccursOnDay(At(2900, 1, 1)));
    EXPECT_GE(report.GetSkipped().size(), 3) << report.GetSkipped().join('\n').toStdString();

    const QString missing = InFolder(QStringLiteral("missing.ics"));
    // The target layer is created before the source is read, so a failed import leaves an empty
    // layer behind, and a second try with the same layer file is refused.
    EXPECT_FALSE(store.ImportICalendar(missing, InFolder(QStringLiteral("missing.cal")), QStringLiteral("m"), &report));
    EXPECT_TRUE(QFileInfo::exists(InFolder(QStringLiteral("missing.cal")))) << "the empty layer stays";
    EXPECT_FALSE(store.ImportICalendar(missing, InFolder(QStringLiteral("missing.cal")), QStringLiteral("m"), &report))
        << "a loaded layer is not imported into";
}

} // namespace
