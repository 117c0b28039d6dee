#pragma once
// What the month and the multi-week view share: a grid of day cells that list their items one
// per line (dots when a cell is too low), a column of turned week numbers, the pressed and hot
// cell, and the frame lines between the cells.
#include "plugins/calendar/views/CCalendarWnd.h"

class CCellGridWnd : public CCalendarWnd {
public:
    CCellGridWnd(int controlId, QWidget* parent);

    QRect GridRect() const { return m_rcGrid; }
    QRect WeekdayHeader() const { return m_rcWeekdays; }
    int PressedDay() const { return m_nPressedDay; }
    // The day index (from the 1st of the shown month) of the cell under the point, or
    // CAL_HOT_NONE.
    int CellIndexAt(QPoint point) const;
    // The first of the shown month at the current time of day, plus days.
    DATE FirstOfMonthAtCurrentTime(int days) const;

protected:
    // The day of the month the grid's first row is built from.
    virtual int FirstGridDay() const = 0;
    void ScaleGridFonts(const QPaintDevice& device);
    // A cell: its fill, today's frame, the number at the top left and the items below it.
    void PaintCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, COLORREF fill, COLORREF text,
                   const QString& number, int viewCode);
    // The week number turned to read upwards, centred on its glassy or plain cell.
    void PaintWeekNumber(QPainter& painter, const QRect& cell, int number, COLORREF plain) const;
    // Lines between the rows from lineLeft and between the columns from the weekday header's
    // top, and a vertical line at lineLeft.
    void PaintGridLines(QPainter& painter, int rows, int lineLeft) const;
    // The rows' week number cells, for the week of each row's first day.
    void PaintWeekNumbers(QPainter& painter, int rows, const SYSTEMTIME& firstDay, COLORREF plain) const;
    // A left press in the grid when no item was hit: remembers the cell's day index.
    int PressCell(QPoint point);

    CCalFont m_fontNumber;
    CCalFont m_fontWeekNumber;
    QRect m_rcGrid;
    QRect m_rcWeekdays;
    QRect m_rcWeekNumbers;
    int m_nPressedDay = CAL_HOT_NONE;
};
