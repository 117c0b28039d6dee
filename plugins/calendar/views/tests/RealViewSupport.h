/*
 * Drives the calendar views as a user would and reads back what they show. The mouse and wheel
 * helpers build Qt events in widget coordinates and deliver them with sendEvent, so a check can
 * follow directly without an event loop. CellOf turns a date into a point to click by asking the
 * view which date lies under each pixel. RealViewCase builds the windows under one parent that
 * records notifications, and ConfirmingSheet answers the item sheet when a double click creates an
 * item.
 */
#pragma once
// What the tests of the real views share: the five calendar windows in one parent, user
// clicks, moves and wheel turns, and screenshots in the build folder.
#include "plugins/calendar/views/tests/ViewTestSupport.h"

#include "plugins/calendar/views/CCalendarCtrl.h"
#include "plugins/calendar/views/CDayViewCtrl.h"
#include "plugins/calendar/views/CMonthViewCtrl.h"
#include "plugins/calendar/views/CMultiWeekViewCtrl.h"
#include "plugins/calendar/views/CWeekViewCtrl.h"

#include "plugins/calendar/IItemEditHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace ViewTest {

inline void Press(QWidget* view, QPoint point, Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent press(QEvent::MouseButtonPress, point, view->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(view, &press);
}

// Qt gives the buttons still held after the event, so the left button is named as the cause but no
// longer as held.
inline void Release(QWidget* view, QPoint point)
{
    QMouseEvent release(QEvent::MouseButtonRelease, point, view->mapToGlobal(point), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(view, &release);
}

// Pass Qt::LeftButton as buttons to move during a drag; the default is a plain hover.
inline void Move(QWidget* view, QPoint point, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, point, view->mapToGlobal(point), Qt::NoButton, buttons, {});
    QCoreApplication::sendEvent(view, &move);
}

// A user's click: the mouse comes to the point, then presses and lets go.
inline void UserClick(QWidget* view, QPoint point)
{
    Move(view, point);
    Press(view, point);
    Release(view, point);
}

// Sends the double click event alone, without the presses and releases around a real one.
inline void DoubleClickAt(QWidget* view, QPoint point)
{
    QMouseEvent click(QEvent::MouseButtonDblClick, point, view->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &click);
}

// One notch of the wheel; towards the user is negative.
inline void Wheel(QWidget* view, int delta)
{
    // The event is sent at a fixed point near the corner. Only the vertical angle is set; 120 is
    // one notch.
    const QPointF at(10, 10);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
}

// Works for a widget that is not on screen. Tests also call it just to have the view painted, and
// drop the image.
inline QImage Render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    widget->render(&image);
    return image;
}

inline void SaveScreenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(CALVORO_SCREENSHOT_DIR));
    Render(widget).save(QStringLiteral(CALVORO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// Month and day are padded to two digits but the year is not: year 2 in June gives 2-06-01.
inline std::string Ymd(const SYSTEMTIME& d)
{
    return QStringLiteral("%1-%2-%3").arg(d.wYear).arg(d.wMonth, 2, 10, QLatin1Char('0')).arg(d.wDay, 2, 10, QLatin1Char('0')).toStdString();
}

// The centre of the grid cell that shows the date.
inline QPoint CellOf(const CCalendarWnd* view, const QRect& grid, DATE date)
{
    // The time of day is cut off, so date must be a whole day or nothing matches.
    const auto dayAt = [view](int x, int y) { return std::floor(view->DateTimeFromPoint(QPoint(x, y))); };
    // Samples every third pixel, row by row from the top left, so the first hit lies near the
    // cell's upper left corner.
    for (int y = grid.y() + 2; y < grid.y() + grid.height(); y += 3)
        for (int x = grid.x() + 2; x < grid.x() + grid.width(); x += 3)
            if (dayAt(x, y) == date) {
                // From the hit it walks right and down while the date stays the same. A hit at x 2
                // in a cell ending at 99 gives (2 + 99) / 2 = 50.
                int right = x;
                while (dayAt(right + 1, y) == date)
                    ++right;
                int bottom = y;
                while (dayAt(x, bottom + 1) == date)
                    ++bottom;
                return QPoint((x + right) / 2, (y + bottom) / 2);
            }
    // No cell shows the date; the point lies outside the view.
    return {-1, -1};
}

// The item sheet: confirms every new item with an hour's length.
class ConfirmingSheet : public IItemEditHost {
public:
    // Registers itself for as long as it lives, so it must exist before the double click. Keep one
    // at a time, as the destructor clears the host whichever sheet set it.
    ConfirmingSheet() { CAlarmEvent::SetItemEditHost(this); }
    ~ConfirmingSheet() override { CAlarmEvent::SetItemEditHost(nullptr); }
    bool RunItemSheet(CAlarmEvent& working, const ItemSheetTexts&) override
    {
        ++runs;
        // A DATE counts days, so 1.0 / 24 is one hour.
        working.m_tmEnd.m_dt = working.m_tmStart.m_dt + 1.0 / 24;
        return true;
    }
    bool IsLayerShown(const GUID&) const override { return true; }
    void ShowLayer(const GUID&) override {}
    bool AskYesNo(const QString&) override { return false; }
    int runs = 0;
};

// The five calendar windows of one parent, known to each other, all on 2024-03-04.
class RealViewCase : public ViewCase {
protected:
    // The base comes first, as it provides m_parent, which the windows are created under. The mini
    // month is resized after the loop, which gave it the large size too. Notes are cleared last,
    // so that tests do not count notifications from this set-up.
    void SetUp() override
    {
        ViewCase::SetUp();
        day = new CDayViewCtrl(1, m_parent.get());
        week = new CWeekViewCtrl(2, m_parent.get());
        multiWeek = new CMultiWeekViewCtrl(3, m_parent.get());
        month = new CMonthViewCtrl(4, m_parent.get());
        mini = new CCalendarCtrl(5, m_parent.get());
        CCalendarWnd::SetCalendarWindows(day, week, multiWeek, month, mini);
        for (CCalendarWnd* view : Views()) {
            view->resize(700, 800);
            view->SetDate(At(2024, 3, 4));
        }
        mini->resize(220, 180);
        m_parent->notes.clear();
    }
    std::array<CCalendarWnd*, 5> Views() const { return {day, week, multiWeek, month, mini}; }

    CDayViewCtrl* day = nullptr;
    CWeekViewCtrl* week = nullptr;
    CMultiWeekViewCtrl* multiWeek = nullptr;
    CMonthViewCtrl* month = nullptr;
    CCalendarCtrl* mini = nullptr;
};

} // namespace ViewTest
