/*
 * Draws one week as day columns over a scrolling hour timeline and maps mouse positions back to
 * dates. The selected date m_stDate drives it all: the first day, the shown columns, the title and
 * the highlighted column are derived from it on each call. Layout turns the given rectangle into
 * the header, day row, label and grid rectangles, and painting, hit testing and the mouse handlers
 * read those, so it has to run before them. Painting and DateTimeFromPoint must use the same
 * column edges and scroll offset, or a click lands on another day or hour than the one drawn.
 */
#include "plugins/calendar/views/CWeekViewCtrl.h"

#include "plugins/calendar/views/CalendarArithmetic.h"
#include "plugins/calendar/views/ICalendarViewParent.h"
#include "plugins/calendar/views/LightRamp.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarGradients.h"

#include "platform/COleDateTime.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// The amber of today's header cell.
constexpr COLORREF kToday = MakeColorRef(247, 209, 116);

// The time of day and the weekday are left out, so the clock's current moment matches a record
// that stands at midnight.
bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}
} // namespace

CWeekViewCtrl::CWeekViewCtrl(int controlId, QWidget* parent)
    : CTimelineWnd(controlId, parent)
{
    m_fontTitle.Create(15, 700, false, 0, QStringLiteral("Times New Roman"));
    m_fontHeader.Create(11, 700, false, 0, QStringLiteral("Times New Roman"));
    // The array counts from 0 and wMonth from 1, so readers of m_strMonthNames subtract 1, as
    // Layout does.
    for (int month = 1; month <= 12; ++month)
        m_strMonthNames[month - 1] = CalendarDateText::LocalMonthName(month, true);
}

SYSTEMTIME CWeekViewCtrl::FirstDay() const
{
    SYSTEMTIME first = m_stDate;
    // The column is the number of days since the week began. With weeks that start on Monday, a
    // Wednesday has column 2, and going back two days gives the Monday.
    CalendarArithmetic::AddDays(first, -CalendarArithmetic::Column(m_stDate.wDay, m_stDate.wMonth, m_stDate.wYear));
    return first;
}

std::vector<SYSTEMTIME> CWeekViewCtrl::ShownDays() const
{
    // Days off lose their column only when fewer than seven days are visible. If the settings mark
    // all seven as days off, the result is empty, which is why callers that divide by the count
    // guard against 0.
    const bool skip = GetVisibleDayCount() < 7;
    std::vector<SYSTEMTIME> days;
    SYSTEMTIME day = FirstDay();
    // The day advances in the loop header, so a skipped day off still moves the date on.
    for (int k = 0; k < 7; ++k, CalendarArithmetic::AddDays(day, 1))
        if (!skip || !DisplaySettings().bDaysOff[day.wDayOfWeek % 7])
            days.push_back(day);
    return days;
}

QString CWeekViewCtrl::HeaderText() const
{
    const SYSTEMTIME first = FirstDay();
    SYSTEMTIME last = first;
    // The title names the full seven-day span, even when days off have no column.
    CalendarArithmetic::AddDays(last, 6);
    QString text = QStringLiteral("%1: %2 - %3")
                       .arg(CalendarDateText::FormatWeekLabel(
                           CalendarArithmetic::WeekOfYear(m_stDate.wDay, m_stDate.wMonth, m_stDate.wYear)))
                       .arg(FormatMonthDay(first.wMonth - 1, first.wDay))
                       .arg(FormatMonthDay(last.wMonth - 1, last.wDay));
    if (IsPrinting())
        text += QStringLiteral("  %1").arg(m_stDate.wYear);
    return text;
}

double CWeekViewCtrl::ColumnWidth() const
{
    // The width stays fractional so that rounding does not add up across the columns. A grid 500
    // wide with seven days gives 71.43, and column 6 starts at 428 instead of 6 * 71 = 426. With
    // no shown day the divisor is 1.
    return double(m_rcGrid.width()) / double(std::max<size_t>(1, ShownDays().size()));
}

int CWeekViewCtrl::ColumnLeft(int k) const
{
    // The left edge of column k + 1 also serves as the exclusive right edge of column k, so
    // neighbouring columns neither overlap nor leave a gap.
    return m_rcGrid.x() + int(k * ColumnWidth());
}

void CWeekViewCtrl::Layout(const QPaintDevice& device, const QRect& r)
{
    CCalendarWnd::Layout(device, r);
    // The fonts are scaled first because the heights and the label width below are measured with
    // them.
    m_fontTitle.ScaleToDevice(device);
    m_fontHour.ScaleToDevice(device);
    auto* paintDevice = &const_cast<QPaintDevice&>(device);
    const int ux = UnitX();
    const int uy = UnitY();
    const int cy = QFontMetrics(m_fontTitle.Font(), paintDevice).boundingRect(m_strMonthNames[m_stDate.wMonth - 1]).height();
    m_rcHeader = QRect(r.x(), r.y(), r.width(), int(1.4 * cy));
    // Both arrows are cy / 2 wide and twice that high, centred in the header. With cy = 16 the
    // header is 22 high, the arrow 8 by 16, and its top lies 3 below the header's.
    const int arrowTop = m_rcHeader.y() + (m_rcHeader.height() - 2 * (cy / 2)) / 2;
    m_rcPrev = QRect(r.x(), arrowTop, cy / 2, 2 * (cy / 2));
    m_rcNext = QRect(CEventLayout::RightOf(r) - cy / 2, arrowTop, cy / 2, 2 * (cy / 2));
    const int labelRight = r.x() + LabelColumnWidth(device);
    const int bandBottom = CEventLayout::BottomOf(m_rcHeader);
    const int nameHeight = QFontMetrics(m_fontHeader.Font(), paintDevice).height();
    // In a very narrow window the right edge stops at the grid's left edge, so the width becomes 0
    // and not negative.
    const int right = std::max(labelRight + ux, CEventLayout::RightOf(r));
    const int bottom = CEventLayout::BottomOf(r);
    m_rcDayRow = CEventLayout::FromEdges(labelRight + ux, bandBottom, right, bandBottom + 4 * uy + nameHeight);
    // One text line plus padding between the day row and the grid is the band for all-day items.
    // In a low window the grid top stops at the bottom edge.
    const int gridTop = std::min(CEventLayout::BottomOf(m_rcDayRow) + m_nLineHeight + 4 * uy, bottom);
    m_rcLabels = CEventLayout::FromEdges(r.x(), gridTop, labelRight, bottom);
    // The hour height depends only on the grid's height; the bar's width then narrows the grid.
    m_rcGrid = CEventLayout::FromEdges(labelRight + ux, gridTop, right, bottom);
    // This reads m_rcGrid and sets the scroll bar's width, so the provisional grid has to be in
    // place before the call and the final one can only be computed after it.
    LayOutHours(device, right);
    m_rcGrid = CEventLayout::FromEdges(labelRight + ux, gridTop, std::max(labelRight + ux, right - ScrollBarWidth()), bottom);
    // The items' area takes in the all-day band as well as the grid, so presses in either reach
    // the base class as item presses.
    m_rcItems = CEventLayout::FromEdges(m_rcGrid.x(), CEventLayout::BottomOf(m_rcDayRow), CEventLayout::RightOf(m_rcGrid),
                                        std::max(CEventLayout::BottomOf(m_rcDayRow), bottom));
}

void CWeekViewCtrl::PaintDayHeaders(QPainter& painter, const std::vector<SYSTEMTIME>& days)
{
    const int ux = UnitX();
    const int uy = UnitY();
    const bool themed = !IsPrinting() && GradientsAvailable(painter);
    const COLORREF amber = AdjustLightness(kToday, -100);
    const SYSTEMTIME today = CalendarArithmetic::FromDate(COleDateTime::GetCurrentTime().m_dt);
    if (themed)
        FillGlassGradient(painter, m_rcDayRow, Palette().clrBasic, true);
    else
        painter.fillRect(m_rcDayRow, Qt::white);
    // The row's left end slants down towards the label column.
    const int rowLeft = m_rcDayRow.x();
    const int rowBottom = CEventLayout::BottomOf(m_rcDayRow);
    // The slant's foot lies inside the label column. With the labels ending at 50, a row 30 high
    // and uy = 1, it is at 50 - 30 + 3 = 23.
    const int slantLeft = CEventLayout::RightOf(m_rcLabels) - m_rcDayRow.height() + 3 * uy;
    // When today is the first column its amber continues to the left of the row. It has to be laid
    // down before the white triangle, which covers the part below the slant.
    if (themed && !days.empty() && SameDay(days.front(), today))
        FillGlassGradient(painter, CEventLayout::FromEdges(std::min(slantLeft, rowLeft), m_rcDayRow.y(), rowLeft + ux, rowBottom), amber, true);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon{QPoint(rowLeft + ux, m_rcDayRow.y() + uy), QPoint(rowLeft + ux, rowBottom),
                                 QPoint(slantLeft, rowBottom)});
    painter.restore();
    const int cells = int(std::max<size_t>(1, days.size()));
    // The day row reaches over the scroll bar while the grid does not, so the bar's width is taken
    // off to keep the headers above their columns.
    const int cellWidth = (m_rcDayRow.width() - ScrollBarWidth()) / cells;
    painter.setFont(m_fontHeader.Font());
    for (int k = 0; k < int(days.size()); ++k) {
        const SYSTEMTIME& day = days[size_t(k)];
        const QRect cell(rowLeft + k * cellWidth, m_rcDayRow.y(), cellWidth, m_rcDayRow.height());
        // Today is lit only while the selected date is in the same month. In a week that spans two
        // months, selecting a day of the other month removes the light.
        if (themed && SameDay(day, today) && day.wMonth == m_stDate.wMonth) {
            FillGlassGradient(painter, cell, amber, true);
            // The ramp brightens pixels that are already there, so it follows the gradient and
            // comes before the text, which keeps its own colour.
            DrawLightRamp(painter, cell);
        }
        painter.setPen(ToQColor(Palette().clrDeep));
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine,
                         QStringLiteral("%1, %2").arg(m_strDayNames[day.wDayOfWeek % 7]).arg(day.wDay));
    }
}

void CWeekViewCtrl::Paint(QPainter& painter)
{
    const CalendarPalette& colours = Palette();
    const int ux = UnitX();
    const int uy = UnitY();
    painter.setBackgroundMode(Qt::TransparentMode);
    FillHeaderBand(painter, m_rcHeader.adjusted(0, 0, ux, 2 * uy));
    painter.setFont(m_fontTitle.Font());
    painter.setPen(ToQColor(colours.clrDeep));
    painter.drawText(m_rcHeader, Qt::AlignCenter | Qt::TextSingleLine, HeaderText());
    if (!IsPrinting()) {
        DrawArrow(painter, m_rcPrev, false, m_nHotElement == hotPrevArrow);
        DrawArrow(painter, m_rcNext, true, m_nHotElement == hotNextArrow);
    }
    const std::vector<SYSTEMTIME> days = ShownDays();
    PaintDayHeaders(painter, days);

    const QPen outline(ToQColor(colours.clrDark), ux);
    const int labelRight = CEventLayout::RightOf(m_rcLabels);
    const int gridRight = CEventLayout::RightOf(m_rcGrid);
    const int gridBottom = CEventLayout::BottomOf(m_rcGrid);
    const int rowBottom = CEventLayout::BottomOf(m_rcDayRow);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rcDayRow.adjusted(0, 0, -1, -1));
    painter.drawLine(m_rcDayRow.x(), rowBottom, m_rcDayRow.x(), m_rcGrid.y());
    painter.drawLine(CEventLayout::RightOf(m_rcDayRow) - 1, rowBottom, CEventLayout::RightOf(m_rcDayRow) - 1, m_rcGrid.y());
    painter.setBrush(ToQColor(colours.clrPale));
    painter.drawRect(CEventLayout::FromEdges(m_rcLabels.x(), m_rcLabels.y(), labelRight + ux, gridBottom));
    painter.setBrush(Qt::NoBrush);

    const double columnWidth = ColumnWidth();
    const SYSTEMTIME& selected = m_stDate;
    for (int k = 0; k < int(days.size()); ++k) {
        const SYSTEMTIME& day = days[size_t(k)];
        // The fill starts one unit left of the column, and the separators are drawn over it later.
        const int left = m_rcGrid.x() + int(k * columnWidth) - ux;
        const int right = m_rcGrid.x() + int((k + 1) * columnWidth);
        QColor fill = Qt::white;
        // Selection is tested first, so a selected day off shows the selection colour. A printout
        // has no selection and shows the day off.
        if (!IsPrinting() && SameDay(day, selected))
            fill = ToQColor(colours.clrSelected);
        else if (DisplaySettings().bDaysOff[day.wDayOfWeek % 7])
            fill = ToQColor(colours.clrDayOff);
        painter.fillRect(CEventLayout::FromEdges(left, m_rcGrid.y(), right, gridBottom), fill);
        if (k > 0)
            painter.drawLine(left + ux, m_rcDayRow.y(), left + ux, rowBottom);
    }
    painter.drawLine(m_rcDayRow.x(), rowBottom, CEventLayout::RightOf(m_rcDayRow), rowBottom);
    // The first column's fill begins exactly at the label column's right edge, so this line has to
    // come after the fills or it would be covered.
    painter.drawLine(labelRight, m_rcLabels.y(), labelRight, gridBottom);

    // A printout starts at the first hour, wherever the screen is scrolled to.
    const int scroll = IsPrinting() ? 0 : ScrollPos();
    // This is where the last hour row ends after scrolling. A grid top of 100 with 24 rows of 40
    // and a scroll of 200 gives 860.
    const int hoursBottom = m_rcGrid.y() + HourCount() * m_nHourHeight - scroll;
    painter.save();
    // Scrolled rows can start above the grid, and the clip keeps them out of the headers.
    if (!IsPrinting())
        painter.setClipRect(CEventLayout::FromEdges(m_rcLabels.x(), m_rcLabels.y() + ux, gridRight, gridBottom));
    for (int k = 1; k < int(days.size()); ++k)
        painter.drawLine(ColumnLeft(k), m_rcGrid.y(), ColumnLeft(k), gridBottom);
    PaintHourLines(painter, gridRight);
    // The pen is set again because the painter has just been through PaintHourLines.
    painter.setPen(outline);
    painter.drawLine(m_rcLabels.x(), hoursBottom, gridRight, hoursBottom);
    painter.restore();

    painter.save();
    if (!IsPrinting())
        painter.setClipRect(CEventLayout::FromEdges(m_rcGrid.x(), rowBottom + uy, gridRight, gridBottom - uy));
    for (int k = 0; k < int(days.size()); ++k) {
        const int left = m_rcGrid.x() + int(k * columnWidth) + ux;
        const int right = std::max(left, m_rcGrid.x() + int((k + 1) * columnWidth) - 2 * ux);
        // The timed items' area moves with the scroll position and spans all hours, while the
        // all-day band and the visible day area below stay fixed.
        const QRect events = CEventLayout::FromEdges(left, m_rcGrid.y() + uy - scroll, right, hoursBottom);
        const QRect allDay = CEventLayout::FromEdges(left, rowBottom + 2 * uy, right, std::max(rowBottom + 2 * uy, m_rcGrid.y() - uy));
        const QRect dayArea = CEventLayout::FromEdges(left, rowBottom + uy, right, std::max(rowBottom + uy, gridBottom));
        DrawEvents(painter, CalendarArithmetic::ToDate(days[size_t(k)]), events, &allDay, dayArea, 1, CAL_VIEW_WEEK);
    }
    painter.restore();
}

void CWeekViewCtrl::CollectEvents()
{
    const DATE first = CalendarArithmetic::ToDate(FirstDay());
    // Dates count in days, so the range runs from the week's first day to its seventh, days off
    // included even when they are hidden.
    CollectEventsInRange(first, first + 6);
}

DATE CWeekViewCtrl::DateTimeFromPoint(QPoint point) const
{
    const std::vector<SYSTEMTIME> days = ShownDays();
    const int hoursBottom = m_rcGrid.y() + HourCount() * m_nHourHeight - ScrollPos();
    for (int k = 0; k < int(days.size()); ++k) {
        if (point.x() < ColumnLeft(k) || point.x() >= ColumnLeft(k + 1))
            continue;
        const DATE day = CalendarArithmetic::ToDate(days[size_t(k)]);
        // The hour rows may end above the grid's bottom, so the nearer of the two edges limits the
        // timeline.
        if (point.y() >= m_rcGrid.y() && point.y() < std::min(hoursBottom, CEventLayout::BottomOf(m_rcGrid)))
            if (const std::optional<DATE> time = TimeInGrid(day, point.y()))
                return *time;
        // A point in the all-day band gives the day's midnight, without a time from y.
        if (point.y() >= CEventLayout::BottomOf(m_rcDayRow) && point.y() < m_rcGrid.y())
            return day;
    }
    // A point outside every column, or under the last hour row, falls back to the week's first
    // day.
    return TodayAtCurrentTime(CalendarArithmetic::ToDate(FirstDay()));
}

void CWeekViewCtrl::InvalidateEvents()
{
    // The headers are included because a new selection can switch today's light on or off. The
    // extra pixel covers the line drawn on the grid's exclusive bottom edge.
    update(CEventLayout::FromEdges(m_rcLabels.x(), m_rcHeader.y(), CEventLayout::RightOf(m_rcGrid),
                                   CEventLayout::BottomOf(m_rcGrid) + 1));
}

int CWeekViewCtrl::ElementAt(QPoint point) const
{
    if (m_rcPrev.contains(point))
        return hotPrevArrow;
    if (m_rcNext.contains(point))
        return hotNextArrow;
    return CAL_HOT_NONE;
}

void CWeekViewCtrl::mousePressEvent(QMouseEvent* event)
{
    if (PressHandledByBase(event, m_rcItems))
        return;
    const QPoint point = event->position().toPoint();
    if (const int element = ElementAt(point); element != CAL_HOT_NONE) {
        // AddDays also resets the time of day to 0, so paging drops a time picked in the grid.
        CalendarArithmetic::AddDays(m_stDate, element == hotPrevArrow ? -7 : 7);
        NormalizeDate(m_stDate, true);
        update();
        return;
    }
    if (m_rcGrid.contains(point)) {
        // The time under the mouse is kept in m_stDate together with the day.
        m_stDate = CalendarArithmetic::FromDate(DateTimeFromPoint(point));
        InvalidateEvents();
        // The parent is told last, so it already finds the new date when it asks.
        Notify(CALN_DATE_CHANGED);
    }
}

void CWeekViewCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (TrackMouse(point))
        return;
    // Outside the window no element is hot, which clears an arrow's highlight.
    TrackNavigation(rect().contains(point) ? ElementAt(point) : CAL_HOT_NONE);
}

void CWeekViewCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of a double click has already moved the week, so the second click on an
    // arrow is dropped here.
    if (ElementAt(event->position().toPoint()) != CAL_HOT_NONE)
        return;
    CCalendarWnd::mouseDoubleClickEvent(event);
}
