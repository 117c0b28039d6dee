// The date and time pickers: their texts, what reaches the owner, the pop-ups and where they
// open, and the time grid's steps, sizes and 12-hour labels.
#include "plugins/calendar/views/tests/RealViewSupport.h"

#include "plugins/calendar/views/CDateTimePicker.h"
#include "plugins/calendar/views/CTimePickCtrl.h"

#include "foundation/RegistryAccess.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

using namespace ViewTest;

namespace {
// The owner's window: counts the edit changes of control 7.
struct Owner {
    // A running total that is never reset; tests compare it with the sum so far.
    int changes = 0;
    // WM_COMMAND carries the control id in the low word of WPARAM and the notification code in the
    // high word. The handler captures this, so an Owner must stay where it was built and not be
    // copied.
    WindowHandle window{[this](UINT message, WPARAM w, LPARAM) -> LRESULT {
        if (message == WM_COMMAND && (w & 0xFFFF) == 7 && (w >> 16) == CBN_EDITCHANGE_CODE)
            ++changes;
        return 0;
    }};
    int Changes()
    {
        // Pending events run first, so that a notification still in the queue is counted.
        QCoreApplication::processEvents();
        return changes;
    }
};

// Sends one key press per character, with key code 0 and the character as its text. The edit
// therefore sees each partial text on the way, not just the finished one.
void Type(QWidget* edit, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, {}, QString(c));
        QCoreApplication::sendEvent(edit, &press);
    }
}

// Runs check on the pop-up once the picker's loop is running, then closes it.
template <class Check>
void WithPopup(CDateTimePicker& picker, Check check)
{
    // Queued before showPopup because that call returns after the pop-up has closed. The captured
    // references stay good, as the lambda runs while this function is still waiting. Popup() is
    // asked again after check, which may have closed the window by picking something.
    QTimer::singleShot(0, [&] {
        QWidget* popup = picker.Popup();
        ASSERT_NE(popup, nullptr);
        check(popup);
        if (picker.Popup())
            picker.Popup()->close();
    });
    picker.showPopup();
    EXPECT_EQ(picker.Popup(), nullptr);
}
} // namespace

class Pickers : public ViewCase {};

// Covers both modes of the picker. Setting an equal value sends nothing, and text that is no date
// or time leaves the last good value in place.
TEST_F(Pickers, TextsReachTheOwnerOnce)
{
    Owner owner;
    CDateTimePicker picker(m_parent.get());
    picker.SetNotifyTarget(owner.window.Handle(), 7);
    picker.SetValue(COleDateTime(2024, 3, 4, 9, 15, 0));
    EXPECT_EQ(picker.currentText(), QStringLiteral("03/04/24"));
    EXPECT_EQ(owner.Changes(), 1);
    picker.SetValue(COleDateTime(2024, 3, 4, 9, 15, 0));
    EXPECT_EQ(owner.Changes(), 1);
    // The span is in days: 4 March becomes 5 March.
    picker.AddSpan(1);
    EXPECT_EQ(picker.currentText(), QStringLiteral("03/05/24"));
    EXPECT_EQ(owner.Changes(), 2);

    // Typed text: a valid date is taken; nonsense is reported but the value stays valid.
    picker.lineEdit()->selectAll();
    // The selected text is replaced by the first key. The date has no time of day, so 09:15 is
    // kept from the old value.
    Type(picker.lineEdit(), QStringLiteral("12/24/25"));
    EXPECT_EQ(Text(picker.Value()), "2025-12-24 09:15");
    // Typing the date may have notified several times, so the count is taken afresh and the single
    // x must add exactly one.
    const int before = owner.Changes();
    Type(picker.lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(owner.Changes(), before + 1);
    EXPECT_EQ(Text(picker.Value()), "2025-12-24 09:15");
    EXPECT_EQ(picker.Value().GetStatus(), COleDateTime::valid);
    // A day that does not exist is no date either.
    picker.lineEdit()->clear();
    Type(picker.lineEdit(), QStringLiteral("02/30/24"));
    EXPECT_EQ(Text(picker.Value()), "2025-12-24 09:15");

    CDateTimePicker time(m_parent.get());
    time.SetTimeMode(true);
    // The 33 seconds are dropped: the text shows hours and minutes, and the value reads back with
    // second 0.
    time.SetValue(COleDateTime(2024, 3, 4, 14, 7, 33));
    EXPECT_EQ(time.currentText(), QStringLiteral("14:07"));
    EXPECT_EQ(time.Value().GetSecond(), 0);
    time.lineEdit()->clear();
    // The prefixes of 25:00 pass through the edit as well, and the hour must still be 14 at the
    // end.
    Type(time.lineEdit(), QStringLiteral("25:00"));
    EXPECT_EQ(time.GetHour(), 14);
    time.lineEdit()->clear();
    // An hour of one digit is accepted.
    Type(time.lineEdit(), QStringLiteral("7:45"));
    EXPECT_EQ(time.GetHour(), 7);
    EXPECT_EQ(time.GetMinute(), 45);
}

TEST_F(Pickers, TimePopupOpensFineOrCoarseAndSwitches)
{
    CDateTimePicker picker(m_parent.get());
    picker.SetTimeMode(true);
    struct Case {
        int minute;
        bool fine;
    } cases[] = {{7, true}, {5, false}};
    // The minute decides how the grid opens: 7 is no multiple of five and needs the fine grid,
    // while 5 has a cell in the coarse one.
    for (const Case& c : cases) {
        picker.SetValue(COleDateTime(2024, 3, 4, 14, c.minute, 0));
        WithPopup(picker, [&](QWidget* popup) {
            auto* grid = dynamic_cast<CTimePickCtrl*>(popup);
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->IsFine(), c.fine) << c.minute;
            SaveScreenshot(grid, c.fine ? QStringLiteral("popup-time-fine") : QStringLiteral("popup-time-coarse"));
        });
    }
    // MORE shows sixty minute cells in a taller window; LESS goes back to twelve.
    CTimePickCtrl grid(nullptr, false);
    grid.SetTime(14, 5);
    const int coarseHeight = grid.height();
    // Minute cells are numbered by minute, not by position. The coarse grid steps by five, so
    // minute 7 has an empty rectangle while minute 35, clicked further down, has a real one.
    EXPECT_TRUE(grid.CellOf(CTimePickCtrl::kMinute + 7).isEmpty());
    EXPECT_EQ(grid.SwitchText(), QStringLiteral("MORE"));
    UserClick(&grid, grid.SwitchButton().center());
    EXPECT_TRUE(grid.IsFine());
    EXPECT_EQ(grid.SwitchText(), QStringLiteral("LESS"));
    EXPECT_GT(grid.height(), coarseHeight);
    EXPECT_FALSE(grid.CellOf(CTimePickCtrl::kMinute + 59).isEmpty());
    UserClick(&grid, grid.SwitchButton().center());
    EXPECT_FALSE(grid.IsFine());
    EXPECT_EQ(grid.height(), coarseHeight);
    // Clicks on an hour and a minute pick them.
    UserClick(&grid, grid.CellOf(9).center());
    // The grid is coarse again here, and 35 is one of its twelve steps.
    UserClick(&grid, grid.CellOf(CTimePickCtrl::kMinute + 35).center());
    int hour = 0;
    int minute = 0;
    grid.GetTime(hour, minute);
    EXPECT_EQ(hour, 9);
    EXPECT_EQ(minute, 35);
    // Out of range values are limited.
    grid.SetTime(30, 75);
    grid.GetTime(hour, minute);
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(minute, 59);

    // Picking in the pop-up sets the picker's text.
    picker.SetValue(COleDateTime(2024, 3, 4, 14, 5, 0));
    // Clicking hour 16 leaves minute 5 alone, so 14:05 becomes 16:05. Events are run inside the
    // check so that the pick arrives before WithPopup closes the window.
    WithPopup(picker, [&](QWidget* popup) {
        auto* timeGrid = dynamic_cast<CTimePickCtrl*>(popup);
        UserClick(timeGrid, timeGrid->CellOf(16).center());
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(picker.currentText(), QStringLiteral("16:05"));
}

TEST_F(Pickers, DatePopupPicksADayAndOpensAboveNearTheBottom)
{
    CDateTimePicker picker(m_parent.get());
    picker.SetValue(COleDateTime(2024, 3, 4, 9, 0, 0));
    WithPopup(picker, [&](QWidget* popup) {
        auto* calendar = dynamic_cast<CCalendarCtrl*>(popup);
        ASSERT_NE(calendar, nullptr);
        EXPECT_TRUE(calendar->IsDropDown());
        EXPECT_EQ(calendar->size(), QSize(180, 180));
        // Painted once before the grid's rectangle and cells are asked for.
        Render(calendar);
        EXPECT_EQ(Ymd(calendar->SelectedDate()), "2024-03-04");
        UserClick(calendar, CellOf(calendar, calendar->GridRect(), At(2024, 3, 13)));
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(picker.currentText(), QStringLiteral("03/13/24"));
    // The picked day replaces the date and keeps the 9:00 of the old value.
    EXPECT_EQ(Text(picker.Value()), "2024-03-13 09:00");

    const QRect screen(0, 0, 1024, 768);
    // The pop-up lines up with the combo's right edge: 300 + 120 - 180 = 240. It opens below at
    // 100 + 24 = 124. At y 700 it would end at 904, past 768, so it opens above at 700 - 180 =
    // 520. With x 20 the left edge would be -40 and is limited to 0.
    struct Case {
        QRect combo;
        QPoint at;
    } cases[] = {{{300, 100, 120, 24}, {240, 124}}, {{300, 700, 120, 24}, {240, 520}}, {{20, 100, 120, 24}, {0, 124}}};
    for (const Case& c : cases)
        EXPECT_EQ(CDateTimePicker::PopupGeometry({180, 180}, c.combo, screen).topLeft(), c.at) << c.combo.y();
}

TEST_F(Pickers, TwelveHourLabels)
{
    // The setting lives in the registry, so it is written before the grid and picker are built and
    // set back to 0 at the end for later tests.
    WriteRegInt(u"_12HOURS_TIME_FORMAT", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CTimePickCtrl grid(nullptr, false);
    // Midnight and noon both read 12, and 13 reads 1, so labels alone do not tell the halves of
    // the day apart.
    EXPECT_EQ(grid.HourLabel(0), QStringLiteral("12"));
    EXPECT_EQ(grid.HourLabel(13), QStringLiteral("1"));
    EXPECT_EQ(grid.HourLabel(12), QStringLiteral("12"));
    EXPECT_FALSE(grid.CellOf(CTimePickCtrl::kAmPm).isEmpty());
    // The AM and PM labels select nothing.
    grid.SetTime(9, 0);
    // The second label is clicked with hour 9 set; the hour must not jump to 21.
    UserClick(&grid, grid.CellOf(CTimePickCtrl::kAmPm + 1).center());
    int hour = 0;
    int minute = 0;
    grid.GetTime(hour, minute);
    EXPECT_EQ(hour, 9);
    SaveScreenshot(&grid, QStringLiteral("popup-time-12hour"));

    CDateTimePicker picker(m_parent.get());
    picker.SetTimeMode(true);
    // Half past midnight is shown as 12:30 AM, and typing 01:15 PM gives hour 13.
    picker.SetValue(COleDateTime(2024, 3, 4, 0, 30, 0));
    EXPECT_EQ(picker.currentText(), QStringLiteral("12:30 AM"));
    picker.lineEdit()->clear();
    Type(picker.lineEdit(), QStringLiteral("01:15 PM"));
    EXPECT_EQ(picker.GetHour(), 13);
    WriteRegInt(u"_12HOURS_TIME_FORMAT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
