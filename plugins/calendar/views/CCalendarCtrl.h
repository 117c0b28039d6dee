#pragma once
// The small month calendar of the navigator pane and of the date picker's drop-down: six week
// rows of day numbers under the month name and year (each opens a menu to choose from) and
// two arrows that step months. A click on a day selects it and tells the parent. It shows
// all seven weekdays and no items.
#include "plugins/calendar/views/CCalendarWnd.h"

class QMenu;

class CCalendarCtrl : public CCalendarWnd {
public:
    enum Element { hotPrevArrow = -101, hotNextArrow = -102, hotMonth = -103, hotYear = -104 };

    CCalendarCtrl(int controlId, QWidget* parent = nullptr);

    // Before showing: a pop-up that closes itself on a click outside it.
    void SetDropDown(bool dropDown);
    bool IsDropDown() const { return m_bDropDown; }

    DATE DateTimeFromPoint(QPoint point) const override;
    void CollectEvents() override;

    QRect GridRect() const { return m_rcGrid; }
    QRect MonthRect() const { return m_rcMonth; }
    QRect YearRect() const { return m_rcYear; }
    QRect PrevArrow() const { return m_rcPrev; }
    QRect NextArrow() const { return m_rcNext; }
    int PressedDay() const { return m_nPressedDay; }
    // The menus of the month name and the year; each action's data is the month or year.
    void FillMonthMenu(QMenu& menu) const;
    void FillYearMenu(QMenu& menu) const;

protected:
    void Layout(const QPaintDevice& device, const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int index, int monthLength,
                     bool firstCell) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int ElementAt(QPoint point) const;
    // Runs the menu at the rectangle's bottom left; the chosen value, or nothing.
    std::optional<int> ChooseFromMenu(QMenu& menu, const QRect& under);
    void SelectPressedDay();

    bool m_bDropDown = false;
    int m_nPressedDay = CAL_HOT_NONE;
    bool m_bPressing = false;
    CCalFont m_fontTitle;
    CCalFont m_fontNumber;
    CCalFont m_fontToday;
    QRect m_rcBand;
    QRect m_rcMonth;
    QRect m_rcYear;
    QRect m_rcPrev;
    QRect m_rcNext;
    QRect m_rcWeekdays;
    QRect m_rcGrid;
};
