#pragma once
// The week of the selected date from the first weekday of the settings: one column per shown
// day (days off leave out when only working days are shown) over the shared timeline, a row
// of day headers and a band of all-day items.
#include "plugins/calendar/views/CTimelineWnd.h"

#include <vector>

class CWeekViewCtrl : public CTimelineWnd {
public:
    enum Element { hotPrevArrow = -101, hotNextArrow = -102 };

    CWeekViewCtrl(int controlId, QWidget* parent = nullptr);

    DATE DateTimeFromPoint(QPoint point) const override;
    void CollectEvents() override;
    void InvalidateEvents() override;

    SYSTEMTIME FirstDay() const;
    // The days that have a column.
    std::vector<SYSTEMTIME> ShownDays() const;
    QString HeaderText() const;
    QRect DayHeaderRow() const { return m_rcDayRow; }
    // Left edge of the k-th column of the timeline.
    int ColumnLeft(int k) const;
    QRect PrevArrow() const { return m_rcPrev; }
    QRect NextArrow() const { return m_rcNext; }

protected:
    void Layout(const QPaintDevice& device, const QRect& rect) override;
    void Paint(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintDayHeaders(QPainter& painter, const std::vector<SYSTEMTIME>& days);
    double ColumnWidth() const;
    int ElementAt(QPoint point) const;

    CCalFont m_fontTitle;
    QRect m_rcDayRow;
    QRect m_rcPrev;
    QRect m_rcNext;
};
