// Alarms on the settable clock, and the record's texts through the host's language lines.
#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/IItemEditHost.h"
#include "plugins/calendar/tests/CalendarTestDates.h"
#include "plugins/calendar/tests/LanguageHost.h"

#include "platform/Clock.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exercises a calendar record's alarms, its texts and its edit sheet. The alarm state is a count
// of used-up alarms plus an optional snooze: GetNextAlarm with TRUE only looks at it, with FALSE
// moves it past an alarm that is due. AcknowledgeAlarms works from the clock, and so does
// ResetAlarmCount when given 0, so SetClock has to run before them. A random comparison holds
// these jumping operations to the same result as taking the alarms one by one. The text tests run
// with a language host, and the edit test registers a scripted sheet.
void SetClock(DATE localTime)
{
    Clock::SetNow(COleDateTime(localTime).ToUnixTime() * 1000);
}

class Alarms : public testing::Test {
protected:
    // The clock setting is process-wide, so a time left in place would carry over into the next
    // test.
    void TearDown() override { Clock::UseSystemTime(); }
};

TEST_F(Alarms, MissedAlarmsAreAcknowledgedAndSnoozeComesFirst)
{
    CAlarmEvent record;
    record.m_tmStart.m_dt = At(2024, 3, 4, 9);
    record.m_tmEnd.m_dt = At(2024, 3, 4, 10);
    record.m_bRepeatRateType = CAlarmEvent::repeatDaily;
    record.m_bAlarm = TRUE;
    record.m_dwAlarmMinutes = 15;
    // Two alarms missed (4 and 5 March 08:45); the one of the 6th is still ahead.
    const DATE now = At(2024, 3, 6, 8);
    // With TRUE the oldest alarm not yet used up is returned and the count stays 0, however late
    // now is.
    EXPECT_EQ(Text(record.GetNextAlarm(now, TRUE)), Text(At(2024, 3, 4, 8, 45)));
    EXPECT_EQ(record.m_dwAlarmCount, 0u);
    DATE occurrence = 0;
    // With FALSE the alarm of 4 March is used up. The out parameter gets the start of its
    // occurrence, 09:00, not the ringing time 08:45.
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE, &occurrence)), Text(At(2024, 3, 4, 8, 45)));
    EXPECT_EQ(Text(occurrence), Text(At(2024, 3, 4, 9)));
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE)), Text(At(2024, 3, 5, 8, 45)));
    // The alarm of the 6th is 45 minutes ahead of now, so it is returned without being counted and
    // the count stays at the two missed ones.
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE)), Text(At(2024, 3, 6, 8, 45)));
    EXPECT_EQ(record.m_dwAlarmCount, 2u);

    // Rewinding the count makes AcknowledgeAlarms pass the same two alarms by itself, with now
    // taken from the clock.
    record.m_dwAlarmCount = 0;
    SetClock(now);
    record.AcknowledgeAlarms();
    EXPECT_EQ(record.m_dwAlarmCount, 2u);

    // A snooze rings before the series' own alarm, and is used up when it is due.
    record.m_dtAlarmSnoozed = At(2024, 3, 6, 8, 30);
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE)), Text(At(2024, 3, 6, 8, 30)));
    // At 08:35 the 08:30 snooze is due: this call returns it a last time and sets the field to 0,
    // so the look after it finds the series' alarm at 08:45.
    EXPECT_EQ(Text(record.GetNextAlarm(At(2024, 3, 6, 8, 35), FALSE)), Text(At(2024, 3, 6, 8, 30)));
    EXPECT_EQ(record.m_dtAlarmSnoozed, 0);
    EXPECT_EQ(Text(record.GetNextAlarm(At(2024, 3, 6, 8, 35), TRUE)), Text(At(2024, 3, 6, 8, 45)));
}

TEST_F(Alarms, ResetMakesTheLatestPastAlarmDueAgain)
{
    CAlarmEvent record;
    record.m_tmStart.m_dt = At(2024, 3, 4, 8);
    record.m_tmEnd.m_dt = At(2024, 3, 4, 8, 30);
    record.m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    record.m_bAlarm = TRUE;
    record.m_dwAlarmMinutes = 0;
    // Alarms at 08:00 and, through a second record's hour, 09:00; from 09:30 the 09:00 one rings again.
    CAlarmEvent later;
    later = record;
    later.m_tmStart.m_dt = At(2024, 3, 4, 9);
    later.m_tmEnd.m_dt = At(2024, 3, 4, 9, 30);
    later.m_bRepeatRateType = CAlarmEvent::repeatNone;
    record.m_bRepeatRateType = CAlarmEvent::repeatNone;
    // Each record has one past alarm. A reset ends one below the number of past alarms, here 1 - 1
    // = 0, which makes that alarm due again.
    record.ResetAlarmCount(At(2024, 3, 4, 9, 30));
    later.ResetAlarmCount(At(2024, 3, 4, 9, 30));
    EXPECT_EQ(Text(later.GetNextAlarm(At(2024, 3, 4, 9, 30), TRUE)), Text(At(2024, 3, 4, 9)));
    EXPECT_EQ(Text(record.GetNextAlarm(At(2024, 3, 4, 9, 30), TRUE)), Text(At(2024, 3, 4, 8)));

    // A daily series: alarms 08:00 on the 4th and 5th, from the 5th 09:30 the 5th's is due again.
    record.m_bRepeatRateType = CAlarmEvent::repeatDaily;
    // Two alarms lie before from, so the count becomes 2 - 1 = 1, the position of the alarm of the
    // 5th.
    record.ResetAlarmCount(At(2024, 3, 5, 9, 30));
    EXPECT_EQ(record.m_dwAlarmCount, 1u);
    // Nothing before from: the count stays 0.
    record.ResetAlarmCount(At(2024, 3, 1));
    EXPECT_EQ(record.m_dwAlarmCount, 0u);
    // from = 0 is the clock's now.
    SetClock(At(2024, 3, 7, 9, 30));
    // Four alarms, 4 to 7 March at 08:00, lie before the clock's 09:30 on the 7th, so the count
    // becomes 4 - 1 = 3.
    record.ResetAlarmCount(0);
    EXPECT_EQ(record.m_dwAlarmCount, 3u);
}

TEST_F(Alarms, CancelledNeverRingsAndAllDayCountsFromTheNextMidnight)
{
    CAlarmEvent record;
    record.m_tmStart.m_dt = At(2024, 3, 4);
    record.m_tmEnd.m_dt = At(2024, 3, 5);
    record.m_bEventLastsAllDay = TRUE;
    record.m_bAlarm = TRUE;
    // Type 1 measures the alarm from the record's end instead of its start. An all-day end names
    // the last whole day, so 5 March ends at midnight of the 6th, and 60 minutes before that is
    // 23:00 on the 5th.
    record.m_bAlarmType = 1;
    record.m_dwAlarmMinutes = 60;
    EXPECT_EQ(Text(record.GetNextAlarm(At(2024, 3, 1), TRUE)), Text(At(2024, 3, 5, 23)));
    // Status numbers depend on m_bTask: 2 is cancelled for an event, 1 for a task. A task with
    // status 2 therefore still rings. A return of 0 means there is no alarm.
    record.m_bStatus = 2;
    EXPECT_EQ(record.GetNextAlarm(At(2024, 3, 9), FALSE), 0);
    record.m_bTask = TRUE;
    record.m_bStatus = 1;
    EXPECT_EQ(record.GetNextAlarm(At(2024, 3, 9), FALSE), 0);
    record.m_bStatus = 2;
    EXPECT_NE(record.GetNextAlarm(At(2024, 3, 9), TRUE), 0);
}

TEST_F(Alarms, MovingTheAlarmSideResetsTheCount)
{
    CAlarmEvent record;
    record.m_tmStart.m_dt = At(2024, 3, 4, 9);
    record.m_tmEnd.m_dt = At(2024, 3, 4, 10);
    record.m_bRepeatRateType = CAlarmEvent::repeatDaily;
    record.m_bAlarm = TRUE;
    SetClock(At(2024, 3, 10, 12));
    record.m_dwAlarmCount = 2;
    // The alarm hangs on the start here, so moving the end leaves the count of 2 alone.
    record.SetEnd(At(2024, 3, 4, 11));
    EXPECT_EQ(record.m_dwAlarmCount, 2u);
    // Only the time of day is taken from the argument; the record keeps its date of 4 March.
    // Moving the start recomputes the count from the clock: seven alarms, 4 to 10 March, are past
    // at noon on the 10th, and 7 - 1 = 6.
    record.SetStartTime(At(2000, 1, 1, 9, 30));
    EXPECT_EQ(Text(record.m_tmStart.m_dt), Text(At(2024, 3, 4, 9, 30)));
    EXPECT_EQ(record.m_dwAlarmCount, 6u);
}

// The alarms used up one at a time through GetNextAlarm, as acknowledging and resetting are
// defined; the record's own operations jump and must end on the same count and snooze.
void StepAcknowledge(CAlarmEvent& record, DATE now)
{
    for (;;) {
        const uint32_t countBefore = record.m_dwAlarmCount;
        // Read before the call, because a due snooze clears itself without raising the count and
        // still has to pass as progress.
        const bool snoozed = record.m_dtAlarmSnoozed != 0;
        const DATE alarm = record.GetNextAlarm(now, FALSE);
        // The last condition ends the loop when neither the count nor a snooze could move; without
        // it a past alarm that is returned again and again would keep the loop running forever.
        if (alarm == 0 || alarm > now || (!snoozed && record.m_dwAlarmCount == countBefore))
            return;
    }
}

void StepReset(CAlarmEvent& record, DATE from)
{
    record.m_dwAlarmCount = 0;
    for (;;) {
        const uint32_t countBefore = record.m_dwAlarmCount;
        const bool snoozed = record.m_dtAlarmSnoozed != 0;
        const DATE alarm = record.GetNextAlarm(from, FALSE);
        // An alarm before 1899-12-30 is a negative date and ends the stepping at once. Unlike in
        // StepAcknowledge, an alarm exactly at the limit also ends it.
        if (alarm == 0 || alarm < 0 || alarm >= from || (!snoozed && record.m_dwAlarmCount == countBefore))
            break;
    }
    // One step back makes the last alarm passed due again. The check keeps the unsigned count from
    // wrapping below 0.
    if (record.m_dwAlarmCount > 0)
        --record.m_dwAlarmCount;
}

TEST_F(Alarms, AcknowledgeAndResetJumpToWhereSteppingEnds)
{
    // The fixed seed gives the same 600 records on each run, so the round number in a failure
    // message is enough to find the record again.
    QRandomGenerator random(11);
    const DATE now = At(2025, 6, 1, 12);
    SetClock(now);
    for (int round = 0; round < 600; ++round) {
        CAlarmEvent record;
        const DATE start = std::floor(now) - random.bounded(3000) + random.bounded(96) / 96.0;
        record.m_tmStart.m_dt = start;
        // 0 to 71 hours long, so records without any length occur as well as ones spanning days.
        record.m_tmEnd.m_dt = start + random.bounded(0, 72) / 24.0;
        record.m_bEventLastsAllDay = random.bounded(5) == 0;
        record.m_bRepeatRateType = BYTE(1 + random.bounded(4));
        record.m_dwRepeatRate = DWORD(random.bounded(1, 4));
        record.m_bRepeatEveryMonthType = BYTE(random.bounded(4));
        // Each weekday is set with a chance of one in three, so some records have no weekday at
        // all.
        for (int day = 0; day < 7; ++day)
            record.m_tblRepeatWeekDays[day] = random.bounded(3) == 0;
        record.m_bRepeatType = BYTE(random.bounded(2));
        record.m_dwRepeatCount = random.bounded(2) ? CAlarmEvent::kUnlimitedCount : DWORD(random.bounded(1, 400));
        record.m_tmExpireDate.m_dt = start + random.bounded(4000);
        // Up to 20 excepted days without a time of day; the same day can be drawn twice, and days
        // on which the series does not occur are drawn too.
        for (int e = random.bounded(21); e > 0; --e)
            record.m_tmExceptions.emplace_back(std::floor(start) + random.bounded(3500));
        record.m_bAlarm = TRUE;
        record.m_bAlarmType = BYTE(random.bounded(2));
        // A quarter of the records may ring up to 99,999 minutes ahead, about 69 days, so many
        // later occurrences can have alarms that are already due.
        record.m_dwAlarmMinutes = random.bounded(4) == 0 ? random.bounded(100000) : random.bounded(120);
        record.m_dwAlarmCount = random.bounded(3) == 0 ? random.bounded(50) : 0;
        // From 100 hours before now to 99 hours after it, so both due and waiting snoozes are
        // covered, as well as one exactly at now.
        if (random.bounded(4) == 0)
            record.m_dtAlarmSnoozed = now + (random.bounded(200) - 100) / 24.0;

        CAlarmEvent stepped;
        // The twin has to be taken before AcknowledgeAlarms changes the record; both then start
        // from the same count and snooze.
        stepped = record;
        record.AcknowledgeAlarms();
        StepAcknowledge(stepped, now);
        ASSERT_EQ(record.m_dwAlarmCount, stepped.m_dwAlarmCount) << "acknowledge, round " << round;
        ASSERT_EQ(record.m_dtAlarmSnoozed, stepped.m_dtAlarmSnoozed) << "acknowledge, round " << round;

        // The limit lies between almost 4000 days before now and nearly a day after it, so it can
        // precede the whole series or run ahead of the clock. Only the count is compared
        // afterwards.
        const DATE from = now - random.bounded(4000) + random.bounded(96) / 96.0;
        record.ResetAlarmCount(from);
        StepReset(stepped, from);
        ASSERT_EQ(record.m_dwAlarmCount, stepped.m_dwAlarmCount) << "reset, round " << round;
    }
}

TEST_F(Alarms, CenturiesOfMissedAlarmsAreAcknowledgedAtOnce)
{
    // One alarm a day since the year 1000: close to 400,000 missed alarms, most of them
    // before 1899-12-30 (negative dates).
    CAlarmEvent record;
    // In a negative OLE date the day counts backwards but the time still counts forwards: -2.375
    // is 28 December 1899 at 09:00. Plain addition across day 0 would therefore go wrong.
    record.m_tmStart.m_dt = At(1000, 1, 1, 9);
    record.m_tmEnd.m_dt = At(1000, 1, 1, 10);
    record.m_bRepeatRateType = CAlarmEvent::repeatDaily;
    record.m_bAlarm = TRUE;
    record.m_dwAlarmMinutes = 0;
    record.m_tmExceptions.emplace_back(At(2024, 1, 1));
    const DATE now = At(2024, 1, 2, 12);
    SetClock(now);
    record.AcknowledgeAlarms();
    // Every day from the start to 2 January 2024 rang once, 1 January 2024 excepted.
    const uint32_t days = uint32_t(std::floor(now) - std::floor(At(1000, 1, 1))) + 1;
    EXPECT_EQ(record.m_dwAlarmCount, days);
    EXPECT_EQ(Text(record.GetNextAlarm(now, TRUE)), Text(At(2024, 1, 3, 9)));

    // Resetting stops at a negative alarm: a series from before 1899-12-30 starts over.
    record.ResetAlarmCount(now);
    EXPECT_EQ(record.m_dwAlarmCount, 0u);
    // 1 January 1900 is day 2, so the series has no negative alarms and the reset runs on to the
    // latest past one, 2 January 2024.
    record.m_tmStart.m_dt = At(1900, 1, 1, 9);
    record.m_tmEnd.m_dt = At(1900, 1, 1, 10);
    record.ResetAlarmCount(now);
    EXPECT_EQ(Text(record.GetNextAlarm(now, TRUE)), Text(At(2024, 1, 2, 9)));
}

class Texts : public testing::Test {
protected:
    LanguageHost host;
};

TEST_F(Texts, CategoriesStatusAndIdentity)
{
    EXPECT_EQ(CAlarmEvent::GetCategoryList().value(0), "Anniversary");
    CAlarmEvent record;
    record.SetCategoryText(QStringLiteral("Anniversary"));
    EXPECT_EQ(record.m_bCategoryId, 0);
    EXPECT_EQ(record.GetCategoryText(), "Anniversary");
    // The match is case-sensitive: a text that is not in the list is kept as typed under the
    // custom id.
    record.SetCategoryText(QStringLiteral("anniversary"));
    EXPECT_EQ(record.m_bCategoryId, CAlarmEvent::kCustomCategory);
    EXPECT_EQ(record.GetCategoryText(), "anniversary");
    // An id that is neither in the list nor the custom one gives an empty text, even though a
    // custom text was set before.
    record.m_bCategoryId = 200;
    EXPECT_EQ(record.GetCategoryText(), "");

    record.m_bStatus = 1;
    EXPECT_EQ(record.GetStatusText(), "Confirmed");

    record.m_EventID = MakeGuid("0a0b0c0d-0001-00e0-0f00-000102030405");
    // Each field is written in hex without leading zeros, and the last eight bytes one by one: 0f
    // 00 00 01 02 03 04 05 becomes f0012345. Bytes 01 11 and 11 01 would both give 111, so the
    // text cannot be turned back into the id.
    EXPECT_EQ(record.GetEventIdText(), "a0b0c0d-1-e0-f0012345");

    CAlarmEvent copy;
    const GUID own = copy.m_EventID;
    // Assignment copies the contents but leaves the target its own id, so two records in a store
    // do not end up sharing one.
    copy = record;
    EXPECT_EQ(copy.m_EventID, own);
    EXPECT_EQ(copy.m_bStatus, 1);
    EXPECT_FALSE(copy.m_EventID == record.m_EventID);
}

TEST_F(Texts, ClockTimesWeekLabelsAndTheDateText)
{
    ASSERT_TRUE(WriteRegInt(u"_12HOURS_TIME_FORMAT", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(CalendarDateText::FormatClockTime(At(2024, 1, 1, 0, 30), false), "12:30 AM");
    EXPECT_EQ(CalendarDateText::FormatClockTime(At(2024, 1, 1, 12, 5), false), "12:05 PM");
    // Back to 24 hours, which the date texts further down rely on for 09:00 and 10:15.
    ASSERT_TRUE(WriteRegInt(u"_12HOURS_TIME_FORMAT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(CalendarDateText::FormatClockTime(At(2024, 1, 1, 12, 5), true), "12:05:00");
    EXPECT_EQ(CalendarDateText::FormatWeekLabel(12), "Week 12");
    // Weekdays count from 0 for Sunday, months from 1 for January; the flag asks for the short
    // name.
    EXPECT_EQ(CalendarDateText::LocalWeekdayName(0, false), "Sunday");
    EXPECT_EQ(CalendarDateText::LocalMonthName(3, true), "Mar");
    EXPECT_TRUE(CalendarDateText::IsMonthFirst());

    CAlarmEvent record;
    record.m_tmStart.m_dt = At(2024, 3, 4, 9);
    record.m_tmEnd.m_dt = At(2024, 3, 5, 10, 15);
    record.m_strLocation = QStringLiteral("Hall");
    QString text;
    record.FormatDateText(text, At(2024, 3, 1));
    EXPECT_EQ(text, "Date: 4 March 2024 09:00 -- 5 March 2024 10:15\r\nLocation: Hall\r\nStatus: Tentative");
    // An all-day record drops the times but keeps the blank after each date. The empty location
    // and the task's status lose their lines altogether.
    record.m_bEventLastsAllDay = TRUE;
    record.m_bTask = TRUE;
    record.m_strLocation.clear();
    record.FormatDateText(text, At(2024, 3, 1));
    EXPECT_EQ(text, "Date: 4 March 2024  -- 5 March 2024 ");
}

class ScriptedSheet : public IItemEditHost {
public:
    // The working record is changed whether or not OK is reported, so a cancelled run shows if the
    // edits reach the caller's record.
    bool RunItemSheet(CAlarmEvent& working, const ItemSheetTexts& texts) override
    {
        shownTexts = texts;
        working.m_strTitle = QStringLiteral("edited");
        working.m_bRepeatRateType = CAlarmEvent::repeatMonthly;
        working.m_bRepeatEveryMonthType = CAlarmEvent::lastDay;
        return pressOk;
    }
    bool IsLayerShown(const GUID&) const override { return layerShown; }
    void ShowLayer(const GUID&) override { layerShown = true; }
    bool AskYesNo(const QString& question) override
    {
        asked = question;
        return true;
    }

    bool pressOk = true;
    bool layerShown = false;
    ItemSheetTexts shownTexts;
    QString asked;
};

TEST_F(Texts, EditItemWorksOnACopyAndAsksAboutAHiddenLayer)
{
    ScriptedSheet sheet;
    // The host is kept as a plain pointer to a local object, so it has to be taken back before the
    // test returns.
    CAlarmEvent::SetItemEditHost(&sheet);
    CAlarmEvent record;
    record.m_tmStart.m_dt = At(2024, 1, 30, 9);
    sheet.pressOk = false;
    EXPECT_FALSE(record.EditItem(TRUE));
    EXPECT_EQ(record.m_strTitle, "");
    EXPECT_EQ(sheet.shownTexts.caption, "New Event");
    EXPECT_EQ(sheet.shownTexts.itemPageTitle, "Event");
    EXPECT_EQ(sheet.shownTexts.recurrencePageTitle, "Recurrence");

    sheet.pressOk = true;
    const GUID id = record.m_EventID;
    EXPECT_TRUE(record.EditItem(TRUE));
    EXPECT_EQ(record.m_strTitle, "edited");
    // The sheet chose lastDay, but the record starts on 30 January, which is not the month's last
    // day, and sameDay is what comes back.
    EXPECT_EQ(record.m_bRepeatEveryMonthType, CAlarmEvent::sameDay);
    EXPECT_EQ(record.m_EventID, id);
    EXPECT_TRUE(sheet.asked.startsWith("Event / task you have just added belongs to the layer that is hidden now."));
    EXPECT_TRUE(sheet.layerShown);

    record.m_bTask = TRUE;
    sheet.asked.clear();
    // The yes given before has left the layer shown, and no question is asked this time. FALSE
    // turns the caption from New to Edit, and m_bTask picks the noun.
    EXPECT_TRUE(record.EditItem(FALSE));
    EXPECT_EQ(sheet.shownTexts.caption, "Edit Task");
    EXPECT_EQ(sheet.shownTexts.itemPageTitle, "Task");
    EXPECT_EQ(sheet.asked, "");
    CAlarmEvent::SetItemEditHost(nullptr);
}

} // namespace
