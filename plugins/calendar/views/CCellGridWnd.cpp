/*
 * Draws the parts of a day-cell grid and turns a point into a day index. The derived view supplies
 * the grid's first day through FirstGridDay, and the paint helpers are there for its own painting
 * to call. The code here only reads m_rcGrid, m_rcWeekdays and m_rcWeekNumbers, so they must be
 * laid out first. Lines and week numbers work out their row edges by the same formula, which must
 * stay in step.
 */
#include "plugins/calendar/views/CCellGridWnd.h"

#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarGradients.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

CCellGridWnd::CCellGridWnd(int controlId, QWidget* parent)
    : CCalendarWnd(controlId, parent)
{
    m_fontHeader.Create(11, 700, false, 0, QStringLiteral("Times New Roman"));
    m_fontWeekNumber.Create(11, 700, false, 900, QStringLiteral("Times New Roman"));
    m_fontNumber.Create(11, 400, false, 0, QStringLiteral("Times New Roman"));
}

void CCellGridWnd::ScaleGridFonts(const QPaintDevice& device)
{
    m_fontWeekNumber.ScaleToDevice(device);
    m_fontNumber.ScaleToDevice(device);
}

int CCellGridWnd::CellIndexAt(QPoint point) const
{
    return DayIndexFromPoint(m_rcGrid, point, FirstGridDay());
}

DATE CCellGridWnd::FirstOfMonthAtCurrentTime(int days) const
{
    // Works on a copy, so the shown date stays as it is. The clock time is added as a fraction of
    // a day, without seconds: at 18:00, days = 3 gives the 4th of the month plus 1080 / 1440 =
    // 0.75.
    SYSTEMTIME first = m_stDate;
    first.wDay = 1;
    const COleDateTime now = COleDateTime::GetCurrentTime();
    return CalendarArithmetic::ToDate(first) + days + (now.GetHour() * 60 + now.GetMinute()) / 1440.0;
}

int CCellGridWnd::PressCell(QPoint point)
{
    m_nPressedDay = CellIndexAt(point);
    return m_nPressedDay;
}

void CCellGridWnd::PaintCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, COLORREF fill,
                             COLORREF text, const QString& number, int viewCode)
{
    const int ux = UnitX();
    const int uy = UnitY();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const bool today = date.wYear == now.GetYear() && date.wMonth == now.GetMonth() && date.wDay == now.GetDay();
    const int right = CEventLayout::RightOf(cell);
    const int bottom = CEventLayout::BottomOf(cell);
    painter.save();
    if (today) {
        const QRect box = CEventLayout::FromEdges(cell.x() + ux, cell.y() + uy, right, bottom);
        painter.fillRect(box, ToQColor(fill));
        painter.setPen(QPen(ToQColor(Palette().clrDark), ux));
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen, QPainter's outline reaches one pixel past the rectangle, so the
        // box is shrunk to keep the frame on its fill.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    } else {
        painter.fillRect(CEventLayout::FromEdges(cell.x() + ux, cell.y() + uy, right + ux, bottom + ux), ToQColor(fill));
    }
    painter.setFont(m_fontNumber.Font());
    painter.setPen(ToQColor(text));
    const QFontMetrics metrics(m_fontNumber.Font(), painter.device());
    // drawText takes the baseline, so the ascent is added to put the number's top 5 units below
    // the cell's.
    painter.drawText(QPoint(cell.x() + 5 * ux, cell.y() + 5 * uy + metrics.ascent()), number);
    painter.restore();
    // The items start 2 units below the number. In a cell too low for both, the maximum makes the
    // area empty instead of negative: with y 0, height 20, unit 1 and text height 15, top and
    // bottom are both 22.
    const QRect area = CEventLayout::FromEdges(cell.x() + 2 * ux, cell.y() + 7 * uy + metrics.height(), right - ux,
                                               std::max(cell.y() + 7 * uy + metrics.height(), bottom - uy));
    DrawEvents(painter, CalendarArithmetic::ToDate(date), area, nullptr, area, 0, viewCode);
}

void CCellGridWnd::PaintWeekNumber(QPainter& painter, const QRect& cell, int number, COLORREF plain) const
{
    if (cell.isEmpty())
        return;
    painter.save();
    if (!IsPrinting() && GradientsAvailable(painter))
        FillGlassGradient(painter, cell, Palette().clrBasic, false);
    else
        painter.fillRect(cell, ToQColor(plain));
    painter.setFont(m_fontWeekNumber.Font());
    painter.setPen(ToQColor(Palette().clrHeaderText));
    painter.translate(cell.center());
    painter.rotate(-90);
    // The origin is now the cell's centre and the axes are turned, so width and height swap: a
    // cell 20 wide and 80 high gives (-40, -10, 80, 20).
    const QRect turned(-cell.height() / 2, -cell.width() / 2, cell.height(), cell.width());
    painter.drawText(turned, Qt::AlignCenter | Qt::TextSingleLine, QString::number(number));
    painter.restore();
}

void CCellGridWnd::PaintGridLines(QPainter& painter, int rows, int lineLeft) const
{
    const int gridRight = CEventLayout::RightOf(m_rcGrid);
    const int gridBottom = CEventLayout::BottomOf(m_rcGrid);
    // rows must be at least 1. Each edge is cut down from the exact product, so rounding does not
    // add up over the rows: height 102 in 4 rows gives 0, 25, 51, 76 and 102.
    const double rowHeight = double(m_rcGrid.height()) / rows;
    for (int i = 0; i <= rows; ++i) {
        const int y = m_rcGrid.y() + int(i * rowHeight);
        painter.drawLine(lineLeft, y, gridRight, y);
    }
    const int columns = GetVisibleDayCount();
    for (int k = 1; k < columns; ++k) {
        const int x = m_rcGrid.x() + int(double(m_rcGrid.width()) * k / columns);
        painter.drawLine(x, m_rcWeekdays.y(), x, gridBottom);
    }
    painter.drawLine(lineLeft, m_rcGrid.y(), lineLeft, gridBottom);
}

void CCellGridWnd::PaintWeekNumbers(QPainter& painter, int rows, const SYSTEMTIME& firstDay, COLORREF plain) const
{
    const double rowHeight = double(m_rcGrid.height()) / rows;
    SYSTEMTIME day = firstDay;
    for (int i = 0; i < rows; ++i, CalendarArithmetic::AddDays(day, 7)) {
        // Starts one unit below the row's top edge, which leaves the line there uncovered.
        const QRect cell = CEventLayout::FromEdges(m_rcWeekNumbers.x(), m_rcGrid.y() + int(i * rowHeight) + UnitY(),
                                                   CEventLayout::RightOf(m_rcWeekNumbers), m_rcGrid.y() + int((i + 1) * rowHeight));
        PaintWeekNumber(painter, cell, CalendarArithmetic::WeekOfYear(day.wDay, day.wMonth, day.wYear), plain);
    }
}
