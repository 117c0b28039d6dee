/*
 * Shows four week rows that scroll independently of the selected day. m_stDate holds the first day
 * of the top row and m_stSelected the chosen day, which GetDate reports, so code here must take
 * care which of the two it means. SetDate and StepWeeks move the top row, while a click on a cell
 * changes just the selection. Layout splits the window into the calendar and an arrow column on
 * the right, and painting and hit testing use the rectangles it stores. Cell indices count days
 * from the first of the month that m_stDate lies in, not from the first visible cell.
 */
#include "plugins/calendar/views/CMultiWeekViewCtrl.h"

#include "plugins/calendar/views/CalendarArithmetic.h"
#include "plugins/calendar/views/ICalendarViewParent.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarGradients.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Negative when the second date lies before the first, which StepWeeks relies on to tell that the
// selection is above the grid.
int DaysBetween(const SYSTEMTIME& from, const SYSTEMTIME& to)
{
    return int(CalendarArithmetic::ToDate(to) - CalendarArithmetic::ToDate(from));
}
} // namespace

CMultiWeekViewCtrl::CMultiWeekViewCtrl(int controlId, QWidget* parent)
    : CCellGridWnd(controlId, parent)
{
    m_nRows = 4;
    m_fontYear.Create(8, 400, false, 0, QStringLiteral("Times New Roman"));
    for (int month = 1; month <= 12; ++month)
        m_strMonthNames[month - 1] = CalendarDateText::LocalMonthName(month, true);
    // The selection must be saved before m_stDate is moved back to the start of its row. For the
    // 15th in column 2 the row starts on the 13th.
    m_stSelected = m_stDate;
    CalendarArithmetic::AddDays(m_stDate, -CalendarArithmetic::Column(m_stDate.wDay, m_stDate.wMonth, m_stDate.wYear));
}

// Puts the given day in the top row and selects it. The date is normalized before it is copied, so
// the selection gets the corrected value and the row start is derived from it.
void CMultiWeekViewCtrl::SetDate(const SYSTEMTIME& date)
{
    m_stDate = date;
    NormalizeDate(m_stDate, true);
    m_stSelected = m_stDate;
    CalendarArithmetic::AddDays(m_stDate, -CalendarArithmetic::Column(m_stDate.wDay, m_stDate.wMonth, m_stDate.wYear));
    CollectEvents();
    Layout(*this, rect());
    update();
}

// Reports the selected day rather than m_stDate, which here is just the start of the grid. The
// result goes into the caller's structure, whose pointer is handed back.
SYSTEMTIME* CMultiWeekViewCtrl::GetDate(SYSTEMTIME* out) const
{
    *out = m_stSelected;
    return out;
}

// The month that owns most of the top row; days of other months are painted pale. In a 31-day
// month, a row starting on the 28th has four days of it and keeps it, while one starting on the
// 29th has three and passes to the next month. The remainder turns December into January.
int CMultiWeekViewCtrl::MainMonth() const
{
    const int length = CalendarArithmetic::MonthLength(m_stDate.wMonth, m_stDate.wYear);
    if (length - m_stDate.wDay < 3)
        return m_stDate.wMonth % 12 + 1;
    return m_stDate.wMonth;
}

// Moves the grid and keeps a visible selection visible. A single step leaves the selection on its
// date unless that row is about to scroll out, and larger steps carry it along in the same cell.
void CMultiWeekViewCtrl::StepWeeks(int weeks)
{
    // Must be measured before m_stDate moves. Offsets 0 to 6 are the top row, which leaves on a
    // step forward, and 21 to 27 the bottom row, which leaves on a step back.
    const int offset = DaysBetween(m_stDate, m_stSelected);
    if (weeks == 1 && offset >= 0 && offset < 7)
        CalendarArithmetic::AddDays(m_stSelected, 7);
    else if (weeks == -1 && offset >= 21 && offset < 28)
        CalendarArithmetic::AddDays(m_stSelected, -7);
    else if (weeks != 1 && weeks != -1)
        CalendarArithmetic::AddDays(m_stSelected, 7 * weeks);
    CalendarArithmetic::AddDays(m_stDate, 7 * weeks);
    NormalizeDate(m_stDate, true);
    update();
}

void CMultiWeekViewCtrl::Layout(const QPaintDevice& device, const QRect& r)
{
    CCalendarWnd::Layout(device, r);
    ScaleGridFonts(device);
    m_fontYear.ScaleToDevice(device);
    auto* paintDevice = &const_cast<QPaintDevice&>(device);
    const int ux = UnitX();
    const int uy = UnitY();
    const int right = CEventLayout::RightOf(r);
    const int bottom = CEventLayout::BottomOf(r);
    const int d = QFontMetrics(m_fontWeekNumber.Font(), paintDevice).boundingRect(QStringLiteral("5")).height();
    const int y4 = 4 * uy;
    // The arrow column is 32 units wide and takes its space first; the calendar gets what remains.
    // In a window narrower than that, the calendar shrinks to nothing instead of going negative.
    const int arrowLeft = std::max(r.x(), right - 32 * uy);
    m_rcArrows = CEventLayout::FromEdges(arrowLeft, r.y(), right, bottom);
    m_rcOuter = CEventLayout::FromEdges(r.x(), r.y(), arrowLeft, bottom);
    // The left margin holds the week numbers and is sized by the height of a digit, so a height of
    // 8 with unit 1 starts the grid at 16.
    const int left = r.x() + 8 * uy + d;
    const int gridRight = std::max(left, arrowLeft - 4 * ux);
    const int nameHeight = QFontMetrics(m_fontHeader.Font(), paintDevice).height();
    m_rcWeekdays = CEventLayout::FromEdges(left, r.y() + y4, gridRight, r.y() + y4 + nameHeight + y4);
    const int top = CEventLayout::BottomOf(m_rcWeekdays) + uy;
    const int gridBottom = std::max(top, bottom - y4);
    m_rcGrid = CEventLayout::FromEdges(left, top, gridRight, gridBottom);
    m_rcWeekNumbers = CEventLayout::FromEdges(r.x() + y4, top, left, gridBottom);
    // A sample of four digits reserves the width for the year. The result can be wider than the
    // left margin and reach into the weekday row, which Paint allows for when it draws the
    // separator.
    const int yearWidth = QFontMetrics(m_fontYear.Font(), paintDevice).horizontalAdvance(QStringLiteral("2008"));
    m_rcYear = CEventLayout::FromEdges(r.x() + y4, r.y() + 5 * uy, r.x() + 8 * uy + yearWidth, CEventLayout::BottomOf(m_rcWeekdays));
    // A width of 16 units after an inset of 8 centres the arrows in the 32-unit column.
    const int x = arrowLeft + 8 * uy;
    const int w = 16 * uy;
    m_rcWeekUp = QRect(x, top + 8 * uy, w, 16 * uy);
    m_rcWeekDown = QRect(x, bottom - 8 * uy - 16 * uy, w, 16 * uy);
    m_rcFourUp = QRect(x, top + m_rcGrid.height() / 3 - 16 * uy, w, 32 * uy);
    // Mirrors the upper button: its lower edge is as far from the bottom as the upper one's top is
    // from the top. In a view from 0 to 300 with the upper at 102 and unit 1, this one starts at
    // 300 - 102 - 32 = 166 and ends at 198.
    m_rcFourDown = QRect(x, bottom - (m_rcFourUp.y() - r.y()) - 32 * uy, w, 32 * uy);
}

// For a cell index or no element the result is an empty rectangle, which contains no point.
QRect CMultiWeekViewCtrl::ElementRect(int element) const
{
    switch (element) {
    case hotWeekUp:
        return m_rcWeekUp;
    case hotWeekDown:
        return m_rcWeekDown;
    case hotFourUp:
        return m_rcFourUp;
    case hotFourDown:
        return m_rcFourDown;
    default:
        return {};
    }
}

// Arrows are tested before cells. The result is an arrow code, a cell index or CAL_HOT_NONE, the
// same values that m_nHotElement takes.
int CMultiWeekViewCtrl::ElementAt(QPoint point) const
{
    for (const int element : {hotWeekUp, hotWeekDown, hotFourUp, hotFourDown})
        if (ElementRect(element).contains(point))
            return element;
    return CellIndexAt(point);
}

void CMultiWeekViewCtrl::PaintArrows(QPainter& painter) const
{
    // Saved and restored so that the missing pen and the arrow brush do not carry over into the
    // rest of Paint.
    painter.save();
    if (GradientsAvailable(painter)) {
        const QColor face = palette().color(QPalette::Button);
        const COLORREF faceRef = MakeColorRef(face.red(), face.green(), face.blue());
        // The upper half takes the odd pixel and the lower starts at its height, so they meet
        // without a gap: a height of 301 splits into 151 and 150.
        const QRect top = m_rcArrows.adjusted(0, 0, 0, -m_rcArrows.height() / 2);
        FillGradient(painter, top, faceRef, MakeColorRef(255, 255, 255), true);
        FillGradient(painter, m_rcArrows.adjusted(0, top.height(), 0, 0), MakeColorRef(255, 255, 255), faceRef, true);
    }
    painter.setPen(Qt::NoPen);
    // A triangle as wide at its base as the rectangle is high.
    const auto triangle = [&](const QRect& box, bool up, int element) {
        painter.setBrush(ToQColor(m_nHotElement == element ? Palette().clrBasic : Palette().clrDark));
        const int cx = box.x() + box.width() / 2;
        const int half = box.height() / 2;
        const int top = box.y();
        const int bottom = CEventLayout::BottomOf(box);
        if (up)
            painter.drawPolygon(QPolygon{QPoint(cx, top), QPoint(cx - half, bottom), QPoint(cx + half, bottom)});
        else
            painter.drawPolygon(QPolygon{QPoint(cx, bottom), QPoint(cx - half, top), QPoint(cx + half, top)});
    };
    triangle(m_rcWeekUp, true, hotWeekUp);
    triangle(m_rcWeekDown, false, hotWeekDown);
    // Each four-week button is a pair of triangles shifted by 14 pixels. In a box 32 high they
    // cover 0 to 18 and 14 to 32, overlapping by 4. Fixed pixels suffice because Paint leaves the
    // arrows out when printing.
    for (const auto& [box, up, element] : {std::tuple{m_rcFourUp, true, int(hotFourUp)}, std::tuple{m_rcFourDown, false, int(hotFourDown)}}) {
        triangle(box.adjusted(0, 0, 0, -14), up, element);
        triangle(box.adjusted(0, 14, 0, 0), up, element);
    }
    painter.restore();
}

// Depends on cells being drawn in date order, because the month name is added by comparing with
// the cell before.
void CMultiWeekViewCtrl::DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int, int,
                                     bool firstCell)
{
    const CalendarPalette& colours = Palette();
    QString number = QString::number(date.wDay);
    // The first cell and each change of month carry the name, so cells for the 30th, 31st and 1st
    // show it on the 1st, and on the 30th if the grid begins there.
    if (firstCell || date.wMonth != m_nLastMonthDrawn)
        number += QLatin1Char(' ') + m_strMonthNames[date.wMonth - 1];
    m_nLastMonthDrawn = date.wMonth;
    COLORREF fill = MakeColorRef(255, 255, 255);
    COLORREF text = colours.clrDark;
    const bool selected = date.wDay == m_stSelected.wDay && date.wMonth == m_stSelected.wMonth
                          && date.wYear == m_stSelected.wYear;
    if (!IsPrinting() && selected) {
        fill = colours.clrSelected;
    } else if (date.wMonth != MainMonth()) {
        fill = colours.clrPale;
        text = colours.clrBasic;
    } else if (DisplaySettings().bDaysOff[date.wDayOfWeek % 7]) {
        fill = colours.clrDayOff;
    }
    PaintCell(painter, cell, date, fill, text, number, CAL_VIEW_MULTIWEEK);
}

void CMultiWeekViewCtrl::Paint(QPainter& painter)
{
    const CalendarPalette& colours = Palette();
    const int ux = UnitX();
    const int uy = UnitY();
    painter.setBackgroundMode(Qt::TransparentMode);
    if (!IsPrinting())
        PaintArrows(painter);
    DrawWeekdayHeader(painter, m_rcWeekdays, colours.clrBasic);
    // No month is 0, so the month left over from the previous paint cannot suppress a name.
    m_nLastMonthDrawn = 0;
    // The grid starts at the day number of m_stDate. CollectEvents passes the same value, which
    // keeps items in the cells of their dates.
    DrawDayGrid(painter, m_rcGrid, m_stDate.wDay);
    const int gridRight = CEventLayout::RightOf(m_rcGrid);
    const int gridBottom = CEventLayout::BottomOf(m_rcGrid);
    const int outerLeft = m_rcOuter.x();
    // The margins are filled after the cells to cover any spill and before the outlines, which
    // would otherwise be painted over.
    painter.fillRect(CEventLayout::FromEdges(outerLeft, m_rcOuter.y(), CEventLayout::RightOf(m_rcOuter), m_rcWeekdays.y()), Qt::white);
    painter.fillRect(CEventLayout::FromEdges(outerLeft, gridBottom + ux, CEventLayout::RightOf(m_rcOuter), CEventLayout::BottomOf(m_rcOuter)), Qt::white);
    painter.fillRect(CEventLayout::FromEdges(gridRight + ux, m_rcOuter.y(), CEventLayout::RightOf(m_rcOuter), CEventLayout::BottomOf(m_rcOuter)), Qt::white);

    painter.setPen(QPen(ToQColor(colours.clrDark), ux));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_rcOuter.adjusted(0, 0, -1, -1));
    painter.drawRect(CEventLayout::FromEdges(m_rcWeekdays.x(), m_rcWeekdays.y(), gridRight + 1, gridBottom + 1));
    const int lineLeft = outerLeft + 3 * ux;
    PaintGridLines(painter, 4, lineLeft);
    painter.drawLine(lineLeft, m_rcOuter.y() + 4 * uy, lineLeft, gridBottom);
    painter.drawLine(lineLeft, m_rcOuter.y() + 4 * uy, m_rcWeekdays.x(), m_rcOuter.y() + 4 * uy);
    // The separator stands at the grid's left edge or at the end of the year text, whichever is
    // further right: with the grid at 16 and the year ending at 28, it is drawn at 28.
    const int yearRight = std::max(m_rcWeekdays.x(), CEventLayout::RightOf(m_rcYear));
    painter.drawLine(yearRight, m_rcOuter.y() + 5 * uy, yearRight, m_rcGrid.y() + uy);
    PaintWeekNumbers(painter, 4, m_stDate, MakeColorRef(255, 255, 255));
    painter.setFont(m_fontYear.Font());
    painter.setPen(ToQColor(colours.clrDark));
    // This is the year of the first visible day, also when later rows belong to the next one.
    painter.drawText(m_rcYear, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_stDate.wYear));
}

void CMultiWeekViewCtrl::CollectEvents()
{
    CollectGridEvents(m_stDate.wDay);
}

DATE CMultiWeekViewCtrl::DateTimeFromPoint(QPoint point) const
{
    const int index = CellIndexAt(point);
    if (index != CAL_HOT_NONE)
        return FirstOfMonthAtCurrentTime(index);
    // Outside the cells the first visible day is used: if the grid starts on the 13th, the index
    // is 12.
    return FirstOfMonthAtCurrentTime(m_stDate.wDay - 1);
}

void CMultiWeekViewCtrl::mousePressEvent(QMouseEvent* event)
{
    if (PressHandledByBase(event, m_rcGrid))
        return;
    const QPoint point = event->position().toPoint();
    // Arrows act at once and return, so a press on them never reaches cell selection.
    switch (ElementAt(point)) {
    case hotWeekUp:
        StepWeeks(-1);
        return;
    case hotWeekDown:
        StepWeeks(1);
        return;
    case hotFourUp:
        StepWeeks(-4);
        return;
    case hotFourDown:
        StepWeeks(4);
        return;
    default:
        break;
    }
    const int index = PressCell(point);
    if (index == CAL_HOT_NONE)
        return;
    // The index counts from the first of the month of m_stDate, so the day is found from there: 20
    // gives the 21st, and 33 in a 31-day month runs on to the 3rd of the next.
    SYSTEMTIME first = m_stDate;
    first.wDay = 1;
    CalendarArithmetic::AddDays(first, index);
    m_stSelected = first;
    // m_stDate stays as it is, so the rows do not scroll under the mouse, and the change of
    // selection has to be announced explicitly.
    Notify(CALN_DATE_CHANGED);
    update();
}

void CMultiWeekViewCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (TrackMouse(point))
        return;
    if (SetHotElement(rect().contains(point) ? ElementAt(point) : CAL_HOT_NONE))
        update();
}

void CMultiWeekViewCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int element = ElementAt(event->position().toPoint());
    // A range test that relies on the arrow codes being consecutive, with hotWeekUp the highest
    // and hotFourDown the lowest. Codes added between them would be treated as arrows too.
    if (element <= hotWeekUp && element >= hotFourDown)
        return;
    CCalendarWnd::mouseDoubleClickEvent(event);
}

void CMultiWeekViewCtrl::wheelEvent(QWheelEvent* event)
{
    // One week per wheel event regardless of the size of the delta, with a negative delta going
    // forward in time.
    StepWeeks(event->angleDelta().y() <= 0 ? 1 : -1);
}
