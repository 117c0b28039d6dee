/*
 * Gives a calendar window its hour rows, a vertical scroll bar and the conversion from a y
 * position to a time. LayOutHours derives the row height and scroll range from m_rcGrid, so the
 * grid has to be set before it, and painting and scrolling rely on its results. The scroll bar,
 * the wheel and ShowEvent all move m_nScrollPos, a pixel offset that TimeInGrid and the painting
 * on screen apply.
 */
#include "plugins/calendar/views/CTimelineWnd.h"

#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cmath>

CTimelineWnd::CTimelineWnd(int controlId, QWidget* parent)
    : CCalendarWnd(controlId, parent)
{
    m_fontHour.Create(11, 400, false, 0, QStringLiteral("Times New Roman"));
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    m_pScrollBar->setObjectName(QString::number(CAL_SCROLLBAR_ID));
    connect(m_pScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_nScrollPos)
            return;
        m_nScrollPos = value;
        InvalidateEvents();
    });
}

int CTimelineWnd::HourCount() const
{
    // A start hour past the end hour still shows one row rather than none or fewer.
    return std::max(1, m_nLastHour - m_nFirstHour + 1);
}

int CTimelineWnd::LabelColumnWidth(const QPaintDevice& device) const
{
    const QFontMetrics metrics(m_fontHour.Font(), &const_cast<QPaintDevice&>(device));
    const bool twelve = CalendarDateText::IsTwelveHourClock();
    // Measuring a fixed sample keeps the column equally wide for all hours; the 16 units leave 8
    // on each side of the text.
    return 16 * UnitX() + metrics.horizontalAdvance(twelve ? QStringLiteral("00:00 PM") : QStringLiteral("00:00"));
}

void CTimelineWnd::LayOutHours(const QPaintDevice& device, int barRight)
{
    const QFontMetrics metrics(m_fontHour.Font(), &const_cast<QPaintDevice&>(device));
    const int gridHeight = std::max(0, m_rcGrid.height());
    const int hours = HourCount();
    // Rows share the grid evenly unless that makes them too low for the font. In a grid of 600
    // with a font 14 high, 12 hours get 50 each and fit; 24 hours would get 25, so they take the
    // minimum of 40, and 960 pixels need the scroll bar.
    m_nHourHeight = std::max({gridHeight / hours, 2 * metrics.height() + 12, 1});
    const bool fits = hours * m_nHourHeight <= gridHeight;
    m_nScrollBarWidth = fits ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_nBarRight = barRight;
    // When laying out for another device, such as a printer, the widget's scroll bar and position
    // stay untouched.
    if (&device != this)
        return;
    // A new range can change the value by itself; blocked signals keep that from reaching the
    // valueChanged handler in the middle of the layout.
    m_pScrollBar->blockSignals(true);
    m_pScrollBar->setRange(0, std::max(0, hours * m_nHourHeight + 2 - gridHeight));
    m_pScrollBar->setPageStep(std::max(1, gridHeight));
    m_pScrollBar->setSingleStep(std::max(1, m_nHourHeight / 2));
    m_nScrollPos = std::clamp(m_nScrollPos, 0, m_pScrollBar->maximum());
    m_pScrollBar->setValue(m_nScrollPos);
    m_pScrollBar->blockSignals(false);
    PlaceScrollBar();
}

void CTimelineWnd::PlaceScrollBar()
{
    m_pScrollBar->setVisible(m_nScrollBarWidth > 0);
    m_pScrollBar->setGeometry(m_nBarRight - m_nScrollBarWidth, m_rcGrid.y() + 1, m_nScrollBarWidth,
                              std::max(0, m_rcGrid.height() - 2));
}

void CTimelineWnd::resizeEvent(QResizeEvent* event)
{
    CCalendarWnd::resizeEvent(event);
    PlaceScrollBar();
}

void CTimelineWnd::ScrollTo(int position)
{
    // The same limit as the range in LayOutHours, so callers may pass a position beyond either
    // end.
    const int limit = std::max(0, HourCount() * m_nHourHeight + 2 - m_rcGrid.height());
    m_nScrollPos = std::clamp(position, 0, limit);
    // With signals blocked the handler stays out, and the refresh below happens once, even if the
    // position is unchanged.
    m_pScrollBar->blockSignals(true);
    m_pScrollBar->setValue(m_nScrollPos);
    m_pScrollBar->blockSignals(false);
    InvalidateEvents();
}

QString CTimelineWnd::HourLabel(int hour) const
{
    if (!CalendarDateText::IsTwelveHourClock())
        return QString::asprintf("%02d:00", hour);
    return QString::asprintf("%02d:00 %s", (hour + 11) % 12 + 1, hour >= 12 ? "PM" : "AM");
}

void CTimelineWnd::PaintHourLines(QPainter& painter, int x2) const
{
    painter.save();
    painter.setPen(QPen(ToQColor(Palette().clrDark), UnitX()));
    painter.setFont(m_fontHour.Font());
    const int left = m_rcLabels.x();
    const int labelRight = CEventLayout::RightOf(m_rcLabels);
    for (int h = m_nFirstHour; h <= m_nFirstHour + HourCount() - 1; ++h) {
        // Print ignores the scroll position. On screen, with rows of 40 from hour 8 and a position
        // of 30, hour 10 lies 50 below the grid's top.
        const int y = m_rcGrid.y() + (h - m_nFirstHour) * m_nHourHeight - (IsPrinting() ? 0 : m_nScrollPos);
        painter.drawLine(left, y, x2, y);
        painter.drawText(CEventLayout::FromEdges(left + 8 * UnitX(), y, labelRight, y + m_nHourHeight),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, HourLabel(h));
    }
    painter.restore();
}

std::optional<DATE> CTimelineWnd::TimeInGrid(DATE day, int y) const
{
    if (m_nHourHeight <= 0)
        return std::nullopt;
    const int offset = m_nScrollPos + y - m_rcGrid.y();
    if (offset < 0)
        return std::nullopt;
    // With rows of 40 from hour 8, an offset of 90 is row 2, so hour 10, and the remaining 10
    // pixels are minute 15.
    const int hour = offset / m_nHourHeight + m_nFirstHour;
    const int minute = (offset % m_nHourHeight) * 60 / m_nHourHeight;
    // A DATE counts days, with the time as a fraction of 1440 minutes; floor drops any time that
    // day already carries.
    return std::floor(day) + (hour * 60 + minute) / 1440.0;
}

DATE CTimelineWnd::TodayAtCurrentTime(DATE day) const
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    return std::floor(day) + (now.GetHour() * 60 + now.GetMinute()) / 1440.0;
}

void CTimelineWnd::TrackNavigation(int element)
{
    // Read before SetHotElement, which can replace it, because the choice of repaint needs the old
    // and the new element.
    const int before = m_nHotElement;
    if (!SetHotElement(element))
        return;
    if (before != CAL_HOT_NONE || element != CAL_HOT_NONE)
        update();
    else
        InvalidateEvents();
}

void CTimelineWnd::wheelEvent(QWheelEvent* event)
{
    // Each wheel event moves half a row whatever the size of its delta; only the sign counts.
    const int step = std::max(1, m_nHourHeight / 2);
    ScrollTo(m_nScrollPos + (event->angleDelta().y() > 0 ? -step : step));
}

BOOL CTimelineWnd::ShowEvent(CAlarmEvent* item)
{
    if (!CCalendarWnd::ShowEvent(item))
        return FALSE;
    // An all-day event has no start row to scroll to.
    if (item->m_bEventLastsAllDay)
        return TRUE;
    const int gridHeight = m_rcGrid.height();
    if (gridHeight < 5 || m_nHourHeight <= 0)
        return FALSE;
    // The occurrence's start row, found page by page from the top of the range.
    const COleDateTime start(item->m_tmStart);
    const int end = HourCount() * m_nHourHeight;
    const DATE day = CalendarArithmetic::ToDate(m_stDate);
    for (int page = 0; page <= end; page += gridHeight) {
        // ScrollTo limits the last page: with 960 pixels of rows in a grid of 600, page 600
        // becomes position 362, which still brings the last row into view.
        ScrollTo(page);
        for (int y = m_rcGrid.y(); y < m_rcGrid.y() + gridHeight; ++y) {
            const std::optional<DATE> time = TimeInGrid(day, y);
            if (!time)
                continue;
            const COleDateTime at(*time);
            // Pixels can be coarser than minutes, hence "at least": in a row of 40, pixel 7 is
            // minute 10 and pixel 8 is minute 12, so a start at minute 11 is found at pixel 8.
            if (at.GetHour() == start.GetHour() && at.GetMinute() >= start.GetMinute())
                return TRUE;
        }
    }
    return TRUE;
}
