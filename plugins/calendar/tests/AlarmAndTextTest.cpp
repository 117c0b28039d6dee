// Alarms on the settable clock, and the record's texts through the host's language lines.
#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/IItemEditHost.h"
#include "plugins/calendar/tests/CalendarTestDates.h"
#include "plugins/calendar/tests/LanguageHost.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

void SetClock(DATE localTime)
{
    Clock::SetNow(COleDateTime(localTime).ToUnixTime() * 1000);
}

class Alarms : public testing::Test {
protected:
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
    EXPECT_EQ(Text(record.GetNextAlarm(now, TRUE)), Text(At(2024, 3, 4, 8, 45)));
    EXPECT_EQ(record.m_dwAlarmCount, 0u);
    DATE occurrence = 0;
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE, &occurrence)), Text(At(2024, 3, 4, 8, 45)));
    EXPECT_EQ(Text(occurrence), Text(At(2024, 3, 4, 9)));
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE)), Text(At(2024, 3, 5, 8, 45)));
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE)), Text(At(2024, 3, 6, 8, 45)));
    EXPECT_EQ(record.m_dwAlarmCount, 2u);

    record.m_dwAlarmCount = 0;
    SetClock(now);
    record.AcknowledgeAlarms();
    EXPECT_EQ(record.m_dwAlarmCount, 2u);

    // A snooze rings before the series' own alarm, and is used up when it is due.
    record.m_dtAlarmSnoozed = At(2024, 3, 6, 8, 30);
    EXPECT_EQ(Text(record.GetNextAlarm(now, FALSE)), Text(At(2024, 3, 6, 8, 30)));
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
    record.ResetAlarmCount(At(2024, 3, 4, 9, 30));
    later.ResetAlarmCount(At(2024, 3, 4, 9, 30));
    EXPECT_EQ(Text(later.GetNextAlarm(At(2024, 3, 4, 9, 30), TRUE)), Text(At(2024, 3, 4, 9)));
    EXPECT_EQ(Text(record.GetNextAlarm(At(2024, 3, 4, 9, 30), TRUE)), Text(At(2024, 3, 4, 8)));

    // A daily series: alarms 08:00 on the 4th and 5th, from the 5th 09:30 the 5th's is due again.
    record.m_bRepeatRateType = CAlarmEvent::repeatDaily;
    record.ResetAlarmCount(At(2024, 3, 5, 9, 30));
    EXPECT_EQ(record.m_dwAlarmCount, 1u);
    // Nothing before from: the count stays 0.
    record.ResetAlarmCount(At(2024, 3, 1));
    EXPECT_EQ(record.m_dwAlarmCount, 0u);
    // from = 0 is the clock's now.
    SetClock(At(2024, 3, 7, 9, 30));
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
    record.m_bAlarmType = 1;
    record.m_dwAlarmMinutes = 60;
    EXPECT_EQ(Text(record.GetNextAlarm(At(2024, 3, 1), TRUE)), Text(At(2024, 3, 5, 23)));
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
    record.SetEnd(At(2024, 3, 4, 11));
    EXPECT_EQ(record.m_dwAlarmCount, 2u);
    record.SetStartTime(At(2000, 1, 1, 9, 30));
    EXPECT_EQ(Text(record.m_tmStart.m_dt), Text(At(2024, 3, 4, 9, 30)));
    EXPECT_EQ(record.m_dwAlarmCount, 6u);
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
    record.SetCategoryText(QStringLiteral("anniversary"));
    EXPECT_EQ(record.m_bCategoryId, CAlarmEvent::kCustomCategory);
    EXPECT_EQ(record.GetCategoryText(), "anniversary");
    record.m_bCategoryId = 200;
    EXPECT_EQ(record.GetCategoryText(), "");

    record.m_bStatus = 1;
    EXPECT_EQ(record.GetStatusText(), "Confirmed");

    record.m_EventID = MakeGuid("0a0b0c0d-0001-00e0-0f00-000102030405");
    EXPECT_EQ(record.GetEventIdText(), "a0b0c0d-1-e0-f0012345");

    CAlarmEvent copy;
    const GUID own = copy.m_EventID;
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
    ASSERT_TRUE(WriteRegInt(u"_12HOURS_TIME_FORMAT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(CalendarDateText::FormatClockTime(At(2024, 1, 1, 12, 5), true), "12:05:00");
    EXPECT_EQ(CalendarDateText::FormatWeekLabel(12), "Week 12");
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
    record.m_bEventLastsAllDay = TRUE;
    record.m_bTask = TRUE;
    record.m_strLocation.clear();
    record.FormatDateText(text, At(2024, 3, 1));
    EXPECT_EQ(text, "Date: 4 March 2024  -- 5 March 2024 ");
}

class ScriptedSheet : public IItemEditHost {
public:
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
    EXPECT_EQ(record.m_bRepeatEveryMonthType, CAlarmEvent::sameDay);
    EXPECT_EQ(record.m_EventID, id);
    EXPECT_TRUE(sheet.asked.startsWith("Event / task you have just added belongs to the layer that is hidden now."));
    EXPECT_TRUE(sheet.layerShown);

    record.m_bTask = TRUE;
    sheet.asked.clear();
    EXPECT_TRUE(record.EditItem(FALSE));
    EXPECT_EQ(sheet.shownTexts.caption, "Edit Task");
    EXPECT_EQ(sheet.shownTexts.itemPageTitle, "Task");
    EXPECT_EQ(sheet.asked, "");
    CAlarmEvent::SetItemEditHost(nullptr);
}

} // namespace
