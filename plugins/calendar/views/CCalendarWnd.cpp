/*
 * Holds what the calendar views share: the selected date, the day grid, the collected items, the
 * selection and printing. NormalizeDate is the hub for a changed date: it collects the items, lays
 * the window out and notifies the parent, and paintEvent later draws from that state. Painting,
 * hit testing and collecting for the grid walk the same cells through ForEachGridCell, so an index
 * means the same day in each. Screen and printer share the layout fields, so printing must lay out
 * for the screen again afterwards.
 */
#include "plugins/calendar/views/CCalendarWnd.h"

#include "plugins/calendar/views/CCalendarPrintOptions.h"
#include "plugins/calendar/views/CalendarArithmetic.h"
#include "plugins/calendar/views/CalendarKeyState.h"
#include "plugins/calendar/views/ICalendarViewParent.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarGradients.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {
// The weak pointers turn null when a window is destroyed, so the shared list never holds a
// dangling address.
std::array<QPointer<CCalendarWnd>, 5>& Windows()
{
    static std::array<QPointer<CCalendarWnd>, 5> windows;
    return windows;
}

// The star before all-day items in the cells: drawn here, gold on a transparent ground.
QPixmap MakeStar()
{
    QPixmap star(16, 16);
    star.fill(Qt::transparent);
    QPainter painter(&star);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        // Ten points at steps of 36 degrees alternate between the outer and inner radius, which
        // gives five tips. The start at -90 degrees points upwards, as y grows downwards: the
        // first point is (8, 0.5).
        const double radius = k % 2 == 0 ? 7.5 : 3.2;
        const double angle = -M_PI / 2 + k * M_PI / 5;
        const QPointF point(8 + radius * std::cos(angle), 8 + radius * std::sin(angle));
        if (k == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    painter.fillPath(path, QColor(240, 190, 30));
    painter.setPen(QColor(150, 110, 0));
    painter.drawPath(path);
    return star;
}

// Whole pixels for one layout unit, rounded down but at least 1: 96 and 144 dpi give 1, 192 dpi
// gives 2.
int Unit(int dpi)
{
    return std::max(1, dpi / 96);
}
} // namespace

CCalendarWnd::CCalendarWnd(int controlId, QWidget* parent)
    : QWidget(parent)
    , m_nId(controlId)
{
    m_window.SetObject(this);
    setFocusPolicy(Qt::ClickFocus);
    // Moves arrive without a button held, which the hover display needs.
    setMouseTracking(true);
    // Tells Qt not to clear the background; paintEvent must therefore cover the whole window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int month = 1; month <= 12; ++month)
        m_strMonthNames[month - 1] = CalendarDateText::LocalMonthName(month, false);
    for (int day = 0; day < 7; ++day)
        m_strDayNames[day] = CalendarDateText::LocalWeekdayName(day, true);
    m_font.Create(8, 400, false, 0, QFont().family());
    m_fontHeader.Create(8, 400, false, 0, QFont().family());
    m_stDate = CalendarArithmetic::FromDate(COleDateTime::GetCurrentTime().m_dt);
    // No notification here: during construction the virtual calls would not reach a derived view,
    // and the parent would hear from an unfinished window.
    NormalizeDate(m_stDate, false);
    m_imgStar = MakeStar();
}

CCalendarWnd::~CCalendarWnd() = default;

// Replaces the whole list; a null argument leaves its slot empty, and AllCalendarWindowsExist then
// answers false.
void CCalendarWnd::SetCalendarWindows(CCalendarWnd* day, CCalendarWnd* week, CCalendarWnd* multiWeek,
                                      CCalendarWnd* month, CCalendarWnd* miniMonth)
{
    Windows() = {day, week, multiWeek, month, miniMonth};
}

bool CCalendarWnd::AllCalendarWindowsExist()
{
    return std::all_of(Windows().begin(), Windows().end(), [](const QPointer<CCalendarWnd>& w) { return !w.isNull(); });
}

// Slots that were never set or whose window is gone come back null, so callers check each one.
std::array<CCalendarWnd*, 5> CCalendarWnd::CalendarWindows()
{
    std::array<CCalendarWnd*, 5> windows{};
    for (size_t k = 0; k < windows.size(); ++k)
        windows[k] = Windows()[k].data();
    return windows;
}

// Date.

SYSTEMTIME* CCalendarWnd::GetDate(SYSTEMTIME* out) const
{
    *out = m_stDate;
    return out;
}

// With time, the selected day is combined with the current clock time, not with a time stored in
// the selection.
COleDateTime CCalendarWnd::GetDateTime(bool withTime) const
{
    COleDateTime when(CalendarArithmetic::ToDate(m_stDate));
    if (withTime) {
        const COleDateTime now = COleDateTime::GetCurrentTime();
        when.SetDateTime(m_stDate.wYear, m_stDate.wMonth, m_stDate.wDay, now.GetHour(), now.GetMinute(), now.GetSecond());
    }
    return when;
}

void CCalendarWnd::SetDate(const SYSTEMTIME& date)
{
    // Refresh passes the member itself, which needs no copy.
    if (&date != &m_stDate)
        m_stDate = date;
    NormalizeDate(m_stDate, true);
    update();
}

void CCalendarWnd::SetDate(DATE date)
{
    SetDate(CalendarArithmetic::FromDate(date));
}

// With notify, the date should be m_stDate, because collecting and layout read that member and not
// the argument. Collecting comes before layout since it also sets the hour range, and the parent
// is told last, when the window's state is complete.
void CCalendarWnd::NormalizeDate(SYSTEMTIME& date, bool notify)
{
    CalendarArithmetic::Normalize(date);
    if (!notify)
        return;
    CollectEvents();
    Layout(*this, rect());
    Notify(CALN_DATE_CHANGED);
}

// Moves a time to a nearby half hour by going back 15 minutes and then forward to the next minute
// 0 or 30. 10:20 becomes 10:05 and then 10:30; 10:10 becomes 9:55 and then 10:00. A time whose
// minute is already 0 or 30 is returned unchanged.
DATE CCalendarWnd::SnapTime(DATE time)
{
    // Whole seconds remove the rounding error of the day fraction before minutes are compared.
    int64_t seconds = std::llround(time * 86400.0);
    // The added 60 keeps the result within 0 to 59 for negative times as well.
    const auto minuteOf = [](int64_t s) { return int(((s / 60) % 60 + 60) % 60); };
    if (minuteOf(seconds) % 30 == 0)
        return time;
    seconds -= 15 * 60;
    while (minuteOf(seconds) % 30 != 0)
        seconds += 60;
    return double(seconds) / 86400.0;
}

bool CCalendarWnd::IsDragStarted(QPoint point) const
{
    // A drag begins at 5 pixels sideways or 2 pixels up or down; smaller moves still count as a
    // click.
    return std::abs(point.x() - m_ptPress.x()) > 4 || std::abs(point.y() - m_ptPress.y()) > 1;
}

// True when the selected day falls on a weekday that the grid leaves out.
bool CCalendarWnd::IsHiddenDayOff() const
{
    const CalendarDisplaySettings& settings = DisplaySettings();
    return settings.bWorkingDaysOnly && !m_bAllDays && settings.bDaysOff[m_stDate.wDayOfWeek % 7];
}

BOOL CCalendarWnd::ShowEvent(CAlarmEvent* item)
{
    // The pointer is looked up in the store before the item is read, as it may have been removed.
    // A missing item just causes a repaint.
    if (!item || !CAlarmEventHolder::Instance().ContainsEvent(item)) {
        InvalidateEvents();
        return FALSE;
    }
    const DATE now = COleDateTime::GetCurrentTime().m_dt;
    DATE occurrence = item->FindOccurrence(now, TRUE);
    // Without an occurrence the view goes to the item's own start.
    if (occurrence == 0)
        occurrence = item->m_tmStart.m_dt;
    SetDate(occurrence);
    return TRUE;
}

// Day grid.

int CCalendarWnd::GetVisibleDayCount() const
{
    // The result lies between 1 and 7 and is used as a divisor for the cell width. Although the
    // method is const, it can change the shared settings, which affects the other views too.
    CalendarDisplaySettings& settings = DisplaySettings();
    if (!settings.bWorkingDaysOnly || m_bAllDays)
        return 7;
    const int working = int(std::count(std::begin(settings.bDaysOff), std::end(settings.bDaysOff), FALSE));
    if (working > 0)
        return working;
    // Every weekday a day off would leave nothing to show.
    std::fill(std::begin(settings.bDaysOff), std::end(settings.bDaysOff), FALSE);
    settings.bWorkingDaysOnly = FALSE;
    return 7;
}

// A positive m_nRows fixes the number of rows; otherwise there are as many weeks as the month
// touches.
int CCalendarWnd::GridRows(int firstDay) const
{
    if (m_nRows > 0)
        return m_nRows;
    const int c = CalendarArithmetic::Column(firstDay, m_stDate.wMonth, m_stDate.wYear);
    const int length = CalendarArithmetic::MonthLength(m_stDate.wMonth, m_stDate.wYear);
    // Adding 6 rounds up: 31 days starting in column 5 give 42 / 7 = 6 rows, and 28 days starting
    // in column 0 give 34 / 7 = 4.
    return (length + c + 6) / 7;
}

namespace {
// Visits the shown cells of the grid: (cell, date, day index, visit number).
template <class Visit>
void ForEachGridCell(const SYSTEMTIME& selected, int firstDay, int rows, int columns, bool skipDaysOff,
                     const QRect& rect, Visit visit)
{
    // The walk starts at the given day of the selected month and goes back to the start of that
    // week.
    SYSTEMTIME day = selected;
    day.wDay = WORD(firstDay);
    CalendarArithmetic::Normalize(day);
    const int c = CalendarArithmetic::Column(day.wDay, day.wMonth, day.wYear);
    CalendarArithmetic::AddDays(day, -c);
    // Zero is the first of the selected month. With firstDay 1 in column 3 the walk begins at
    // index -3, and the fourth cell is day 1.
    int index = firstDay - 1 - c;
    int shown = 0;
    // The width stays fractional so that the remainder is spread over the columns: 100 pixels in 7
    // columns give edges at 0, 14, 28, 42 and 57. One cell's right edge is computed like the next
    // one's left edge, which leaves no gaps.
    const double cellWidth = double(rect.width()) / columns;
    const double cellHeight = double(rect.height()) / rows;
    // Counts calendar days, not shown cells. A skipped day still advances index and date, so the
    // index remains a day offset, while shown alone decides the position.
    for (int k = 0; k < rows * 7; ++k, ++index, CalendarArithmetic::AddDays(day, 1)) {
        if (skipDaysOff && DisplaySettings().bDaysOff[day.wDayOfWeek % 7])
            continue;
        const int column = shown % columns;
        const int row = shown / columns;
        const int left = rect.x() + int(column * cellWidth);
        const int top = rect.y() + int(row * cellHeight);
        const int right = rect.x() + int((column + 1) * cellWidth);
        const int bottom = rect.y() + int((row + 1) * cellHeight);
        // A visitor that returns false ends the walk.
        if (!visit(CEventLayout::FromEdges(left, top, right, bottom), day, index, shown))
            return;
        ++shown;
    }
}
} // namespace

void CCalendarWnd::DrawDayGrid(QPainter& painter, const QRect& rect, int firstDay)
{
    const int columns = GetVisibleDayCount();
    const bool skip = DisplaySettings().bWorkingDaysOnly && !m_bAllDays;
    const int length = CalendarArithmetic::MonthLength(m_stDate.wMonth, m_stDate.wYear);
    ForEachGridCell(m_stDate, firstDay, GridRows(firstDay), columns, skip, rect,
                    [&](const QRect& cell, const SYSTEMTIME& date, int index, int shown) {
                        DrawDayCell(painter, cell, date, index, length, shown == 0);
                        return true;
                    });
}

// Days of the neighbouring months give a negative index or one past the month's length, so callers
// must compare with CAL_HOT_NONE and not test the sign.
int CCalendarWnd::DayIndexFromPoint(const QRect& rect, QPoint point, int firstDay) const
{
    const int columns = GetVisibleDayCount();
    const bool skip = DisplaySettings().bWorkingDaysOnly && !m_bAllDays;
    int found = CAL_HOT_NONE;
    ForEachGridCell(m_stDate, firstDay, GridRows(firstDay), columns, skip, rect,
                    [&](const QRect& cell, const SYSTEMTIME&, int index, int) {
                        if (!cell.contains(point))
                            return true;
                        found = index;
                        return false;
                    });
    return found;
}

// Empty by default; a view that draws the grid overrides it.
void CCalendarWnd::DrawDayCell(QPainter&, const QRect&, const SYSTEMTIME&, int, int, bool)
{
}

// Items of the shown range.

namespace {
// All-day items first, then by the time of day of their start.
void SortShownItems(std::vector<CAlarmEvent*>& items)
{
    // The fixed dates drop the item's own day, so only the time of day counts: 9:00 on Friday
    // sorts before 10:00 on Monday. The earlier year puts all-day items in front.
    const auto key = [](const CAlarmEvent* item) {
        if (item->m_bEventLastsAllDay)
            return COleDateTime(1700, 1, 1, 1, 1, 1).m_dt;
        const COleDateTime start = item->m_tmStart;
        return COleDateTime(2000, 1, 1, start.GetHour(), start.GetMinute(), 0).m_dt;
    };
    std::sort(items.begin(), items.end(), [&](const CAlarmEvent* a, const CAlarmEvent* b) { return key(a) < key(b); });
}
} // namespace

// The default covers the grid of the selected month; a view with another range overrides it.
void CCalendarWnd::CollectEvents()
{
    CollectGridEvents(1);
}

void CCalendarWnd::CollectEventsInRange(DATE firstDay, DATE lastDay)
{
    // Both ends are included and their times of day dropped. A last day before the first gives an
    // empty list, which still clears the items and resets the hours.
    std::vector<DATE> days;
    for (DATE day = std::floor(firstDay); day <= std::floor(lastDay); day += 1)
        days.push_back(day);
    CollectDays(days, false);
}

void CCalendarWnd::CollectGridEvents(int firstDay)
{
    std::vector<DATE> days;
    const bool skip = DisplaySettings().bWorkingDaysOnly && !m_bAllDays;
    // The cell rectangles are ignored here, so any size will do; what matters is that the same
    // days are visited as are painted.
    ForEachGridCell(m_stDate, firstDay, GridRows(firstDay), GetVisibleDayCount(), skip, QRect(0, 0, 7, 7),
                    [&](const QRect&, const SYSTEMTIME& date, int, int) {
                        days.push_back(CalendarArithmetic::ToDate(date));
                        return true;
                    });
    CollectDays(days, true);
}

// Fills m_vecEvents with pointers borrowed from the store and widens the hour range to fit the
// timed items. The range starts from the settings and only grows: hours 8 to 17 with an item from
// 6:30 to 18:15 become 6 to 18.
void CCalendarWnd::CollectDays(const std::vector<DATE>& days, bool grid)
{
    m_vecEvents.clear();
    m_nFirstHour = DisplaySettings().nStartHour;
    m_nLastHour = DisplaySettings().nEndHour;
    if (days.empty())
        return;
    // Single items far from the range are passed over before the day-by-day test, which a
    // large store would otherwise pay for every shown day.
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // Dereferenced below, which the test for an empty list has made possible.
    const auto [first, last] = std::minmax_element(days.begin(), days.end());
    std::vector<CAlarmEvent*> candidates;
    for (int i = 0; i < store.GetEventCount(); ++i) {
        CAlarmEvent* item = store.GetEvent(i);
        if (!item->m_bUseEvent)
            continue;
        // Keeps a day of margin on both sides and leaves the exact answer to CoversDay. Recurring
        // items always stay, since their own start and end do not tell when they recur.
        if (!item->IsRecurring() && (item->m_tmEnd.m_dt < *first - 1 || item->m_tmStart.m_dt >= *last + 2))
            continue;
        candidates.push_back(item);
    }
    for (const DATE day : days) {
        for (CAlarmEvent* item : candidates) {
            if (!item->CoversDay(day))
                continue;
            // The cells show only tasks with both a start and an end.
            if (item->m_bTask && !(DisplaySettings().bShowTasks && (!grid || (item->m_bStart && item->m_bEnd))))
                continue;
            if (!item->m_bEventLastsAllDay) {
                const double start = item->GetStartTimeOnDay(day);
                const double end = item->GetEndTimeOnDay(day);
                // The small addition keeps a whole hour whole: a product of 6.9999999999 for 7:00
                // would otherwise be cut to 6.
                m_nFirstHour = std::min(m_nFirstHour, int(std::floor(start * 24 + 1e-9)));
                // An item that goes on past midnight ends the day at 24:00.
                m_nLastHour = std::max(m_nLastHour, end >= 1.0 ? 23 : int(std::floor(end * 24 + 1e-9)));
            }
            // An item that spans several shown days is listed once, though its hours were counted
            // for each of them.
            if (std::find(m_vecEvents.begin(), m_vecEvents.end(), item) == m_vecEvents.end())
                m_vecEvents.push_back(item);
        }
    }
    SortShownItems(m_vecEvents);
}

int CCalendarWnd::TimeToY(int top, int bottom, DATE time) const
{
    // The day part is removed, so the position depends on the time of day alone.
    return CEventLayout::TimeToY(top, bottom, time - std::floor(time), m_nFirstHour, m_nHourHeight);
}

void CCalendarWnd::InvalidateEvents()
{
    update();
}

void CCalendarWnd::Refresh()
{
    // Drops the old pointers before the date is set again, which collects anew and also notifies
    // the parent although the date is the same.
    m_vecEvents.clear();
    SetDate(m_stDate);
}

// Selection: items that left the store are never handed out.

bool CCalendarWnd::SelectEvent(CAlarmEvent* item)
{
    // The old selection goes first, so a null or removed item leaves nothing selected.
    m_arrSelection.clear();
    if (!item || !CAlarmEventHolder::Instance().ContainsEvent(item))
        return false;
    m_arrSelection.push_back(item);
    return true;
}

bool CCalendarWnd::AddToSelection(CAlarmEvent* item)
{
    // Unlike SelectEvent, a refusal keeps the current selection; an item already in it is not
    // added twice.
    if (!item || !CAlarmEventHolder::Instance().ContainsEvent(item) || IsSelected(item))
        return false;
    m_arrSelection.push_back(item);
    return true;
}

void CCalendarWnd::RemoveFromSelection(CAlarmEvent* item)
{
    // Compares addresses without reading the item, so it also works for one that has left the
    // store.
    std::erase(m_arrSelection, item);
}

bool CCalendarWnd::IsSelected(const CAlarmEvent* item) const
{
    return std::find(m_arrSelection.begin(), m_arrSelection.end(), item) != m_arrSelection.end();
}

int CCalendarWnd::GetSelectionCount() const
{
    return int(m_arrSelection.size());
}

// The count may include items that have since been removed, so even a valid index can return null.
CAlarmEvent* CCalendarWnd::GetSelectedEvent(int index) const
{
    if (index < 0 || index >= GetSelectionCount())
        return nullptr;
    CAlarmEvent* item = m_arrSelection[size_t(index)];
    return CAlarmEventHolder::Instance().ContainsEvent(item) ? item : nullptr;
}

CAlarmEvent* CCalendarWnd::HoverEvent() const
{
    return m_pHoverEvent && CAlarmEventHolder::Instance().ContainsEvent(m_pHoverEvent) ? m_pHoverEvent : nullptr;
}

void CCalendarWnd::Notify(int code)
{
    // A parent that does not implement the interface, or no parent at all, means that nobody is
    // told.
    if (auto* parent = dynamic_cast<ICalendarViewParent*>(parentWidget()))
        parent->OnCalendarNotify(m_nId, code, Handle());
}

// Returns whether the element changed, which tells the caller to repaint. Outside drags and
// pop-ups the mouse stays grabbed while something is hot, so the move that leaves the window still
// arrives and clears it.
bool CCalendarWnd::SetHotElement(int element)
{
    if (element == m_nHotElement)
        return false;
    m_nHotElement = element;
    setCursor(element == CAL_HOT_NONE ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A pop-up gets every mouse event anyway; grabbing would take that from it.
    if (m_bDragging || windowType() == Qt::Popup)
        return true;
    if (element != CAL_HOT_NONE)
        grabMouse();
    else if (QWidget::mouseGrabber() == this)
        releaseMouse();
    return true;
}

// Painting.

void CCalendarWnd::Layout(const QPaintDevice& device, const QRect&)
{
    // An overriding Layout calls this first, because its own measurements use these units and
    // fonts. The device may be the screen or a printer.
    m_ux = Unit(device.logicalDpiX());
    m_uy = Unit(device.logicalDpiY());
    m_font.ScaleToDevice(device);
    m_fontHeader.ScaleToDevice(device);
    const QFontMetrics metrics(m_font.Font(), &const_cast<QPaintDevice&>(device));
    const int height = metrics.boundingRect(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")).height();
    // A line is at least 16 units high, however small the font.
    m_nLineHeight = std::max(height + 2 * m_uy, 16 * m_uy);
}

void CCalendarWnd::paintEvent(QPaintEvent*)
{
    // Painted whole into an image first, so that the window never shows half a painting.
    QImage image(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    // Lets Paint work in the widget's own coordinates while the image has the screen's full
    // resolution.
    image.setDevicePixelRatio(devicePixelRatio());
    image.fill(palette().color(QPalette::Base));
    m_arrDayRects.clear();
    {
        // The inner block ends this painter before the finished image is drawn to the window.
        QPainter painter(&image);
        Paint(painter);
    }
    QPainter window(this);
    window.drawImage(0, 0, image);
}

void CCalendarWnd::resizeEvent(QResizeEvent*)
{
    // A new size changes the layout but not the date, so nothing is collected and the parent is
    // not notified.
    Layout(*this, rect());
    update();
}

void CCalendarWnd::showEvent(QShowEvent*)
{
    Layout(*this, rect());
}

void CCalendarWnd::DrawArrow(QPainter& painter, const QRect& rect, bool next, bool hot) const
{
    if (IsPrinting())
        return;
    const int mid = rect.y() + rect.height() / 2;
    // Half the height equals the distance from tip to base. For a width of 8 and a unit of 1 the
    // reach is 5, so the triangle is 5 deep and 10 high, with its tip 3 pixels inside the outer
    // edge.
    const int reach = rect.width() - 3 * m_ux;
    const int left = rect.x();
    const int right = CEventLayout::RightOf(rect);
    QPolygon triangle;
    if (next)
        triangle << QPoint(right - 3 * m_ux, mid) << QPoint(left, mid - reach) << QPoint(left, mid + reach);
    else
        triangle << QPoint(left + 3 * m_ux, mid) << QPoint(right, mid - reach) << QPoint(right, mid + reach);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(hot ? Palette().clrBasic : Palette().clrDark));
    painter.drawPolygon(triangle);
    painter.restore();
}

void CCalendarWnd::FillHeaderBand(QPainter& painter, const QRect& band) const
{
    if (!IsPrinting() && GradientsAvailable(painter)) {
        const QColor face = palette().color(QPalette::Button);
        FillGradient(painter, band, MakeColorRef(face.red(), face.green(), face.blue()), MakeColorRef(255, 255, 255), true);
    } else {
        painter.fillRect(band, Qt::white);
    }
}

void CCalendarWnd::DrawWeekdayHeader(QPainter& painter, const QRect& rect, COLORREF colour) const
{
    painter.save();
    const QRect band = rect.adjusted(0, 0, 1, 2);
    if (!IsPrinting() && GradientsAvailable(painter))
        FillGlassGradient(painter, band, colour, true);
    else
        painter.fillRect(band, Qt::white);
    painter.setFont(m_fontHeader.Font());
    painter.setPen(ToQColor(Palette().clrHeaderText));
    const int columns = GetVisibleDayCount();
    const bool skip = DisplaySettings().bWorkingDaysOnly && !m_bAllDays;
    // An out-of-range setting would otherwise index outside the tables. With 1 as first day the
    // order is 1 to 6 and then 0.
    const int first = std::clamp(DisplaySettings().nFirstWeekDay, 0, 6);
    int k = 0;
    for (int d = 0; d < 7; ++d) {
        const int weekday = (first + d) % 7;
        if (skip && DisplaySettings().bDaysOff[weekday])
            continue;
        // Multiplying before dividing spreads the remainder as the grid does, which keeps the
        // names above their columns. Here k counts just the weekdays shown.
        const int left = rect.x() + rect.width() * k / columns;
        const int right = rect.x() + rect.width() * (k + 1) / columns;
        painter.drawText(CEventLayout::FromEdges(left, rect.y(), right, CEventLayout::BottomOf(rect)),
                         Qt::AlignCenter | Qt::TextSingleLine, m_strDayNames[weekday]);
        ++k;
    }
    painter.restore();
}

// Texts.

QString CCalendarWnd::FormatMonthDay(int monthIndex, int day) const
{
    // The month counts from 0, unlike wMonth: index 2 with day 5 gives March 5 or 5 March,
    // depending on the locale's order.
    const QString& name = m_strMonthNames[std::clamp(monthIndex, 0, 11)];
    return CalendarDateText::IsMonthFirst() ? QStringLiteral("%1 %2").arg(name).arg(day)
                                            : QStringLiteral("%1 %2").arg(day).arg(name);
}

QString CCalendarWnd::FormatShortDate(DATE date)
{
    const COleDateTime when(date);
    const QString name = CalendarDateText::LocalMonthName(when.GetMonth(), true);
    return CalendarDateText::IsMonthFirst() ? QStringLiteral("%1 %2").arg(name).arg(when.GetDay())
                                            : QStringLiteral("%1 %2").arg(when.GetDay()).arg(name);
}

QString CCalendarWnd::FormatLongDate(DATE date)
{
    // The day comes first whatever the locale's order and has no leading zero.
    return QStringLiteral("%1 %2").arg(COleDateTime(date).GetDay()).arg(CalendarDateText::FormatDateLocale(date, "%B %Y"));
}

// Printing.

void CCalendarWnd::PrintPreview()
{
    if (AskPrintOptions())
        DoPrintPreview();
}

void CCalendarWnd::Print(BOOL askOptions)
{
    // Without the question, the title and private flag from the last accepted dialog are used.
    if (!askOptions || AskPrintOptions())
        DoPrint();
}

bool CCalendarWnd::AskPrintOptions()
{
    CCalendarPrintOptions options(this);
    options.m_strTitle = m_strPrintTitle;
    options.m_bPrintPrivate = m_bPrintPrivate != 0;
    // Cancelling changes no window and stops the printing or preview that asked.
    if (options.exec() != QDialog::Accepted)
        return false;
    // The views share one title and flag.
    for (CCalendarWnd* window : CalendarWindows())
        if (window) {
            window->m_strPrintTitle = options.m_strTitle;
            window->m_bPrintPrivate = options.m_bPrintPrivate ? 1 : 0;
        }
    // Set separately, because this window need not be one of the five registered ones.
    m_strPrintTitle = options.m_strTitle;
    m_bPrintPrivate = options.m_bPrintPrivate ? 1 : 0;
    return true;
}

QWidget* CCalendarWnd::PrintedWindow()
{
    return window();
}

void CCalendarWnd::BeginPrinting(QPainter& painter, QPrinter& printer)
{
    CPrintableView::BeginPrinting(painter, printer);
}

void CCalendarWnd::EndPrinting(QPainter&, QPrinter&)
{
    // The last layout was made for the printer; the screen needs its own units, fonts and
    // rectangles back.
    Layout(*this, rect());
}

void CCalendarWnd::PrintPage(QPainter& painter, QPrinter& printer)
{
    // The view's own painting is busy-aware; a preview keeps the flag set while open.
    const int busy = m_nBusy;
    m_nBusy = 1;
    QRect page(0, 0, printer.width(), printer.height());
    const int uy = Unit(printer.logicalDpiY());
    if (!m_strPrintTitle.isEmpty()) {
        CCalFont titleFont;
        titleFont.Create(18, 400, true, 0, QStringLiteral("Times New Roman"));
        titleFont.ScaleToDevice(printer);
        QFont font = titleFont.Font();
        font.setUnderline(true);
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        const int height = QFontMetrics(font, &printer).height();
        painter.drawText(QRect(page.x(), page.y(), page.width(), height), Qt::AlignHCenter | Qt::TextSingleLine,
                         m_strPrintTitle);
        painter.restore();
        // Moves only the top edge, so the view gets the rest of the page below the title and a gap
        // of 20 units. Without a title it gets the full page.
        page.setTop(page.top() + height + 20 * uy);
    }
    m_arrDayRects.clear();
    // Paint uses the stored rectangles and scaled fonts, so the printer layout must come just
    // before it. The screen layout follows at once, as the window can be painted or clicked
    // between pages.
    Layout(printer, page);
    Paint(painter);
    Layout(*this, rect());
    m_nBusy = busy;
}
