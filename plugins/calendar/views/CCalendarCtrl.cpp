/*
 * Lays out, paints and drives with the mouse one month of day numbers. Layout turns the widget's
 * rectangle into title, arrow, weekday and grid rectangles; Paint draws into them and ElementAt
 * tests the mouse against them, so both depend on a current layout. A date change made here ends
 * in NormalizeDate with notification, which lays out again for the new month and year text and
 * tells the parent. A press on a day is merely remembered until the release confirms it.
 */
#include "plugins/calendar/views/CCalendarCtrl.h"

#include "plugins/calendar/views/CalendarArithmetic.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDisplay.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CCalendarCtrl::CCalendarCtrl(int controlId, QWidget* parent)
    : CCalendarWnd(controlId, parent)
{
    // Makes GetVisibleDayCount answer 7 even when the settings ask for working days only, so no
    // weekday is skipped in this grid.
    m_bAllDays = 1;
    // A month of 31 days that starts in the last column needs 6 + 31 = 37 cells, hence six rows of
    // seven. The fixed count also keeps the rows equally high from month to month.
    m_nRows = 6;
    m_fontTitle.Create(13, 400, false, 0, QStringLiteral("Times New Roman"));
    m_fontHeader.Create(11, 400, false, 0, QStringLiteral("Times New Roman"));
    m_fontNumber.Create(10, 400, false, 0, QStringLiteral("Times New Roman"));
    m_fontToday.Create(10, 700, false, 0, QStringLiteral("Times New Roman"));
    // The base constructor has already filled these names; two letters are kept for the narrow
    // columns.
    for (QString& name : m_strDayNames)
        name = name.left(2);
}

void CCalendarCtrl::SetDropDown(bool dropDown)
{
    m_bDropDown = dropDown;
    if (dropDown) {
        setWindowFlags(Qt::Popup);
        // Qt deletes the widget once it is closed, so a pointer to it must not be used after that.
        setAttribute(Qt::WA_DeleteOnClose);
        // The keyboard focus stays with the window that had it.
        setFocusPolicy(Qt::NoFocus);
    }
}

void CCalendarCtrl::showEvent(QShowEvent* event)
{
    // Showing the calendar also sends the parent a date notification, even when the date is
    // unchanged.
    NormalizeDate(m_stDate, true);
    CCalendarWnd::showEvent(event);
}

// NormalizeDate calls this on each notified date change; the override spares the walk through the
// event store that the base class would make.
void CCalendarCtrl::CollectEvents()
{
    // The small calendar paints no items; only the hour range follows the settings.
    m_vecEvents.clear();
}

void CCalendarCtrl::Layout(const QPaintDevice& device, const QRect& r)
{
    // Must come first: it sets the units that UnitX and UnitY return for this device and scales
    // the header font measured below.
    CCalendarWnd::Layout(device, r);
    m_fontTitle.ScaleToDevice(device);
    m_fontNumber.ScaleToDevice(device);
    m_fontToday.ScaleToDevice(device);
    // QFontMetrics wants a non-const device; it is used for measuring and not changed.
    auto* paintDevice = &const_cast<QPaintDevice&>(device);
    const int ux = UnitX();
    const int uy = UnitY();
    const QFontMetrics title(m_fontTitle.Font(), paintDevice);
    const QString month = m_strMonthNames[m_stDate.wMonth - 1];
    const QString year = QString::number(m_stDate.wYear);
    const int monthWidth = title.horizontalAdvance(month);
    const int yearWidth = title.horizontalAdvance(year);
    const int height = std::max(title.boundingRect(month).height(), title.boundingRect(year).height());
    // Centres month and year as one group, then moves left by the padding. With a width of 200,
    // texts of 50 and 30 and a unit of 1, left is (200 - 50 - 30 - 4) / 2 - 2 = 56 and the month
    // rectangle is 54 wide.
    const int left = r.x() + (r.width() - monthWidth - yearWidth - 4) / 2 - 2 * ux;
    m_rcMonth = QRect(left, r.y() + uy, monthWidth + 4 * ux, height);
    const int monthRight = CEventLayout::RightOf(m_rcMonth);
    // The edges differ by the text width plus 4 units, the same padding as the month has, after a
    // gap of 6 units.
    m_rcYear = CEventLayout::FromEdges(monthRight + 6 * ux, m_rcMonth.y(), monthRight + 10 * ux + yearWidth,
                                       CEventLayout::BottomOf(m_rcMonth));
    m_rcBand = CEventLayout::FromEdges(r.x(), r.y(), CEventLayout::RightOf(r), CEventLayout::BottomOf(m_rcMonth));
    // The arrows take 8 units at either end over the full height of the band.
    m_rcPrev = CEventLayout::FromEdges(r.x(), r.y(), r.x() + 8 * ux, CEventLayout::BottomOf(m_rcBand));
    m_rcNext = CEventLayout::FromEdges(CEventLayout::RightOf(r) - 8 * ux, r.y(), CEventLayout::RightOf(r),
                                       CEventLayout::BottomOf(m_rcBand));
    const int bandBottom = CEventLayout::BottomOf(m_rcBand);
    const int nameHeight = QFontMetrics(m_fontHeader.Font(), paintDevice).height();
    m_rcWeekdays = CEventLayout::FromEdges(r.x(), bandBottom + uy, CEventLayout::RightOf(r), bandBottom + 5 * uy + nameHeight);
    const int gridTop = CEventLayout::BottomOf(m_rcWeekdays) + uy;
    // In a window too short for the header the grid's bottom is held at its top instead of ending
    // above it.
    m_rcGrid = CEventLayout::FromEdges(r.x(), gridTop, CEventLayout::RightOf(r), std::max(gridTop, CEventLayout::BottomOf(r)));
}

void CCalendarCtrl::Paint(QPainter& painter)
{
    const CalendarPalette& colours = Palette();
    const int ux = UnitX();
    const int uy = UnitY();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    // The band is filled slightly beyond its rectangle and before the titles and arrows, which are
    // drawn over it.
    FillHeaderBand(painter, m_rcBand.adjusted(0, 0, ux, 2 * uy));
    painter.setFont(m_fontTitle.Font());
    painter.setPen(ToQColor(colours.clrDark));
    painter.drawText(m_rcMonth, Qt::AlignCenter | Qt::TextSingleLine, m_strMonthNames[m_stDate.wMonth - 1]);
    painter.drawText(m_rcYear, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_stDate.wYear));
    if (m_nHotElement == hotMonth || m_nHotElement == hotYear) {
        painter.setPen(QPen(ToQColor(colours.clrDark), ux));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect((m_nHotElement == hotMonth ? m_rcMonth : m_rcYear).adjusted(0, 0, -1, -1));
    }
    DrawArrow(painter, m_rcPrev, false, m_nHotElement == hotPrevArrow);
    DrawArrow(painter, m_rcNext, true, m_nHotElement == hotNextArrow);
    DrawWeekdayHeader(painter, m_rcWeekdays, AdjustLightness(colours.clrBasic, 20));
    // The grid starts from day 1 here, in ElementAt and in DateTimeFromPoint; the three must
    // agree, or the index under the mouse would mean another day than the one painted.
    DrawDayGrid(painter, m_rcGrid, 1);
}

// The index counts days from the first of the shown month: 0 is day 1, negative values belong to
// the month before, and monthLength is the first day of the month after. Later colour choices
// override earlier ones: selection, then today, then the pressed day, and last the text colour
// under the mouse.
void CCalendarCtrl::DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int index,
                                int monthLength, bool)
{
    const CalendarPalette& colours = Palette();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const bool selected = index == m_stDate.wDay - 1;
    const bool today = date.wYear == now.GetYear() && date.wMonth == now.GetMonth() && date.wDay == now.GetDay();
    // The hot element shares one number range with the arrow and title codes. Those start at -101,
    // while the leading cells of the grid have small negative indexes, so a hot title marks no
    // cell.
    const bool hot = index == m_nHotElement && !IsPrinting();
    COLORREF fill = index < 0 || index >= monthLength ? AdjustLightness(colours.clrPale, 10) : MakeColorRef(255, 255, 255);
    COLORREF text = colours.clrBasic;
    if (selected) {
        fill = colours.clrSelected;
        text = colours.clrDeep;
    }
    if (today)
        text = colours.clrDeep;
    if (m_bPressing && index == m_nPressedDay)
        fill = colours.clrDark;
    painter.save();
    if (hot) {
        painter.fillRect(cell, ToQColor(fill));
        painter.setPen(QPen(ToQColor(colours.clrDark), UnitX()));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        text = colours.clrBasic;
    } else {
        // Reaches one unit into the right and lower neighbours; cells drawn later paint over the
        // overlap.
        painter.fillRect(cell.adjusted(0, 0, UnitX(), UnitY()), ToQColor(fill));
    }
    painter.setFont((today ? m_fontToday : m_fontNumber).Font());
    painter.setPen(ToQColor(text));
    painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString::number(date.wDay));
    painter.restore();
}

// Returns 0 when the point is on no day. Otherwise whole days are added to the first of the month,
// which crosses month ends without a special case: in June, index -2 gives 30 May.
DATE CCalendarCtrl::DateTimeFromPoint(QPoint point) const
{
    const int index = DayIndexFromPoint(m_rcGrid, point, 1);
    if (index == CAL_HOT_NONE)
        return 0;
    SYSTEMTIME first = m_stDate;
    first.wDay = 1;
    return CalendarArithmetic::ToDate(first) + index;
}

// Answers with an Element code, a day index or CAL_HOT_NONE. The arrows are tested before the
// titles, so they win where a narrow window makes them overlap.
int CCalendarCtrl::ElementAt(QPoint point) const
{
    if (m_rcPrev.contains(point))
        return hotPrevArrow;
    if (m_rcNext.contains(point))
        return hotNextArrow;
    if (m_rcMonth.contains(point))
        return hotMonth;
    if (m_rcYear.contains(point))
        return hotYear;
    return DayIndexFromPoint(m_rcGrid, point, 1);
}

void CCalendarCtrl::FillMonthMenu(QMenu& menu) const
{
    for (int month = 1; month <= 12; ++month) {
        QAction* action = menu.addAction(m_strMonthNames[month - 1]);
        action->setData(month);
        action->setCheckable(true);
        action->setChecked(month == m_stDate.wMonth);
    }
}

void CCalendarCtrl::FillYearMenu(QMenu& menu) const
{
    // Offers three years either side of the current one, but none below 1: for 2024 the list runs
    // from 2021 to 2027.
    for (int year = std::max(1, m_stDate.wYear - 3); year <= m_stDate.wYear + 3; ++year) {
        QAction* action = menu.addAction(QString::number(year));
        action->setData(year);
        action->setCheckable(true);
        action->setChecked(year == m_stDate.wYear);
    }
}

std::optional<int> CCalendarCtrl::ChooseFromMenu(QMenu& menu, const QRect& under)
{
    // Blocks in the menu's own event loop until an item is picked or the menu is dismissed, which
    // gives null. The action belongs to the menu, so its value is read while the menu still
    // exists.
    const QAction* chosen = menu.exec(mapToGlobal(QPoint(under.x(), CEventLayout::BottomOf(under))));
    if (!chosen)
        return std::nullopt;
    return chosen->data().toInt();
}

void CCalendarCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A pop-up also receives presses outside its own area; such a press closes it and does nothing
    // more.
    if (m_bDropDown && !rect().contains(point)) {
        close();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CCalendarWnd::mousePressEvent(event);
        return;
    }
    const int element = ElementAt(point);
    switch (element) {
    case hotPrevArrow:
    case hotNextArrow:
        SetHotElement(element);
        // The step can leave month 0 or 13 for a moment. NormalizeDate must run before the month
        // is used as an index into the names.
        m_stDate.wMonth = WORD(m_stDate.wMonth + (element == hotPrevArrow ? -1 : 1));
        NormalizeDate(m_stDate, true);
        update();
        return;
    case hotMonth:
    case hotYear: {
        SetHotElement(element);
        // Requested before the menu opens, so the frame around the hot title can be painted while
        // the menu is up.
        update();
        QMenu menu(this);
        if (element == hotMonth)
            FillMonthMenu(menu);
        else
            FillYearMenu(menu);
        // A dismissed menu leaves the date alone and sends no notification.
        if (const std::optional<int> value = ChooseFromMenu(menu, element == hotMonth ? m_rcMonth : m_rcYear)) {
            if (element == hotMonth)
                m_stDate.wMonth = WORD(*value);
            else
                m_stDate.wYear = WORD(*value);
            NormalizeDate(m_stDate, true);
        }
        update();
        return;
    }
    case CAL_HOT_NONE:
        return;
    default:
        // The date does not change yet; mouseReleaseEvent decides whether the press counts.
        m_nPressedDay = element;
        m_bPressing = true;
        SetHotElement(element);
        update();
    }
}

// Turns the pressed index into a date, moving to the neighbouring month when the day lies outside
// the shown one.
void CCalendarCtrl::SelectPressedDay()
{
    const int length = CalendarArithmetic::MonthLength(m_stDate.wMonth, m_stDate.wYear);
    if (m_nPressedDay < 0) {
        m_stDate.wMonth = WORD(m_stDate.wMonth - 1);
        // The wrap to December comes before MonthLength is asked about the month.
        if (m_stDate.wMonth == 0) {
            m_stDate.wMonth = 12;
            m_stDate.wYear = WORD(m_stDate.wYear - 1);
        }
        // Counts back from the end of the earlier month: with 28 days and index -3, the day is 28
        // - 3 + 1 = 26.
        m_stDate.wDay = WORD(CalendarArithmetic::MonthLength(m_stDate.wMonth, m_stDate.wYear) + m_nPressedDay + 1);
    } else if (m_nPressedDay >= length) {
        // In a month of 31 days, index 33 gives 33 % 31 + 1 = 3, the third of the next month.
        m_stDate.wDay = WORD(m_nPressedDay % length + 1);
        m_stDate.wMonth = WORD(m_stDate.wMonth + 1);
    } else {
        m_stDate.wDay = WORD(m_nPressedDay + 1);
    }
    NormalizeDate(m_stDate, true);
}

void CCalendarCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Sliding off the day before letting go cancels the click. The selection must precede the
    // reset below, as it reads m_nPressedDay.
    if (m_bPressing && m_nHotElement == m_nPressedDay)
        SelectPressedDay();
    m_bPressing = false;
    m_nPressedDay = CAL_HOT_NONE;
    update();
}

void CCalendarCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // A grabbed mouse reports moves outside the widget too; they count as being over nothing.
    const int element = rect().contains(point) ? ElementAt(point) : CAL_HOT_NONE;
    if (SetHotElement(element))
        update();
    // Leaving the elements makes SetHotElement release the grab. While a day is held down it is
    // taken back, so that the release still arrives here and ends the press.
    if (m_bPressing && windowType() != Qt::Popup && QWidget::mouseGrabber() != this)
        grabMouse();
}
