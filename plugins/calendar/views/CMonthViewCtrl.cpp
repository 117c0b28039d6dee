/*
 * Shows and navigates one month, with m_stDate serving both as the selected date and as the choice
 * of month, so selecting a day of a neighbouring month also turns the page. Layout computes the
 * rectangles that Paint and the mouse handlers then read, so it has to run before them. Cells are
 * addressed by an index counting days from the first of the month, with 0 for the 1st and negative
 * values for the days before it. Header parts use codes from -101 downwards, which lets both kinds
 * share m_nHotElement.
 */
#include "plugins/calendar/views/CMonthViewCtrl.h"

#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDisplay.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

CMonthViewCtrl::CMonthViewCtrl(int controlId, QWidget* parent)
    : CCellGridWnd(controlId, parent)
{
}

// Arrows and names use different offsets, which leaves -103 unused. Paint compares against the
// literal arrow codes, so a change here must be made there too.
int CMonthViewCtrl::ElementOf(CNavigationHeader::Part part)
{
    switch (part) {
    case CNavigationHeader::none:
        return CAL_HOT_NONE;
    case CNavigationHeader::prevArrow:
    case CNavigationHeader::nextArrow:
        return -101 - int(part);
    default:
        return -102 - int(part);
    }
}

// Goes month by month rather than adding the whole count, so wMonth is off by no more than one, at
// 0 or 13, when NormalizeDate gets it. Zero months just repaints.
void CMonthViewCtrl::StepMonths(int months)
{
    for (int k = 0; k < std::abs(months); ++k) {
        m_stDate.wMonth = WORD(m_stDate.wMonth + (months < 0 ? -1 : 1));
        NormalizeDate(m_stDate, true);
    }
    update();
}

void CMonthViewCtrl::Layout(const QPaintDevice& device, const QRect& r)
{
    CCalendarWnd::Layout(device, r);
    // The fonts must be scaled to the device before they are measured below, or the header rows
    // and margins would not fit the text on a printer.
    ScaleGridFonts(device);
    auto* paintDevice = &const_cast<QPaintDevice&>(device);
    const int ux = UnitX();
    const int uy = UnitY();
    QString names[4];
    const int steps[4] = {-2, -1, 1, 2};
    // The added 12 keeps the remainder from going negative: for January, two months back is (0 +
    // 12 - 2) % 12 = 10, the entry for November.
    for (int k = 0; k < 4; ++k)
        names[k] = m_strMonthNames[(m_stDate.wMonth - 1 + 12 + steps[k]) % 12];
    m_header.Layout(device, r, ux, QStringLiteral("%1 %2").arg(m_strMonthNames[m_stDate.wMonth - 1]).arg(m_stDate.wYear), names);
    const int bandBottom = CEventLayout::BottomOf(m_header.Band());
    const int right = CEventLayout::RightOf(r);
    const int bottom = CEventLayout::BottomOf(r);
    // The max calls here and below keep widths and heights from turning negative in a very small
    // window.
    m_rcFrame = CEventLayout::FromEdges(r.x(), bandBottom + uy, right, std::max(bandBottom + uy, bottom));
    const int n = QFontMetrics(m_fontWeekNumber.Font(), paintDevice).height();
    const int nameHeight = QFontMetrics(m_fontHeader.Font(), paintDevice).height();
    // The height of the week number font, not its width, sets this margin: a height of 12 with
    // unit 1 puts the grid at 20 and the week number strip at 4 to 20.
    const int gridLeft = r.x() + n + 8 * uy;
    const int gridRight = std::max(gridLeft, right - 4 * ux);
    // With the header band ending at 30, unit 1 and a name height of 14, the weekday row spans 35
    // to 53 and the grid starts at 54.
    m_rcWeekdays = CEventLayout::FromEdges(gridLeft, bandBottom + 5 * uy, gridRight, bandBottom + 9 * uy + nameHeight);
    const int top = CEventLayout::BottomOf(m_rcWeekdays) + uy;
    const int gridBottom = std::max(top, bottom - 4 * uy);
    m_rcWeekNumbers = CEventLayout::FromEdges(r.x() + 4 * uy, top, gridLeft, gridBottom);
    m_rcGrid = CEventLayout::FromEdges(gridLeft, top, gridRight, gridBottom);
}

// The fill is chosen by precedence: selection on screen, then days outside the month, then days
// off. In a 30-day month index 29 is the last day inside and 30 is already pale.
void CMonthViewCtrl::DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int index,
                                 int monthLength, bool)
{
    const CalendarPalette& colours = Palette();
    COLORREF fill = MakeColorRef(255, 255, 255);
    COLORREF text = colours.clrDark;
    // The whole date is compared because the grid can show the same day number twice, once from a
    // neighbouring month.
    const bool selected = date.wDay == m_stDate.wDay && date.wMonth == m_stDate.wMonth && date.wYear == m_stDate.wYear;
    if (!IsPrinting() && selected) {
        fill = colours.clrSelected;
    } else if (index < 0 || index >= monthLength) {
        fill = colours.clrPale;
        text = colours.clrBasic;
    } else if (DisplaySettings().bDaysOff[date.wDayOfWeek % 7]) {
        fill = colours.clrDayOff;
    }
    PaintCell(painter, cell, date, fill, text, QString::number(date.wDay), CAL_VIEW_MONTH);
}

void CMonthViewCtrl::Paint(QPainter& painter)
{
    const CalendarPalette& colours = Palette();
    const int ux = UnitX();
    painter.setBackgroundMode(Qt::TransparentMode);
    FillHeaderBand(painter, m_header.Band());
    m_header.PaintTexts(painter, IsPrinting(), colours.clrDeep);
    DrawArrow(painter, m_header.PartRect(CNavigationHeader::prevArrow), false, m_nHotElement == -101);
    DrawArrow(painter, m_header.PartRect(CNavigationHeader::nextArrow), true, m_nHotElement == -102);
    DrawWeekdayHeader(painter, m_rcWeekdays, colours.clrBasic);
    // The 1 is the day of the month the grid starts from, and CollectEvents and Rows must use the
    // same one so that items and rows match the cells.
    DrawDayGrid(painter, m_rcGrid, 1);

    const int rows = Rows();
    const int frameLeft = m_rcFrame.x();
    const int gridRight = CEventLayout::RightOf(m_rcGrid);
    const int gridBottom = CEventLayout::BottomOf(m_rcGrid);
    const QColor pale = ToQColor(colours.clrPale);
    // The pale margins go on after the cells and before the lines, so they cover what spills over
    // the grid but not the outline. They start one unit right of and below the grid to leave room
    // for it.
    painter.fillRect(CEventLayout::FromEdges(frameLeft, m_rcFrame.y(), CEventLayout::RightOf(m_rcFrame), m_rcWeekdays.y()), pale);
    painter.fillRect(CEventLayout::FromEdges(frameLeft, gridBottom + ux, CEventLayout::RightOf(m_rcFrame), CEventLayout::BottomOf(m_rcFrame)), pale);
    painter.fillRect(CEventLayout::FromEdges(gridRight + ux, m_rcFrame.y(), CEventLayout::RightOf(m_rcFrame), CEventLayout::BottomOf(m_rcFrame)), pale);
    painter.fillRect(CEventLayout::FromEdges(frameLeft, m_rcFrame.y(), frameLeft + 3 * ux, CEventLayout::BottomOf(m_rcFrame)), pale);
    painter.fillRect(CEventLayout::FromEdges(frameLeft, m_rcWeekdays.y(), m_rcWeekdays.x(), m_rcGrid.y()), pale);

    painter.setPen(QPen(ToQColor(colours.clrDark), ux));
    painter.setBrush(Qt::NoBrush);
    // drawRect reaches one pixel beyond the width and height of its rectangle, hence the shrink
    // that keeps the frame inside.
    painter.drawRect(m_rcFrame.adjusted(0, 0, -1, -1));
    painter.drawRect(CEventLayout::FromEdges(m_rcWeekdays.x(), m_rcWeekdays.y(), gridRight + ux, gridBottom + UnitY()));
    PaintGridLines(painter, rows, frameLeft + 3 * ux);
    // m_stDate may be any day of the month, while row numbering has to start from the first.
    SYSTEMTIME first = m_stDate;
    first.wDay = 1;
    PaintWeekNumbers(painter, rows, first, colours.clrPale);
}

void CMonthViewCtrl::CollectEvents()
{
    CollectGridEvents(1);
}

// A point outside the cells counts as the first of the month.
DATE CMonthViewCtrl::DateTimeFromPoint(QPoint point) const
{
    const int index = CellIndexAt(point);
    return FirstOfMonthAtCurrentTime(index == CAL_HOT_NONE ? 0 : index);
}

void CMonthViewCtrl::mousePressEvent(QMouseEvent* event)
{
    // The base class gets the press first, then the header, and what is left can select a cell.
    if (PressHandledByBase(event, m_rcGrid))
        return;
    const QPoint point = event->position().toPoint();
    if (const int step = CNavigationHeader::StepOf(m_header.PartAt(point)); step != 0) {
        StepMonths(step);
        return;
    }
    const int index = PressCell(point);
    if (index == CAL_HOT_NONE)
        return;
    // Moves by the difference of day numbers: from the 15th, index 19 gives 19 - 15 + 1 = 5 and so
    // the 20th. A negative index leads into the previous month.
    CalendarArithmetic::AddDays(m_stDate, index - m_stDate.wDay + 1);
    NormalizeDate(m_stDate, true);
    update();
}

void CMonthViewCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (TrackMouse(point))
        return;
    int element = CAL_HOT_NONE;
    if (rect().contains(point)) {
        element = ElementOf(m_header.PartAt(point));
        if (element == CAL_HOT_NONE)
            element = CellIndexAt(point);
    }
    // Mouse moves come often, so a repaint is asked for only when SetHotElement returns true.
    if (SetHotElement(element))
        update();
}

void CMonthViewCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Double clicks on the header stop here, so the base class does not treat them as clicks on a
    // day.
    if (m_header.PartAt(point) != CNavigationHeader::none || m_header.Title().contains(point))
        return;
    CCalendarWnd::mouseDoubleClickEvent(event);
}

void CMonthViewCtrl::wheelEvent(QWheelEvent* event)
{
    // One month per wheel event, however large the delta. A negative delta goes forward.
    StepMonths(event->angleDelta().y() <= 0 ? 1 : -1);
}
