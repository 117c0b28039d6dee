// The month, the multi-week view and the small month calendar: rows, pale days, presses on
// days and arrows, the wheel, the month and year menus and the drop-down.
#include "plugins/calendar/views/tests/RealViewSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

using namespace ViewTest;


class MonthView : public RealViewCase {};

TEST_F(MonthView, RowsFollowTheMonth)
{
    struct Case {
        DATE date;
        int rows;
    } cases[] = {{At(2021, 2, 10), 4}, {At(2019, 12, 5), 6}, {At(2024, 3, 4), 5}};
    for (const Case& c : cases) {
        month->SetDate(c.date);
        EXPECT_EQ(month->Rows(), c.rows) << Text(c.date);
    }
}

TEST_F(MonthView, PalePressesSwitchMonthsAndTheWheelSteps)
{
    month->SetDate(At(2024, 2, 10));
    Render(month);
    m_parent->notes.clear();
    // 2 March is a pale day at the end of February's grid.
    const QPoint march = CellOf(month, month->GridRect(), At(2024, 3, 2));
    ASSERT_NE(march, QPoint(-1, -1));
    UserClick(month, march);
    EXPECT_EQ(Ymd(month->SelectedDate()), "2024-03-02");
    EXPECT_EQ(m_parent->Count(CALN_DATE_CHANGED), 1);
    // Wheel towards the user: the next month; away: back.
    Wheel(month, -120);
    EXPECT_EQ(Ymd(month->SelectedDate()), "2024-04-02");
    Wheel(month, 120);
    Wheel(month, 120);
    EXPECT_EQ(Ymd(month->SelectedDate()), "2024-02-02");
    // The names two months away step twice and notify twice.
    Render(month);
    m_parent->notes.clear();
    UserClick(month, month->Header().PartRect(CNavigationHeader::twoBefore).center());
    EXPECT_EQ(Ymd(month->SelectedDate()), "2023-12-02");
    EXPECT_EQ(m_parent->Count(CALN_DATE_CHANGED), 2);
    Move(month, month->Header().PartRect(CNavigationHeader::nextName).center());
    EXPECT_EQ(month->HotElement(), -105);
    // A double click on a day creates an item there at the current time of day, snapped.
    ConfirmingSheet sheet;
    DoubleClickAt(month, CellOf(month, month->GridRect(), At(2023, 12, 13)));
    ASSERT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 1);
    EXPECT_EQ(std::floor(CAlarmEventHolder::Instance().GetEvent(0)->m_tmStart.m_dt), At(2023, 12, 13));
}

TEST_F(MonthView, LowCellsShowDots)
{
    for (int k = 0; k < 3; ++k)
        AddItem(m_layer, QStringLiteral("item %1").arg(k), At(2024, 3, 12, 9 + k), At(2024, 3, 12, 10 + k));
    for (const int height : {900, 160}) {
        month->resize(700, height);
        month->Refresh();
        Render(month);
        const QPoint cell = CellOf(month, month->GridRect(), At(2024, 3, 12));
        // The widest item box in the cell.
        int widest = 0;
        for (int y = cell.y() - 60; y < cell.y() + 60; ++y)
            for (int x = cell.x() - 60; x < cell.x() + 60; ++x)
                if (const CCalendarWnd::Hit hit = month->EventFromPoint(QPoint(x, y)); hit.item)
                    widest = std::max(widest, hit.box.width());
        if (height == 900)
            EXPECT_GT(widest, 20);
        else
            EXPECT_LE(widest, 11);
        SaveScreenshot(month, height == 900 ? QStringLiteral("month-busy") : QStringLiteral("month-dots"));
    }
}

class MultiWeekView : public RealViewCase {};

TEST_F(MultiWeekView, ShowsFourWeeksFromTheMonday)
{
    multiWeek->SetDate(At(2024, 3, 6));
    EXPECT_EQ(Ymd(multiWeek->FirstShownDay()), "2024-03-04");
    SYSTEMTIME selected;
    EXPECT_EQ(Ymd(*multiWeek->GetDate(&selected)), "2024-03-06");
    Render(multiWeek);
    EXPECT_EQ(std::floor(multiWeek->DateTimeFromPoint(CellOf(multiWeek, multiWeek->GridRect(), At(2024, 3, 31)))), At(2024, 3, 31));
    // The main month: the first shown day's, unless it is among its month's last three days.
    struct Case {
        int firstWeekDay;
        DATE date;
        int main;
    } cases[] = {{2, At(2024, 1, 30), 2}, {0, At(2024, 1, 28), 1}};
    for (const Case& c : cases) {
        DisplaySettings().nFirstWeekDay = c.firstWeekDay;
        multiWeek->SetDate(c.date);
        EXPECT_EQ(Ymd(multiWeek->FirstShownDay()), Ymd(CalendarArithmetic::FromDate(c.date)));
        EXPECT_EQ(multiWeek->MainMonth(), c.main);
    }
}

TEST_F(MultiWeekView, WeekStepsMoveTheSelectionOnlyFromTheEdgeWeek)
{
    struct Case {
        DATE selected;
        int element;
        const char* first;
        const char* selection;
    } cases[] = {
        {At(2024, 3, 6), CMultiWeekViewCtrl::hotWeekDown, "2024-03-11", "2024-03-13"},
        {At(2024, 3, 6), CMultiWeekViewCtrl::hotWeekUp, "2024-02-26", "2024-03-06"},
        {At(2024, 3, 13), CMultiWeekViewCtrl::hotFourDown, "2024-04-08", "2024-04-10"},
        {At(2024, 3, 13), CMultiWeekViewCtrl::hotFourUp, "2024-02-12", "2024-02-14"},
    };
    for (const Case& c : cases) {
        multiWeek->SetDate(c.selected);
        Render(multiWeek);
        if (c.selected == At(2024, 3, 13)) {
            // The selection in the second week stays on a one-week step.
            multiWeek->SetDate(At(2024, 3, 6));
            UserClick(multiWeek, CellOf(multiWeek, multiWeek->GridRect(), At(2024, 3, 13)));
            SYSTEMTIME s;
            EXPECT_EQ(Ymd(*multiWeek->GetDate(&s)), "2024-03-13");
            UserClick(multiWeek, multiWeek->ElementRect(CMultiWeekViewCtrl::hotWeekDown).center());
            EXPECT_EQ(Ymd(*multiWeek->GetDate(&s)), "2024-03-13");
            multiWeek->SetDate(c.selected);
        }
        UserClick(multiWeek, multiWeek->ElementRect(c.element).center());
        SYSTEMTIME selected;
        EXPECT_EQ(Ymd(multiWeek->FirstShownDay()), c.first) << c.element;
        EXPECT_EQ(Ymd(*multiWeek->GetDate(&selected)), c.selection) << c.element;
    }
    // The wheel towards the user is one week forward.
    multiWeek->SetDate(At(2024, 3, 6));
    Wheel(multiWeek, -120);
    EXPECT_EQ(Ymd(multiWeek->FirstShownDay()), "2024-03-11");
    SaveScreenshot(multiWeek, QStringLiteral("multiweek-selection"));
}

class MiniMonth : public RealViewCase {};

TEST_F(MiniMonth, SixRowsAndPressReleaseOnOneDay)
{
    mini->SetDate(At(2024, 3, 15));
    Render(mini);
    const QRect grid = mini->GridRect();
    EXPECT_EQ(Text(mini->DateTimeFromPoint(grid.topLeft() + QPoint(2, 2))), "2024-02-26 00:00");
    EXPECT_EQ(Text(mini->DateTimeFromPoint(grid.bottomRight() - QPoint(2, 2))), "2024-04-07 00:00");
    EXPECT_EQ(mini->DateTimeFromPoint(QPoint(2, 2)), 0);
    // Pressed on 31 March, let go on 1 April: nothing.
    const QPoint last = CellOf(mini, grid, At(2024, 3, 31));
    const QPoint first = CellOf(mini, grid, At(2024, 4, 1));
    Move(mini, last);
    Press(mini, last);
    Move(mini, first, Qt::LeftButton);
    Release(mini, first);
    EXPECT_EQ(Ymd(mini->SelectedDate()), "2024-03-15");
    // Pressed and let go on a pale April day: April shows.
    UserClick(mini, CellOf(mini, grid, At(2024, 4, 3)));
    EXPECT_EQ(Ymd(mini->SelectedDate()), "2024-04-03");
    UserClick(mini, mini->PrevArrow().center());
    EXPECT_EQ(Ymd(mini->SelectedDate()), "2024-03-03");
    // A pale February day before the month.
    UserClick(mini, CellOf(mini, mini->GridRect(), At(2024, 2, 27)));
    EXPECT_EQ(Ymd(mini->SelectedDate()), "2024-02-27");
    SaveScreenshot(mini, QStringLiteral("minimonth"));
}

TEST_F(MiniMonth, MonthAndYearMenus)
{
    SYSTEMTIME early;
    early.wYear = 2;
    early.wMonth = 6;
    early.wDay = 1;
    mini->SetDate(early);
    QMenu years;
    mini->FillYearMenu(years);
    ASSERT_FALSE(years.actions().isEmpty());
    EXPECT_EQ(years.actions().front()->text(), QStringLiteral("1"));
    EXPECT_EQ(years.actions().back()->text(), QStringLiteral("5"));

    // The user opens the year menu and picks the last entry.
    mini->SetDate(At(2024, 3, 15));
    Render(mini);
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().at(3)->isChecked());
        menu->setActiveAction(menu->actions().back());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, {});
        QCoreApplication::sendEvent(menu, &enter);
    });
    UserClick(mini, mini->YearRect().center());
    EXPECT_EQ(Ymd(mini->SelectedDate()), "2027-03-15");
    // The month menu, closed without a choice, changes nothing.
    QTimer::singleShot(0, [] {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    UserClick(mini, mini->MonthRect().center());
    EXPECT_EQ(Ymd(mini->SelectedDate()), "2027-03-15");
}

TEST_F(MiniMonth, DropDownClosesOnAClickOutside)
{
    QPointer<CCalendarCtrl> dropDown = new CCalendarCtrl(9, m_parent.get());
    dropDown->SetDropDown(true);
    dropDown->SetDate(At(2024, 3, 15));
    dropDown->setGeometry(100, 100, 220, 180);
    dropDown->show();
    Press(dropDown, QPoint(-20, -20));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dropDown.isNull());
}
