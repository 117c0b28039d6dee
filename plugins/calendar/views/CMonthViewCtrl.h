#pragma once
// The month of the selected date as week rows of day cells with their items, week numbers on
// the left, and a header naming the month and year with the two months before and after it.
#include "plugins/calendar/views/CCellGridWnd.h"
#include "plugins/calendar/views/CNavigationHeader.h"

class CMonthViewCtrl : public CCellGridWnd {
public:
    CMonthViewCtrl(int controlId, QWidget* parent = nullptr);

    DATE DateTimeFromPoint(QPoint point) const override;
    void CollectEvents() override;

    const CNavigationHeader& Header() const { return m_header; }
    int Rows() const { return GridRows(1); }
    // The hot element of a header part: -101 and -102 the arrows, -104 and -105 the next
    // months' names, -106 and -107 the names two months away.
    static int ElementOf(CNavigationHeader::Part part);
    // Steps the month (one notification per month stepped).
    void StepMonths(int months);

protected:
    int FirstGridDay() const override { return 1; }
    void Layout(const QPaintDevice& device, const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int index, int monthLength,
                     bool firstCell) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CNavigationHeader m_header;
    QRect m_rcFrame;
};
