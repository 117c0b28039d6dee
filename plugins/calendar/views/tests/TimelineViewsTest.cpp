// The day and the week view: the hour range, the scroll bar, the neighbour days, the week's
// columns, presses, double clicks and drags on the timeline.
#include "plugins/calendar/views/tests/RealViewSupport.h"

#include "plugins/calendar/views/CalendarKeyState.h"
#include "plugins/calendar/views/LightRamp.h"

#include <QScrollBar>

#include <set>

using namespace ViewTest;

namespace {
// The y of a time of day on a timeline as it is scrolled now.
int YOf(const CTimelineWnd* view, int hour, int minute)
{
    return view->GridRect().y() + (hour - view->FirstHour()) * view->m_nHourHeight + minute * view->m_nHourHeight / 60
           - view->ScrollPos();
}

struct HeldKeys {
    std::set<CalendarKey> down;
    HeldKeys() { SetCalendarKeyStateSource([this](CalendarKey key) { return down.count(key) > 0; }); }
    ~HeldKeys() { SetCalendarKeyStateSource(nullptr); }
};
} // namespace

class DayView : public RealViewCase {};

TEST_F(DayView, HourRangeFollowsItemsAndTheWindowsHeight)
{
    AddItem(m_layer, QStringLiteral("early"), At(2024, 3, 4, 6, 30), At(2024, 3, 4, 7));
    day->Refresh();
    EXPECT_EQ(day->FirstHour(), 6);
    EXPECT_EQ(day->LastHour(), 18);
    AddItem(m_layer, QStringLiteral("late"), At(2024, 3, 4, 22), At(2024, 3, 5));
    day->Refresh();
    EXPECT_EQ(day->LastHour(), 23);

    // Tall: every hour fits, the rows share the grid and there is no scroll bar.
    day->resize(700, 2400);
    Render(day);
    EXPECT_EQ(day->ScrollBarWidth(), 0);
    EXPECT_FALSE(day->ScrollBar()->isVisibleTo(day));
    EXPECT_EQ(day->m_nHourHeight, day->GridRect().height() / 18);
    // Low: rows keep two label lines plus 12 pixels and the bar appears.
    day->resize(700, 300);
    Render(day);
    EXPECT_GT(day->ScrollBarWidth(), 0);
    EXPECT_TRUE(day->ScrollBar()->isVisibleTo(day));
    EXPECT_EQ(day->ScrollBar()->objectName(), QStringLiteral("101"));
    EXPECT_GT(day->m_nHourHeight * 18, day->GridRect().height());
    // The wheel towards the user scrolls down by half a row, away from him back up.
    Wheel(day, -120);
    EXPECT_EQ(day->ScrollPos(), day->m_nHourHeight / 2);
    Wheel(day, 120);
    Wheel(day, 120);
    EXPECT_EQ(day->ScrollPos(), 0);
    // A press in the grid reads the time under it, scrolled or not.
    day->ScrollTo(day->m_nHourHeight * 4);
    EXPECT_EQ(Text(day->DateTimeFromPoint(QPoint(day->GridRect().x() + 40, YOf(day, 12, 30)))), "2024-03-04 12:30");
}

TEST_F(DayView, BadHourSettingsAndTinyWindowsStayDefined)
{
    struct Case {
        int start, end;
        QSize size;
    } cases[] = {{9, 8, {700, 800}}, {20, 5, {700, 800}}, {0, 23, {40, 20}}, {8, 18, {700, 3}}, {8, 18, {0, 0}}};
    for (const Case& c : cases) {
        DisplaySettings().nStartHour = c.start;
        DisplaySettings().nEndHour = c.end;
        for (CTimelineWnd* view : std::initializer_list<CTimelineWnd*>{day, week}) {
            view->resize(c.size);
            view->Refresh();
            Render(view);
            EXPECT_GE(view->HourCount(), 1) << c.start << "-" << c.end;
            EXPECT_GE(view->m_nHourHeight, 1);
            EXPECT_GE(view->GridRect().height(), 0);
            // A grid lower than 5 pixels scrolls nothing into sight.
            CAlarmEvent* item = AddItem(m_layer, QStringLiteral("x"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
            if (view->GridRect().height() < 5) {
                EXPECT_FALSE(view->ShowEvent(item));
            }
            CAlarmEventHolder::Instance().DeleteEvent(item);
        }
    }
    // Hundreds of items on one day.
    ResetSettings();
    for (int k = 0; k < 300; ++k)
        AddItem(m_layer, QStringLiteral("i%1").arg(k), At(2024, 3, 4, 8 + k % 10), At(2024, 3, 4, 9 + k % 10));
    day->resize(700, 500);
    day->Refresh();
    SaveScreenshot(day, QStringLiteral("day-busy"));
    week->Refresh();
    Render(week);
    EXPECT_EQ(day->ShownEvents().size(), 300u);
}

TEST_F(DayView, NeighbourNamesStepOneAndTwoDays)
{
    DisplaySettings().bWorkingDaysOnly = TRUE;
    struct Case {
        CNavigationHeader::Part part;
        const char* to;
    } cases[] = {{CNavigationHeader::twoAfter, "2024-03-10"}, {CNavigationHeader::nextName, "2024-03-09"},
                 {CNavigationHeader::prevName, "2024-03-07"}, {CNavigationHeader::twoBefore, "2024-03-06"},
                 {CNavigationHeader::prevArrow, "2024-03-07"}, {CNavigationHeader::nextArrow, "2024-03-09"}};
    for (const Case& c : cases) {
        day->SetDate(At(2024, 3, 8)); // a Friday
        Render(day);
        m_parent->notes.clear();
        UserClick(day, day->Header().PartRect(c.part).center());
        EXPECT_EQ(Ymd(day->SelectedDate()), c.to) << int(c.part);
        EXPECT_EQ(m_parent->Count(CALN_DATE_CHANGED), 1);
    }
    // Sunday is shown even with working days only.
    day->SetDate(At(2024, 3, 10));
    EXPECT_TRUE(day->DateText().startsWith(QStringLiteral("Sunday")));
    // Over a name the hand and the hot element; the title itself does nothing.
    Move(day, day->Header().PartRect(CNavigationHeader::nextName).center());
    EXPECT_EQ(day->HotElement(), -104);
    EXPECT_EQ(day->cursor().shape(), Qt::PointingHandCursor);
    Move(day, QPoint(-5, -5));
    EXPECT_EQ(day->HotElement(), CAL_HOT_NONE);
    m_parent->notes.clear();
    UserClick(day, day->Header().Title().center());
    EXPECT_EQ(m_parent->Count(CALN_DATE_CHANGED), 0);
}

TEST_F(DayView, DoubleClickCreatesAtTheSnappedTimeAndDragsSnapUnlessShift)
{
    ConfirmingSheet sheet;
    day->resize(700, 2400);
    day->Refresh();
    Render(day);
    DoubleClickAt(day, QPoint(day->GridRect().center().x(), YOf(day, 14, 10) + 1));
    ASSERT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 1);
    CAlarmEvent* item = CAlarmEventHolder::Instance().GetEvent(0);
    EXPECT_EQ(Text(item->m_tmStart), "2024-03-04 14:00");
    // A double click on a navigation element creates nothing.
    DoubleClickAt(day, day->Header().PartRect(CNavigationHeader::nextName).center());
    EXPECT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 1);

    struct Case {
        bool shift;
        bool escape;
        const char* start;
    } cases[] = {{false, false, "2024-03-04 15:30"}, {true, false, "2024-03-04 15:20"}, {false, true, "2024-03-04 14:00"}};
    for (const Case& c : cases) {
        item->SetStart(At(2024, 3, 4, 14));
        item->SetEnd(At(2024, 3, 4, 15));
        day->Refresh();
        Render(day);
        HeldKeys keys;
        const QPoint from(day->GridRect().center().x(), YOf(day, 14, 20));
        const QPoint to(from.x(), YOf(day, 15, 40) + 1);
        Move(day, from);
        Press(day, from);
        if (c.shift)
            keys.down.insert(CalendarKey::Shift);
        Move(day, to, Qt::LeftButton);
        if (c.escape)
            keys.down.insert(CalendarKey::Escape);
        if (!c.shift && !c.escape)
            SaveScreenshot(day, QStringLiteral("day-drag"));
        Release(day, to);
        EXPECT_EQ(Text(item->m_tmStart), c.start) << c.shift << c.escape;
    }
    day->SelectEvent(item);
    SaveScreenshot(day, QStringLiteral("day-selection"));
}

class WeekView : public RealViewCase {};

TEST_F(WeekView, ShowsTheWeekFromTheFirstWeekday)
{
    week->SetDate(At(2024, 3, 3));
    Render(week);
    const std::vector<SYSTEMTIME> days = week->ShownDays();
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(Ymd(days.front()), "2024-02-26");
    EXPECT_EQ(Ymd(days.back()), "2024-03-03");
    EXPECT_EQ(week->HeaderText(), QStringLiteral("Week 9: Feb 26 - Mar 3"));
    DisplaySettings().bWorkingDaysOnly = TRUE;
    week->Refresh();
    Render(week);
    EXPECT_EQ(week->ShownDays().size(), 5u);
    EXPECT_EQ(week->HeaderText(), QStringLiteral("Week 9: Feb 26 - Mar 3"));
    SaveScreenshot(week, QStringLiteral("week-empty"));
}

TEST_F(WeekView, PressOnTheTimelineSelectsTheDayAndArrowsStepWeeks)
{
    week->resize(900, 2400);
    week->SetDate(At(2024, 3, 4));
    Render(week);
    m_parent->notes.clear();
    // Wednesday is the third column.
    const QPoint wednesday(week->ColumnLeft(2) + 10, YOf(week, 14, 40) + 1);
    UserClick(week, wednesday);
    EXPECT_EQ(Ymd(week->SelectedDate()), "2024-03-06");
    EXPECT_EQ(week->SelectedDate().wHour, 14);
    EXPECT_EQ(week->SelectedDate().wMinute, 40);
    EXPECT_EQ(m_parent->Count(CALN_DATE_CHANGED), 1);
    // The all-day strip reads midnight of its day.
    EXPECT_EQ(Text(week->DateTimeFromPoint(QPoint(week->ColumnLeft(4) + 5, week->GridRect().y() - 3))), "2024-03-08 00:00");
    m_parent->notes.clear();
    UserClick(week, week->NextArrow().center());
    EXPECT_EQ(Ymd(week->SelectedDate()), "2024-03-13");
    UserClick(week, week->PrevArrow().center());
    UserClick(week, week->PrevArrow().center());
    EXPECT_EQ(Ymd(week->SelectedDate()), "2024-02-28");
    EXPECT_EQ(m_parent->Count(CALN_DATE_CHANGED), 3);
    // Double clicks create at the snapped time on the clicked day.
    ConfirmingSheet sheet;
    week->SetDate(At(2024, 3, 4));
    Render(week);
    DoubleClickAt(week, QPoint(week->ColumnLeft(1) + 10, YOf(week, 9, 50) + 1));
    ASSERT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 1);
    EXPECT_EQ(Text(CAlarmEventHolder::Instance().GetEvent(0)->m_tmStart), "2024-03-05 10:00");
    week->SelectEvent(CAlarmEventHolder::Instance().GetEvent(0));
    SaveScreenshot(week, QStringLiteral("week-selection"));
}

TEST(LightRamp, RisesLevelsAndFallsAcrossTheMiddle)
{
    struct Case {
        int x;
        int delta;
    } cases[] = {{0, 0}, {19, 0}, {20, 0}, {30, 16}, {40, 33}, {59, 33}, {70, 16}, {80, 0}, {99, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LightRampDelta(c.x, 100), c.delta) << c.x;
    EXPECT_EQ(LightRampDelta(5, 0), 0);
}
