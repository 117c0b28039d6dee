#pragma once
// Four consecutive weeks as day cells like the month view's, free of month edges, with week
// numbers, the year in the corner and a column of arrows that scroll by one or four weeks.
// The base's date is the first shown day (a first weekday); the selected day is kept apart.
#include "plugins/calendar/views/CCellGridWnd.h"

class CMultiWeekViewCtrl : public CCellGridWnd {
public:
    enum Element { hotWeekUp = -101, hotWeekDown = -102, hotFourUp = -103, hotFourDown = -104 };

    CMultiWeekViewCtrl(int controlId, QWidget* parent = nullptr);

    using CCalendarWnd::SetDate;
    void SetDate(const SYSTEMTIME& date) override;
    SYSTEMTIME* GetDate(SYSTEMTIME* out) const override;
    DATE DateTimeFromPoint(QPoint point) const override;
    void CollectEvents() override;

    const SYSTEMTIME& FirstShownDay() const { return m_stDate; }
    // The month whose days are not pale: the first shown day's, or the next one when the first
    // shown day is among the last three of its month.
    int MainMonth() const;
    void StepWeeks(int weeks);
    QRect ElementRect(int element) const;

protected:
    int FirstGridDay() const override { return m_stDate.wDay; }
    void Layout(const QPaintDevice& device, const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int index, int monthLength,
                     bool firstCell) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int ElementAt(QPoint point) const;
    void PaintArrows(QPainter& painter) const;

    SYSTEMTIME m_stSelected;
    CCalFont m_fontYear;
    QRect m_rcOuter;
    QRect m_rcArrows;
    QRect m_rcWeekUp;
    QRect m_rcWeekDown;
    QRect m_rcFourUp;
    QRect m_rcFourDown;
    QRect m_rcYear;
    int m_nLastMonthDrawn = 0;
};
