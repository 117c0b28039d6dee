/*
 * Gives the view base a concrete view with simple, predictable geometry. Layout fixes the
 * rectangles from the area it is given; Paint, DateTimeFromPoint and YOf then work from them, so a
 * test can turn a time into a point and back. The mode chosen in the constructor decides which
 * events are collected, how a point is read and what is drawn. RecordingParent keeps the
 * notifications it receives, in order, for tests to count.
 */
#pragma once
// A small view for the tests on the view base: either a timeline of a few day columns with
// an all-day band (one pixel a minute), or a month grid of day cells. It records what the
// view tells its parent.
#include "plugins/calendar/views/CCalendarWnd.h"
#include "plugins/calendar/views/CalendarArithmetic.h"
#include "plugins/calendar/views/ICalendarViewParent.h"

#include "plugins/calendar/CalendarDisplay.h"

#include <QPainter>

#include <cmath>
#include <vector>

class TestGridView : public CCalendarWnd {
public:
    enum Mode { timeline, grid };

    TestGridView(Mode mode, int id, QWidget* parent)
        : CCalendarWnd(id, parent)
        , m_mode(mode)
    {
        // Sixty pixels an hour make one pixel a minute, which YOf and DateTimeFromPoint rely on.
        m_nHourHeight = 60;
    }

    int m_days = 3;
    static constexpr int kBand = 20;
    static constexpr int kColumn = 200;

    void CollectEvents() override
    {
        if (m_mode == grid) {
            CollectGridEvents(1);
            return;
        }
        const DATE first = CalendarArithmetic::ToDate(m_stDate);
        // The range ends on the last shown day itself: three days from 4 March ask for 4 to 6
        // March.
        CollectEventsInRange(first, first + m_days - 1);
    }

    // In grid mode a point outside the cells gives 0. The timeline limits the point instead, so
    // every point gives a time. With first hour 8, x 250 and 90 pixels below the top give the
    // second day at 8 * 60 + 90 = 570 minutes, 9:30.
    DATE DateTimeFromPoint(QPoint point) const override
    {
        if (m_mode == grid) {
            const int index = DayIndexFromPoint(m_gridRect, point, 1);
            if (index == CAL_HOT_NONE)
                return 0;
            // The index counts from the first of the month, whatever day is selected, so index 0
            // reads as the 1st.
            SYSTEMTIME first = m_stDate;
            first.wDay = 1;
            return CalendarArithmetic::ToDate(first) + index;
        }
        const int column = std::clamp(point.x() / kColumn, 0, m_days - 1);
        // Points in the all-day band count as minute 0, the first shown hour.
        const double minutes = std::max(0, point.y() - m_timelineTop);
        return CalendarArithmetic::ToDate(m_stDate) + column + (m_nFirstHour * 60 + minutes) / (24 * 60);
    }

    // The y of a time of day in the timeline.
    int YOf(int hour, int minute) const { return m_timelineTop + (hour - m_nFirstHour) * 60 + minute; }
    int TimelineTop() const { return m_timelineTop; }
    QRect GridRect() const { return m_gridRect; }


protected:
    // The base lays itself out first. The top 20 pixels are then kept free: the all-day band in a
    // timeline, the weekday names in a grid.
    void Layout(const QPaintDevice& device, const QRect& rect) override
    {
        CCalendarWnd::Layout(device, rect);
        m_area = rect;
        m_timelineTop = rect.y() + kBand;
        m_gridRect = rect.adjusted(0, 20, 0, 0);
    }

    void Paint(QPainter& painter) override
    {
        if (m_mode == grid) {
            DrawWeekdayHeader(painter, QRect(m_area.x(), m_area.y(), m_area.width(), 20), Palette().clrBasic);
            DrawDayGrid(painter, m_gridRect, 1);
            return;
        }
        const DATE first = CalendarArithmetic::ToDate(m_stDate);
        // Columns shrink when the area is too narrow for all days: 450 pixels for three days give
        // 150 each, while 600 or more keep 200.
        const int column = m_area.width() > 0 && m_area.width() < kColumn * m_days ? m_area.width() / m_days : kColumn;
        for (int d = 0; d < m_days; ++d) {
            const QRect band(m_area.x() + d * column, m_area.y(), column, kBand);
            // QRect::bottom() is the last row inside, hence the + 1 to reach down to the area's
            // end.
            const QRect events(band.x(), m_timelineTop, column, m_area.bottom() + 1 - m_timelineTop);
            const QRect day(band.x(), m_area.y(), column, m_area.height());
            DrawEvents(painter, first + d, events, &band, day, 1, CAL_VIEW_WEEK);
        }
    }

    void DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int, int, bool) override
    {
        // drawRect paints one pixel past the rectangle's size, so it is shrunk to keep the outline
        // inside the cell.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QRect area = cell.adjusted(1, LineHeight(), -1, -1);
        // A month cell has no all-day band, so nullptr is passed and all items share the area
        // below the first text line.
        DrawEvents(painter, CalendarArithmetic::ToDate(date), area, nullptr, cell, 0, CAL_VIEW_MONTH);
    }

private:
    Mode m_mode;
    QRect m_area;
    QRect m_gridRect;
    // Starts at the band's height, so YOf gives a usable y even before the first Layout.
    int m_timelineTop = kBand;
};

// The window that holds the views and records their notifications as (id, code).
class RecordingParent : public QWidget, public ICalendarViewParent {
public:
    void OnCalendarNotify(int controlId, int code, HWND) override { notes.emplace_back(controlId, code); }
    // Counts by code alone, whichever control sent it.
    int Count(int code) const
    {
        return int(std::count_if(notes.begin(), notes.end(), [code](const auto& n) { return n.second == code; }));
    }
    std::vector<std::pair<int, int>> notes;
};
