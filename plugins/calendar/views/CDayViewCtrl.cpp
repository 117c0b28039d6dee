/*
 * Shows the single day in m_stDate as a column of hours, with a strip for all-day items above it
 * and a navigation header on top. Layout works out the header and the rectangles; Paint and the
 * mouse handlers only read them, so it must run first, and for the device that is painted on. A
 * press on a header part moves m_stDate by that part's step and asks for a repaint. Hot header
 * parts are kept in m_nHotElement as the negative numbers made by ElementOf.
 */
#include "plugins/calendar/views/CDayViewCtrl.h"

#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

CDayViewCtrl::CDayViewCtrl(int controlId, QWidget* parent)
    : CTimelineWnd(controlId, parent)
{
    for (int day = 0; day < 7; ++day)
        m_strDayNames[day] = CalendarDateText::LocalWeekdayName(day, false);
}

int CDayViewCtrl::ElementOf(CNavigationHeader::Part part)
{
    // Paint compares the hot element with -101 for the previous arrow and -102 for the next one,
    // so this formula and the order of the parts must stay in step with it.
    return part == CNavigationHeader::none ? CAL_HOT_NONE : -101 - int(part);
}

QString CDayViewCtrl::DateText() const
{
    return m_strDayNames[m_stDate.wDayOfWeek % 7] + QStringLiteral(", ")
           + FormatShortDate(CalendarArithmetic::ToDate(m_stDate));
}

void CDayViewCtrl::Layout(const QPaintDevice& device, const QRect& r)
{
    CCalendarWnd::Layout(device, r);
    m_fontHour.ScaleToDevice(device);
    const int ux = UnitX();
    const int uy = UnitY();
    QString names[4];
    const int steps[4] = {-2, -1, 1, 2};
    for (int k = 0; k < 4; ++k)
        names[k] = m_strDayNames[(m_stDate.wDayOfWeek + 7 + steps[k]) % 7];
    m_header.Layout(device, r, ux, DateText(), names);
    m_rcHeader = m_header.Band();
    const int headerBottom = CEventLayout::BottomOf(m_rcHeader);
    // Leaves one text line and 4 units under the header for all-day items, but never passes the
    // bottom of r: header bottom 40, line height 16 and unit 1 give 60, or 50 if r ends there.
    const int top = std::min(headerBottom + m_nLineHeight + 4 * uy, CEventLayout::BottomOf(r));
    m_rcLabels = CEventLayout::FromEdges(r.x(), top, r.x() + LabelColumnWidth(device), CEventLayout::BottomOf(r));
    const int gridLeft = CEventLayout::RightOf(m_rcLabels) + ux;
    // In a window narrower than the label column the grid gets no width instead of a negative one.
    m_rcGrid = CEventLayout::FromEdges(gridLeft, top, std::max(gridLeft, CEventLayout::RightOf(r)), CEventLayout::BottomOf(r));
    // Spans the all-day strip as well as the grid, so that mousePressEvent offers presses in both
    // to the base.
    m_rcItems = CEventLayout::FromEdges(gridLeft, headerBottom, CEventLayout::RightOf(m_rcGrid),
                                        std::max(headerBottom, CEventLayout::BottomOf(r)));
    LayOutHours(device, CEventLayout::RightOf(m_rcGrid) - 1);
}

void CDayViewCtrl::Paint(QPainter& painter)
{
    const CalendarPalette& colours = Palette();
    const int ux = UnitX();
    const int uy = UnitY();
    painter.setBackgroundMode(Qt::TransparentMode);
    FillHeaderBand(painter, m_rcHeader.adjusted(0, 0, ux, 2 * uy));
    m_header.PaintTexts(painter, IsPrinting(), colours.clrDeep);
    DrawArrow(painter, m_header.PartRect(CNavigationHeader::prevArrow), false, m_nHotElement == -101);
    DrawArrow(painter, m_header.PartRect(CNavigationHeader::nextArrow), true, m_nHotElement == -102);
    const QPen outline(ToQColor(colours.clrDark), ux);
    const int labelRight = CEventLayout::RightOf(m_rcLabels);
    const int gridRight = CEventLayout::RightOf(m_rcGrid);
    const int gridBottom = CEventLayout::BottomOf(m_rcGrid);
    const int headerBottom = CEventLayout::BottomOf(m_rcHeader);
    painter.setPen(outline);
    painter.setBrush(ToQColor(colours.clrPale));
    painter.drawRect(CEventLayout::FromEdges(m_rcLabels.x(), m_rcLabels.y(), labelRight + 2 * ux, gridBottom));
    painter.drawLine(m_rcLabels.x(), headerBottom, gridRight, headerBottom);
    painter.setBrush(Qt::white);
    painter.drawRect(CEventLayout::FromEdges(labelRight + ux, m_rcGrid.y(), gridRight, gridBottom));
    painter.setBrush(Qt::NoBrush);

    painter.save();
    // On screen the hours scroll and have to be cut off at the grid's edges; a printout is drawn
    // unclipped.
    if (!IsPrinting())
        painter.setClipRect(CEventLayout::FromEdges(m_rcLabels.x(), m_rcGrid.y(), gridRight, gridBottom + uy));
    PaintHourLines(painter, gridRight - 6 * ux - ScrollBarWidth());
    painter.restore();
    painter.setPen(outline);
    painter.drawLine(labelRight + ux, m_rcLabels.y(), labelRight + ux, gridBottom);

    painter.save();
    // This clip starts just under the header, not at the grid's top, because the all-day items lie
    // in the strip between them.
    if (!IsPrinting())
        painter.setClipRect(CEventLayout::FromEdges(m_rcLabels.x(), headerBottom + ux, gridRight, gridBottom - uy));
    const int scroll = IsPrinting() ? 0 : ScrollPos();
    const int left = m_rcGrid.x() + 12 * ux;
    const int right = std::max(left, gridRight - 12 * ux - ScrollBarWidth());
    // As high as all the hours together and moved up by the scroll position, so it may start above
    // the grid: grid top 60, unit 1, 24 hours of 40 and scroll 100 give -39 to 921.
    const QRect events = CEventLayout::FromEdges(left, m_rcGrid.y() + uy - scroll, right,
                                                 m_rcGrid.y() + HourCount() * m_nHourHeight + uy - scroll);
    // Takes no scroll offset, so the strip stays in place while the hours move. The maximum keeps
    // its height from going negative when Layout had to pull the grid's top up.
    const QRect allDay = CEventLayout::FromEdges(left, headerBottom + 2 * uy, right, std::max(headerBottom + 2 * uy, m_rcGrid.y() - uy));
    const QRect day = CEventLayout::FromEdges(left, headerBottom + uy, right, std::max(headerBottom + uy, gridBottom));
    DrawEvents(painter, CalendarArithmetic::ToDate(m_stDate), events, &allDay, day, 2, CAL_VIEW_DAY);
    painter.restore();
}

void CDayViewCtrl::CollectEvents()
{
    const DATE day = CalendarArithmetic::ToDate(m_stDate);
    CollectEventsInRange(day, day);
}

DATE CDayViewCtrl::DateTimeFromPoint(QPoint point) const
{
    const DATE day = CalendarArithmetic::ToDate(m_stDate);
    // A point outside the grid, or one for which TimeInGrid finds no time, falls through to the
    // shown day at the current time.
    if (m_rcGrid.contains(point))
        if (const std::optional<DATE> time = TimeInGrid(day, point.y()))
            return *time;
    return TodayAtCurrentTime(day);
}

void CDayViewCtrl::InvalidateEvents()
{
    // Leaves out the scroll bar and 6 pixels beside it, so a change of items does not repaint
    // them.
    update(CEventLayout::FromEdges(m_rcLabels.x(), m_rcHeader.y(), CEventLayout::RightOf(m_rcGrid) - ScrollBarWidth() - 6,
                                   CEventLayout::BottomOf(m_rcGrid) + 1));
}

void CDayViewCtrl::mousePressEvent(QMouseEvent* event)
{
    // The base comes first, so a press it handles among the items never reaches the navigation.
    if (PressHandledByBase(event, m_rcItems))
        return;
    const QPoint point = event->position().toPoint();
    const CNavigationHeader::Part part = m_header.PartAt(point);
    const int step = CNavigationHeader::StepOf(part);
    if (step == 0)
        return;
    CalendarArithmetic::AddDays(m_stDate, step);
    NormalizeDate(m_stDate, true);
    // The pointer is still over the part after the jump, so it is marked hot without waiting for a
    // mouse move.
    SetHotElement(ElementOf(part));
    update();
}

void CDayViewCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (TrackMouse(point))
        return;
    // While a button is held, Qt also delivers moves from outside the widget; these clear the hot
    // part.
    TrackNavigation(rect().contains(point) ? ElementOf(m_header.PartAt(point)) : CAL_HOT_NONE);
}

void CDayViewCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Double clicks on the header's parts or title end here, so they do not set off the base's
    // double-click action.
    if (m_header.PartAt(point) != CNavigationHeader::none || m_header.Title().contains(point))
        return;
    CCalendarWnd::mouseDoubleClickEvent(event);
}
