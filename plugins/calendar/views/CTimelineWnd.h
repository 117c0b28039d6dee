#pragma once
// What the day and the week view share: a vertically scrolling timeline of hour rows with
// hour labels on the left, its scroll bar, the wheel, and scrolling an item into sight.
#include "plugins/calendar/views/CCalendarWnd.h"

class QScrollBar;

constexpr int CAL_SCROLLBAR_ID = 101;

class CTimelineWnd : public CCalendarWnd {
public:
    CTimelineWnd(int controlId, QWidget* parent);

    BOOL ShowEvent(CAlarmEvent* item) override;

    // Hours from the first to the last shown hour, never fewer than one.
    int HourCount() const;
    int ScrollPos() const { return m_nScrollPos; }
    int ScrollBarWidth() const { return m_nScrollBarWidth; }
    QScrollBar* ScrollBar() const { return m_pScrollBar; }
    QRect GridRect() const { return m_rcGrid; }
    QRect LabelColumn() const { return m_rcLabels; }
    // Moves the timeline to the position, kept within its range, and repaints the items.
    void ScrollTo(int position);

protected:
    // The label column's width in the hour font ("00:00", or "00:00 PM" on a 12-hour clock).
    int LabelColumnWidth(const QPaintDevice& device) const;
    // Hour height, scroll bar width and range from the grid; barRight is where the bar ends.
    void LayOutHours(const QPaintDevice& device, int barRight);
    // Hour lines from x1 to x2 with their labels in the label column.
    void PaintHourLines(QPainter& painter, int x2) const;
    QString HourLabel(int hour) const;
    // The timeline's time under y in day, or nothing outside the hour rows.
    std::optional<DATE> TimeInGrid(DATE day, int y) const;
    DATE TodayAtCurrentTime(DATE day) const;

    // The hot navigation element becomes element: the whole view repaints when one was
    // involved, otherwise only the items.
    void TrackNavigation(int element);

    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    CCalFont m_fontHour;
    QRect m_rcHeader;
    QRect m_rcLabels;
    QRect m_rcGrid;
    QRect m_rcItems;

private:
    void PlaceScrollBar();

    QScrollBar* m_pScrollBar = nullptr;
    int m_nScrollBarWidth = 0;
    int m_nScrollPos = 0;
    int m_nBarRight = 0;
};
