// The item boxes of the views: painting, hit testing, hovering, dragging and resizing.
#include "plugins/calendar/views/CCalendarWnd.h"

#include "plugins/calendar/views/CalendarArithmetic.h"
#include "plugins/calendar/views/CalendarKeyState.h"
#include "plugins/calendar/views/ICalendarViewParent.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/CalendarDateText.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarGradients.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

// Paints the item boxes, finds the item under a point and lets the mouse select, move and resize
// items. DrawEvents records each painted day as a DAYRECT, and EventFromPoint rebuilds the same
// layout from that record, so painting and hit testing share one geometry. TrackMouse chooses the
// drag mode while hovering, SelectAtPoint arms the drag, DragSelection changes the items live from
// a snapshot, and EndDrag commits or restores them. Selection, hover item, snapshot and drag flags
// are shared by these steps, which rely on running in that order.
CCalendarWnd::EventColors CCalendarWnd::GetEventColors(const CAlarmEvent* item) const
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    const int layer = store.FindLayerIndex(&item->m_guidLayer);
    // An item whose layer is not found is drawn with all three colours 0, which is black.
    if (layer < 0)
        return {0, 0, 0};
    const COLORREF base = store.GetLayer(layer).m_clrLayerBkgnd;
    EventColors colors{};
    if (IsSelected(item)) {
        colors.fill = AdjustLightness(base, 40);
        colors.outline = Palette().clrDark;
    } else {
        // Hovering lightens by 20, selection by 40, and selection wins when both apply.
        colors.fill = item == m_pHoverEvent ? AdjustLightness(base, 20) : base;
        colors.outline = AdjustLightness(colors.fill, -80);
    }
    // The text colour is judged by the layer's base colour, not the lightened fill, so it does not
    // flip between white and black when the item is hovered or selected.
    colors.text = RgbToHls(base).lightness <= 170 ? MakeColorRef(255, 255, 255) : MakeColorRef(0, 0, 0);
    return colors;
}

// The one place where a record becomes layout parameters, for DrawEvents and EventFromPoint alike.
// Line height, units and hours are taken from the window's present state, so after a change to
// them the boxes found match the painted ones only once the view has been painted again.
CEventLayout::Params CCalendarWnd::LayoutParams(const DAYRECT& day) const
{
    CEventLayout::Params params;
    params.day = COleDateTime(day.year, day.month, day.day, 0, 0, 0).m_dt;
    params.kind = day.layoutKind;
    params.eventArea = DAYRECT::Load(day.eventArea);
    if (day.hasAllDayArea)
        params.allDayArea = DAYRECT::Load(day.allDayArea);
    params.lineHeight = m_nLineHeight;
    params.ux = m_ux;
    params.uy = m_uy;
    params.firstHour = m_nFirstHour;
    params.hourHeight = m_nHourHeight;
    return params;
}

// Each call appends one record, so the list has to be emptied before a full repaint; otherwise
// EventFromPoint would meet the older record of the same place first. The record is stored even
// for a day without items.
void CCalendarWnd::DrawEvents(QPainter& painter, DATE day, const QRect& eventArea, const QRect* allDayArea,
                              const QRect& dayArea, int kind, int viewCode)
{
    const COleDateTime date(day);
    DAYRECT record;
    record.day = uint8_t(date.GetDay());
    record.month = uint8_t(date.GetMonth());
    record.year = uint16_t(date.GetYear());
    record.layoutKind = int16_t(kind);
    DAYRECT::Store(record.eventArea, eventArea);
    DAYRECT::Store(record.dayArea, dayArea);
    record.hasAllDayArea = allDayArea ? 1 : 0;
    if (allDayArea)
        DAYRECT::Store(record.allDayArea, *allDayArea);
    m_arrDayRects.push_back(record);

    painter.save();
    painter.setFont(m_font.Font());
    CEventLayout layout(LayoutParams(record));
    layout.Build(m_vecEvents, IsPrinting() && !m_bPrintPrivate);
    // On screen the items stay inside their day; a printout has no neighbours to protect.
    const int mainTop = allDayArea ? CEventLayout::BottomOf(*allDayArea) + 2 * m_uy : dayArea.y();
    // With an all-day band the clip starts two units below it, otherwise at the top of the day. It
    // ends one unit above the bottom of the day.
    const QRect mainClip = CEventLayout::FromEdges(dayArea.x(), mainTop, CEventLayout::RightOf(dayArea),
                                                   CEventLayout::BottomOf(dayArea) - m_uy);
    for (const EventBox& box : layout.Boxes()) {
        // List lines belong to the all-day band when there is one, and are clipped to it instead
        // of the main area.
        const bool inBand = allDayArea && box.listLine && kind != 0;
        if (!IsPrinting() && kind != 0)
            painter.setClipRect(inBand ? *allDayArea : mainClip);
        DrawBox(painter, box, GetEventColors(box.item), kind, viewCode, day);
    }
    painter.restore();
}

// The line break before the times is what DrawBox splits on to draw them as a second line. The
// location is added in the day view alone.
QString CCalendarWnd::EventBoxText(const CAlarmEvent* item, int viewCode, bool withTimes) const
{
    QString text = item->m_strTitle;
    if (viewCode == CAL_VIEW_DAY && !item->m_strLocation.isEmpty())
        text += QStringLiteral(" (") + item->m_strLocation + QStringLiteral(")");
    if (withTimes)
        text += QStringLiteral("\n") + CalendarDateText::FormatClockTime(item->m_tmStart.m_dt, false) + QStringLiteral(" - ")
                + CalendarDateText::FormatClockTime(item->m_tmEnd.m_dt, false);
    return text;
}

// Draws one of three forms: a dot without text, a block with title, optional times and note, or a
// single list line. The box must already be in device units, and the painter's font is used as set
// by DrawEvents.
void CCalendarWnd::DrawBox(QPainter& painter, const EventBox& box, const EventColors& colors, int kind,
                           int viewCode, DATE)
{
    const CAlarmEvent* item = box.item;
    QPen pen(ToQColor(colors.outline));
    pen.setWidth(m_ux);
    pen.setJoinStyle(Qt::MiterJoin);
    if (box.dot) {
        painter.setPen(pen);
        painter.setBrush(ToQColor(colors.fill));
        painter.drawEllipse(box.rect.adjusted(0, 0, -1, -1));
        return;
    }
    if (!IsPrinting() && GradientsAvailable(painter)) {
        painter.setPen(pen);
        FillEventGradient(painter, box.rect, colors.fill, true);
    } else {
        painter.fillRect(box.rect, ToQColor(colors.fill));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the outline, so the rectangle shrinks by half its width to keep
        // the line inside the box. For a width of 5 the inset is 2, and a box 100 wide gets a
        // rectangle 95 wide.
        const int inset = m_ux / 2;
        painter.drawRect(box.rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    }
    painter.setPen(ToQColor(colors.text));
    // Measuring against the painter's device keeps line heights and elision right on a printer,
    // whose resolution differs from the screen's.
    const QFontMetrics metrics(painter.font(), painter.device());
    if (kind != 0 && !box.listLine) {
        const bool tall = box.rect.height() > m_nLineHeight;
        // Times appear when the start or end is off the grid and the position alone does not tell
        // them, and on selected items while a drag is moving them. The box must also hold two
        // lines of text.
        const bool offGrid = item->StartsOffGrid() || item->EndsOffGrid() || (m_bMoved && IsSelected(item));
        const bool withTimes = offGrid && box.rect.height() >= 2 * metrics.height();
        const QRect textRect = box.rect.adjusted(7 * m_ux, tall ? 6 * m_uy : 0, -m_ux, 0);
        const QStringList lines = EventBoxText(item, viewCode, withTimes).split(QLatin1Char('\n'));
        int y = textRect.y();
        for (const QString& line : lines) {
            painter.drawText(QRect(textRect.x(), y, textRect.width(), metrics.height()),
                             Qt::AlignLeft | Qt::TextSingleLine | (tall ? Qt::AlignTop : Qt::AlignVCenter),
                             metrics.elidedText(line, Qt::ElideRight, textRect.width()));
            y += metrics.height();
        }
        if (viewCode == CAL_VIEW_DAY && tall && !item->m_strNote.isEmpty()) {
            const int noteLines = int(item->m_strNote.count(QLatin1Char('\n'))) + 1;
            const int bottom = CEventLayout::BottomOf(box.rect) - 6 * m_uy;
            // The note sits at the bottom but starts no higher than three units below the title
            // lines. With units of 1, a box bottom at 200 and three note lines of 15, it starts at
            // 194 - 45 = 149 unless the title reaches further down.
            const int top = std::max(bottom - noteLines * metrics.height(), textRect.y() + int(lines.size()) * metrics.height() + 3 * m_uy);
            painter.drawText(CEventLayout::FromEdges(textRect.x(), top, CEventLayout::RightOf(textRect), bottom),
                             Qt::AlignLeft | Qt::AlignBottom, item->m_strNote);
        }
        return;
    }
    int textLeft = box.rect.x() + m_ux + 1;
    const bool cellView = viewCode == CAL_VIEW_MONTH || viewCode == CAL_VIEW_MULTIWEEK;
    // In the month and multi-week views an all-day item has a square star in front, and the text
    // moves right by the box height plus two units.
    if (cellView && item->m_bEventLastsAllDay) {
        const int side = box.rect.height() - m_uy;
        painter.drawPixmap(QRect(box.rect.x(), box.rect.y(), side, side), StarPicture());
        textLeft = box.rect.x() + box.rect.height() + 2 * m_uy;
    }
    QString text;
    // The two-argument form of arg replaces both markers in one pass, so a title that itself
    // contains "%2" is left as it is.
    if (item->m_bEventLastsAllDay)
        text = item->m_strLocation.isEmpty() ? item->m_strTitle
                                             : QStringLiteral("%1 (%2)").arg(item->m_strTitle, item->m_strLocation);
    else
        text = CalendarDateText::FormatClockTime(item->m_tmStart.m_dt, false) + QLatin1Char(' ') + item->m_strTitle;
    const QRect textRect = CEventLayout::FromEdges(textLeft, box.rect.y(), CEventLayout::RightOf(box.rect), CEventLayout::BottomOf(box.rect));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, textRect.width()));
}

// The first recorded day whose area holds the point decides; if no box there contains it, the
// search ends with an empty Hit instead of trying further days. The private-item filter must match
// the one in DrawEvents, as it decides which items get boxes.
CCalendarWnd::Hit CCalendarWnd::EventFromPoint(QPoint point) const
{
    for (const DAYRECT& day : m_arrDayRects) {
        if (!DAYRECT::Load(day.dayArea).contains(point))
            continue;
        const CEventLayout::Params params = LayoutParams(day);
        CEventLayout layout(params);
        layout.Build(m_vecEvents, IsPrinting() && !m_bPrintPrivate);
        for (const EventBox& box : layout.Boxes())
            if (box.rect.contains(point))
                return Hit{box.item, box.rect, day.layoutKind, params.day};
        return Hit{};
    }
    return Hit{};
}

// Mouse.

bool CCalendarWnd::SelectAtPoint(QPoint point, bool control)
{
    setFocus(Qt::MouseFocusReason);
    const Hit hit = EventFromPoint(point);
    bool changed = false;
    if (!control) {
        // Compared before SelectEvent runs. Pressing the one item already selected is no change,
        // while pressing one of several is, because the others drop out.
        changed = (GetSelectionCount() > 0 && !hit.item) || (hit.item && (!IsSelected(hit.item) || GetSelectionCount() > 1));
        SelectEvent(hit.item);
    } else if (hit.item) {
        // A press with Control toggles the item and leaves the rest of the selection alone; on
        // empty space it changes nothing.
        if (IsSelected(hit.item))
            RemoveFromSelection(hit.item);
        else
            AddToSelection(hit.item);
        changed = true;
    }
    if (changed)
        Notify(CALN_SELECTION_CHANGED);
    if (!hit.item) {
        if (changed)
            InvalidateEvents();
        return false;
    }
    // The press only arms a drag. The old snapshot is dropped here, and the new one is taken by
    // DragSelection once the mouse has really moved, so a plain click copies no items.
    FreeSnapshot();
    m_bMoved = 0;
    m_bDragging = 1;
    m_bDragCancelled = 0;
    grabMouse();
    m_ptPress = point;
    InvalidateEvents();
    return true;
}

bool CCalendarWnd::TrackMouse(QPoint point)
{
    // During a drag the code below is skipped, so the drag mode stays as it was when the button
    // went down.
    if (m_bDragging && GetSelectionCount() > 0) {
        DragSelection(point);
        return true;
    }
    const Hit hit = EventFromPoint(point);
    if (!hit.item) {
        m_pHoverEvent = nullptr;
        return false;
    }
    const QPoint cursor = mapToGlobal(point);
    if (hit.item == m_pHoverEvent) {
        // While the balloon is still due, each move over the item restarts its one-second wait.
        // (-1, -1) means that it has been shown, and it stays away until another item is hovered
        // or this one is left and entered again.
        if (m_ptHover != QPoint(-1, -1)) {
            m_ptHover = cursor;
            m_hoverTimer.start(1000, this);
        }
        m_nHotItem = CAL_HOT_SAME_ITEM;
    } else {
        m_ptHover = cursor;
        m_hoverTimer.start(1000, this);
        m_pHoverEvent = hit.item;
        m_nHotItem = CAL_HOT_NEW_ITEM;
    }
    m_nDragMode = dragMove;
    // The three pixel rows at the top and bottom edge resize. For a box with rows 100 to 140 these
    // are 100 to 102 and 138 to 140. In a box too low for both, the top edge is tested first.
    // All-day items and boxes of kind 0 can only be moved.
    if (hit.kind != 0 && !hit.item->m_bEventLastsAllDay) {
        const int top = hit.box.y();
        const int bottom = hit.box.bottom();
        if (top <= point.y() && point.y() <= std::min(top + 2, bottom) && hit.item->OccursOnDay(hit.day))
            m_nDragMode = dragResizeStart;
        else if (std::max(top, bottom - 2) <= point.y() && point.y() <= bottom && hit.item->EndsOnDay(hit.day))
            m_nDragMode = dragResizeEnd;
    }
    SetViewCursor(m_nDragMode == dragMove ? Qt::PointingHandCursor : Qt::SizeVerCursor);
    InvalidateEvents();
    return true;
}

void CCalendarWnd::SetViewCursor(Qt::CursorShape shape)
{
    setCursor(shape);
}

void CCalendarWnd::TakeSnapshot()
{
    // Later drag steps keep the first snapshot, since each step is calculated from the state
    // before the drag. Its entries run parallel to m_arrSelection, so the selection must not be
    // reordered while it exists.
    if (!m_arrSnapshot.empty())
        return;
    for (int k = 0; k < GetSelectionCount(); ++k) {
        auto copy = std::make_unique<CAlarmEvent>();
        *copy = *m_arrSelection[size_t(k)];
        m_arrSnapshot.push_back(std::move(copy));
    }
}

void CCalendarWnd::FreeSnapshot()
{
    m_arrSnapshot.clear();
}

// A move is calculated from the snapshot plus the whole distance since the press, so rounding does
// not add up from step to step. With a press at 9:05 and the mouse now at 10:25, delta is 80
// minutes: an item from 9:00 to 10:00 lands on 10:20 to 11:20 and snaps to 10:30 to 11:30.
void CCalendarWnd::ApplyDragStep(CAlarmEvent* item, const CAlarmEvent& snapshot, double delta, DATE q, bool snap)
{
    const auto snapped = [snap](DATE t) { return snap ? SnapTime(t) : t; };
    item->ClearSnooze();
    switch (m_nDragMode) {
    case dragMove: {
        item->SetStart(snapped(snapshot.m_tmStart.m_dt + delta));
        item->SetEnd(snapped(snapshot.m_tmEnd.m_dt + delta));
        if (item->IsRecurring()) {
            // The series moves whole: its skipped days and its last day go along, so that
            // the same occurrences stay skipped and none is lost at the end.
            const double days = std::floor(item->m_tmStart.m_dt) - std::floor(snapshot.m_tmStart.m_dt);
            for (size_t k = 0; k < item->m_tmExceptions.size(); ++k)
                item->m_tmExceptions[k].m_dt = snapshot.m_tmExceptions[k].m_dt + days;
            // An expire date of 0 stays 0 instead of being shifted to a date of its own.
            if (snapshot.m_tmExpireDate.m_dt != 0)
                item->m_tmExpireDate.m_dt = snapshot.m_tmExpireDate.m_dt + days;
        }
        break;
    }
    case dragResizeStart:
        // With the mouse at or past the end, this step leaves the start where the previous step
        // put it.
        if (q < item->m_tmEnd.m_dt) {
            if (item->m_bRepeatRateType != 0)
                item->SetStartTime(snapped(q));
            else
                item->SetStart(snapped(q));
        }
        break;
    case dragResizeEnd:
        if (q > item->m_tmStart.m_dt) {
            if (item->m_bRepeatRateType != 0)
                item->SetEndTime(snapped(q));
            else
                item->SetEnd(snapped(q));
        }
        break;
    }
}

void CCalendarWnd::DragSelection(QPoint point)
{
    if (!IsDragStarted(point))
        return;
    m_bMoved = 1;
    if (m_nDragMode == dragMove)
        SetViewCursor(Qt::SizeAllCursor);
    const DATE p = DateTimeFromPoint(m_ptPress);
    const DATE q = DateTimeFromPoint(point);
    // 0 means that no date lies under the point; the items then keep their position from the last
    // step.
    if (p == 0 || q == 0)
        return;
    TakeSnapshot();
    // Shift is read at each step, so snapping can be switched off and on during one drag.
    const bool snap = !IsCalendarKeyDown(CalendarKey::Shift);
    for (size_t k = 0; k < m_arrSelection.size() && k < m_arrSnapshot.size(); ++k)
        if (CAlarmEventHolder::Instance().ContainsEvent(m_arrSelection[k]))
            ApplyDragStep(m_arrSelection[k], *m_arrSnapshot[k], q - p, q, snap);
    InvalidateEvents();
}

// Returns true when the new times stay. A start or end has to differ by at least one second to
// count; the 1e-9 absorbs rounding, so that a shift of exactly one second is still seen.
bool CCalendarWnd::CommitDrag()
{
    constexpr double kSecond = 1.0 / 86400.0;
    bool changed = false;
    for (size_t k = 0; k < m_arrSelection.size() && k < m_arrSnapshot.size(); ++k) {
        const CAlarmEvent* item = m_arrSelection[k];
        const CAlarmEvent& before = *m_arrSnapshot[k];
        if (std::abs(item->m_tmStart.m_dt - before.m_tmStart.m_dt) >= kSecond - 1e-9
            || std::abs(item->m_tmEnd.m_dt - before.m_tmEnd.m_dt) >= kSecond - 1e-9)
            changed = true;
    }
    const bool cancelled = IsCalendarKeyDown(CalendarKey::Control) || IsCalendarKeyDown(CalendarKey::Escape)
                           || IsCalendarKeyDown(CalendarKey::RightButton) || m_bDragCancelled;
    // The snapshot is also copied back when the times ended where they began, because the drag
    // steps have cleared the item's snooze in the meantime.
    if (cancelled || !changed) {
        for (size_t k = 0; k < m_arrSelection.size() && k < m_arrSnapshot.size(); ++k)
            if (CAlarmEventHolder::Instance().ContainsEvent(m_arrSelection[k]))
                *m_arrSelection[k] = *m_arrSnapshot[k];
        changed = false;
    }
    FreeSnapshot();
    return changed;
}

void CCalendarWnd::EndDrag()
{
    if (!m_bDragging || GetSelectionCount() == 0)
        return;
    releaseMouse();
    // Cleared before the commit and the notification, so that a loss of focus caused by them does
    // not end the drag a second time.
    m_bDragging = 0;
    if (!m_bMoved)
        return;
    // Cleared before the repaint, as DrawBox shows the times of selected items while it is set.
    m_bMoved = 0;
    const bool changed = CommitDrag();
    NormalizeDate(m_stDate, true);
    InvalidateEvents();
    if (changed)
        Notify(CALN_ITEMS_MODIFIED);
}

void CCalendarWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        SelectAtPoint(point, event->modifiers().testFlag(Qt::ControlModifier));
    else if (event->button() == Qt::RightButton)
        ContextMenu(point);
}

bool CCalendarWnd::PressHandledByBase(QMouseEvent* event, const QRect& itemArea)
{
    if (event->button() != Qt::LeftButton) {
        // The qualified name bypasses the view's own override. A virtual call would enter that
        // override again, which starts with this function, and never return.
        CCalendarWnd::mousePressEvent(event);
        return true;
    }
    const QPoint point = event->position().toPoint();
    // False also for a press on empty space inside the area, where SelectAtPoint has by then
    // cleared the selection; the view goes on with its own handling.
    return itemArea.contains(point) && SelectAtPoint(point, event->modifiers().testFlag(Qt::ControlModifier));
}

void CCalendarWnd::mouseMoveEvent(QMouseEvent* event)
{
    TrackMouse(event->position().toPoint());
}

void CCalendarWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndDrag();
}

void CCalendarWnd::keyPressEvent(QKeyEvent* event)
{
    // Noted first, because the test for a held Escape key further down depends on it.
    if (event->key() == Qt::Key_Escape)
        NoteEscapeKey(true);
    if (event->key() == Qt::Key_Delete) {
        DeleteSelection();
        return;
    }
    if (m_bDragging && (IsCalendarKeyDown(CalendarKey::Control) || IsCalendarKeyDown(CalendarKey::Escape)
                        || IsCalendarKeyDown(CalendarKey::RightButton))) {
        // Key repeat brings this event again and again. The cursor is saved just once, or the
        // forbidden cursor would replace the one to return to.
        if (!m_savedCursor)
            m_savedCursor = cursor();
        setCursor(Qt::ForbiddenCursor);
    }
}

void CCalendarWnd::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        NoteEscapeKey(false);
    // The keys cancel only if still held when the mouse button is released. Letting go of the last
    // one earlier brings the old cursor back and the drag goes on.
    if (m_bDragging && !IsCalendarKeyDown(CalendarKey::Control) && !IsCalendarKeyDown(CalendarKey::Escape)
        && !IsCalendarKeyDown(CalendarKey::RightButton) && cursor().shape() == Qt::ForbiddenCursor && m_savedCursor) {
        setCursor(*m_savedCursor);
        m_savedCursor.reset();
    }
}

void CCalendarWnd::focusOutEvent(QFocusEvent*)
{
    if (m_bDragging) {
        // Set before EndDrag, so that CommitDrag restores the items instead of keeping a drag the
        // user did not finish.
        m_bDragCancelled = 1;
        EndDrag();
    }
}
