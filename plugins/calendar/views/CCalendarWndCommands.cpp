// The commands of the views: the context menu, double click, the Delete key, editing, new
// items, switching views and the hover balloon.
#include "plugins/calendar/views/CCalendarWnd.h"

#include "plugins/calendar/views/CalendarArithmetic.h"
#include "modules/clients/ComModuleClients.h"
#include "plugins/calendar/views/ICalendarViewParent.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarDisplay.h"

#include "foundation/BCMenu.h"
#include "foundation/HostLanguageText.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimerEvent>

#include <cmath>

namespace {
// Carries out what the user asks of a view by menu, double click or Delete key, and shows the
// balloon for an item the mouse rests on. ContextMenu first brings the selection in line with the
// item under the click, then builds the menu, waits for the answer and hands it to RunCommand.
// Commands that alter items work on the item or the shared CAlarmEventHolder, then Refresh the
// view and Notify the parent: CALN_ITEMS_CHANGED when items were added or removed,
// CALN_ITEMS_MODIFIED when an existing one was altered. A clicked point becomes a date through the
// view's own DateTimeFromPoint.
QString ViewLine(int line)
{
    return HostLanguageText::Get(line);
}

// Callers also pass item pointers here; a null pointer converts to false and grays the entry.
UINT Grayed(bool enabled)
{
    return enabled ? MF_ENABLED : MF_GRAYED;
}
} // namespace

// The state of the entries depends on the item under the click and on the size of the selection.
// With three items selected and one of them clicked, Delete is enabled with its text for two or
// more, while Edit and both occurrence entries are grayed because they work on a single item.
void CCalendarWnd::BuildContextMenu(BCMenu& menu, const CAlarmEvent* itemUnderClick) const
{
    const bool one = GetSelectionCount() == 1;
    const bool recurring = itemUnderClick && itemUnderClick->m_bRepeatRateType != 0 && one;
    menu.AppendODMenu(ViewLine(1937) + QStringLiteral("..."), MF_STRING, ID_CAL_NEW_EVENT);
    if (DisplaySettings().bShowTasks)
        menu.AppendODMenu(ViewLine(1938) + QStringLiteral("..."), MF_STRING, ID_CAL_NEW_TASK);
    menu.AppendODMenu(ViewLine(GetSelectionCount() >= 2 ? 201 : 1958), Grayed(itemUnderClick), ID_CAL_DELETE);
    menu.AppendODMenu(ViewLine(itemUnderClick && itemUnderClick->m_bTask && one ? 1959 : 1957) + QStringLiteral("..."),
                      Grayed(itemUnderClick && one), ID_CAL_EDIT);
    menu.AppendODMenu({}, MF_SEPARATOR, 0);
    menu.AppendODMenu(ViewLine(1964), Grayed(recurring), ID_CAL_DELETE_OCCURRENCE);
    menu.AppendODMenu(ViewLine(1965), Grayed(recurring), ID_CAL_BREAK_OCCURRENCE);
    menu.AppendODMenu({}, MF_SEPARATOR, 0);
    // The entry of the view itself is grayed.
    auto* views = new BCMenu(&menu);
    // The array runs day, week, multi-week, month, mini month. The menu lists month before
    // multi-week, hence index 3 ahead of index 2 below.
    const auto windows = CalendarWindows();
    views->AppendODMenu(ViewLine(1942), Grayed(windows[0] != this), ID_CAL_SWITCH_DAY);
    views->AppendODMenu(ViewLine(1943), Grayed(windows[1] != this), ID_CAL_SWITCH_WEEK);
    views->AppendODMenu(ViewLine(1945), Grayed(windows[3] != this), ID_CAL_SWITCH_MONTH);
    views->AppendODMenu(ViewLine(1944), Grayed(windows[2] != this), ID_CAL_SWITCH_MULTIWEEK);
    menu.AppendODMenu(ViewLine(1946), MF_POPUP, 0, {}, views);
    menu.AppendODMenu(ViewLine(86), MF_STRING, ID_CAL_CONFIGURATION);
    menu.AppendODMenu({}, MF_SEPARATOR, 0);
    auto* print = new BCMenu(&menu);
    print->AppendODMenu(HostLanguageText::TranslateText(QStringLiteral("#57609 Print preview")), MF_STRING,
                        ID_CAL_PRINT_PREVIEW);
    print->AppendODMenu(HostLanguageText::TranslateText(QStringLiteral("#57607 Print")), MF_STRING, ID_CAL_PRINT);
    menu.AppendODMenu(ViewLine(2001), MF_POPUP, 0, {}, print);
}

void CCalendarWnd::ContextMenu(QPoint point)
{
    if (!AllCalendarWindowsExist() || !parentWidget())
        return;
    // A right click in the middle of a drag ends it without a menu. If the items have moved,
    // CommitDrag finds the right button down and puts them back.
    if (m_bDragging && GetSelectionCount() > 0) {
        EndDrag();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    CAlarmEvent* item = EventFromPoint(point).item;
    // An unselected item becomes the selection, and a click on empty space clears it. A click on
    // an item that is already selected leaves a multiple selection alone, so that Delete can act
    // on the whole of it.
    if (item && !IsSelected(item)) {
        SelectEvent(item);
        Notify(CALN_SELECTION_CHANGED);
    } else if (!item && GetSelectionCount() > 0) {
        SelectEvent(nullptr);
        Notify(CALN_SELECTION_CHANGED);
    }
    InvalidateEvents();
    BCMenu menu(this);
    BuildContextMenu(menu, item);
    const QPoint screen = mapToGlobal(point);
    // With TPM_RETURNCMD the chosen command is the return value; 0 means that the menu was
    // dismissed.
    const UINT command = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x(), screen.y(), Handle());
    if (command != 0)
        RunCommand(command, item, point);
}

void CCalendarWnd::RunCommand(UINT command, const CAlarmEvent* itemUnderClick, std::optional<QPoint> point)
{
    CAlarmEvent* item = const_cast<CAlarmEvent*>(itemUnderClick);
    // The menu runs its own message loop, during which the item may have left the store. It is
    // looked up before use, and a vanished item makes the single-item commands do nothing.
    if (item && !CAlarmEventHolder::Instance().ContainsEvent(item))
        item = nullptr;
    const auto windows = CalendarWindows();
    switch (command) {
    case ID_CAL_NEW_EVENT:
        NewEventAt(point);
        break;
    case ID_CAL_NEW_TASK:
        NewTaskAt(point);
        break;
    case ID_CAL_EDIT:
        if (item)
            EditEvent(item);
        break;
    case ID_CAL_DELETE_OCCURRENCE:
        // The occurrence is identified by the date under the click, so this command needs a point
        // as well as an item.
        if (item && point)
            DeleteOccurrence(item, *point);
        break;
    case ID_CAL_BREAK_OCCURRENCE:
        if (item && point)
            BreakOccurrence(item, *point);
        break;
    case ID_CAL_DELETE:
        if (GetSelectionCount() > 0 && ConfirmDelete(item))
            DeleteSelectedItems();
        setFocus(Qt::OtherFocusReason);
        break;
    case ID_CAL_SWITCH_DAY:
        SwitchToView(windows[0], CAL_VIEW_DAY, point);
        break;
    case ID_CAL_SWITCH_WEEK:
        SwitchToView(windows[1], CAL_VIEW_WEEK, point);
        break;
    case ID_CAL_SWITCH_MONTH:
        SwitchToView(windows[3], CAL_VIEW_MONTH, point);
        break;
    case ID_CAL_SWITCH_MULTIWEEK:
        SwitchToView(windows[2], CAL_VIEW_MULTIWEEK, point);
        break;
    case ID_CAL_CONFIGURATION: {
        const HWND main = HWND(GetRegInt(u"HWND", CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        // The handle is read from the registry and can outlast the window it belonged to.
        if (IsWindow(main))
            SendMessage(main, WM_OPEN_SETTINGS, WPARAM(Handle()), 5);
        break;
    }
    case ID_CAL_PRINT_PREVIEW:
        PrintPreview();
        break;
    case ID_CAL_PRINT:
        Print(TRUE);
        break;
    default:
        break;
    }
    InvalidateEvents();
}

// A null item is allowed and gets the same question as a single item that is not a task.
bool CCalendarWnd::ConfirmDelete(const CAlarmEvent* itemForQuestion)
{
    const QString question = GetSelectionCount() >= 2 ? ViewLine(2039) : ViewLine(itemForQuestion && itemForQuestion->m_bTask ? 1967 : 1966);
    return DialogService::MessageBox(question, ViewLine(248), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CCalendarWnd::DeleteSelectedItems()
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // The selection is copied because it has to be emptied before the deletions. Neither it nor
    // m_pHoverEvent may go on pointing at a deleted item when Refresh and the parent's handlers
    // run.
    const std::vector<CAlarmEvent*> selected = [this] {
        std::vector<CAlarmEvent*> items;
        for (int k = 0; k < GetSelectionCount(); ++k)
            if (CAlarmEvent* item = GetSelectedEvent(k))
                items.push_back(item);
        return items;
    }();
    m_arrSelection.clear();
    m_pHoverEvent = nullptr;
    for (CAlarmEvent* item : selected)
        store.DeleteEvent(item);
    Refresh();
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarWnd::DeleteSelection()
{
    if (GetSelectionCount() == 0)
        return;
    if (ConfirmDelete(GetSelectedEvent(0)))
        DeleteSelectedItems();
    setFocus(Qt::OtherFocusReason);
}

void CCalendarWnd::EditSelection()
{
    if (CAlarmEvent* item = GetSelectedEvent(0))
        EditEvent(item);
}

// The item must not be null; the callers check. When EditItem returns false, neither the view nor
// the parent hears of it.
void CCalendarWnd::EditEvent(CAlarmEvent* item)
{
    if (!item->EditItem(FALSE))
        return;
    Refresh();
    Notify(CALN_ITEMS_MODIFIED);
}

// Without a point the selected date with its time is used.
DATE CCalendarWnd::DateTimeAt(std::optional<QPoint> point) const
{
    return point ? DateTimeFromPoint(*point) : GetDateTime(true).m_dt;
}

// The time is snapped to the half hour first: a click at 10:20 proposes 10:30, one at 10:15
// proposes 10:00.
void CCalendarWnd::NewItemAt(bool task, std::optional<QPoint> point)
{
    if (!CAlarmEventHolder::Instance().AddNewItem(task ? TRUE : FALSE, SnapTime(DateTimeAt(point))))
        return;
    Refresh();
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarWnd::NewEventAt(std::optional<QPoint> point)
{
    NewItemAt(false, point);
}

void CCalendarWnd::NewTaskAt(std::optional<QPoint> point)
{
    NewItemAt(true, point);
}

// The series stays one item; the start of the clicked occurrence joins its list of skipped ones.
// As no item is removed, the parent gets CALN_ITEMS_MODIFIED.
void CCalendarWnd::DeleteOccurrence(CAlarmEvent* item, QPoint point)
{
    const DATE occurrence = item->GetOccurrenceStartOn(DateTimeFromPoint(point));
    item->m_tmExceptions.push_back(COleDateTime(occurrence));
    Refresh();
    Notify(CALN_ITEMS_MODIFIED);
}

// Turns one occurrence into an item of its own: a full copy on the same layer is moved to the
// occurrence and stripped of its repetition, then the series skips that occurrence. Without the
// last step both would show on that day.
void CCalendarWnd::BreakOccurrence(CAlarmEvent* item, QPoint point)
{
    const DATE occurrence = item->GetOccurrenceStartOn(DateTimeFromPoint(point));
    // The length comes from the series' own start and end and is carried to the occurrence's day:
    // 9:00 to 10:30 is 0.0625 days.
    const double length = item->m_tmEnd.m_dt - item->m_tmStart.m_dt;
    CAlarmEvent* copy = CAlarmEventHolder::Instance().NewEvent(&item->m_guidLayer);
    *copy = *item;
    copy->SetStart(occurrence);
    copy->SetEnd(occurrence + length);
    // The assignment above also copied the repetition and the skipped days, which a single item
    // must not keep.
    copy->m_bRepeatRateType = 0;
    copy->m_bRepeatType = 0;
    copy->m_tmExceptions.clear();
    // The single item has its own alarm: the series' count of rung alarms says nothing about it.
    copy->ClearSnooze();
    copy->ResetAlarmCount(0);
    item->m_tmExceptions.push_back(COleDateTime(occurrence));
    Refresh();
    Notify(CALN_ITEMS_CHANGED);
}

void CCalendarWnd::DoubleClick(QPoint point)
{
    CAlarmEvent* item = EventFromPoint(point).item;
    // This has to be worked out before SelectEvent replaces the selection it compares with.
    const bool changed = (GetSelectionCount() > 0 && !item) || (item && (!IsSelected(item) || GetSelectionCount() > 1));
    SelectEvent(item);
    if (item) {
        EditEvent(item);
        return;
    }
    if (CAlarmEventHolder::Instance().AddNewItem(FALSE, SnapTime(DateTimeFromPoint(point)))) {
        Refresh();
        Notify(CALN_ITEMS_CHANGED);
    } else if (changed) {
        InvalidateEvents();
        Notify(CALN_SELECTION_CHANGED);
    }
}

void CCalendarWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DoubleClick(event->position().toPoint());
}

// The date under the point is read with this view's geometry and given to the target before it is
// shown, so that it opens on the clicked day. Without a point the selected date is passed on.
void CCalendarWnd::SwitchToView(CCalendarWnd* target, int viewCode, std::optional<QPoint> point)
{
    if (!target)
        return;
    Notify(viewCode);
    SYSTEMTIME date;
    if (point)
        date = CalendarArithmetic::FromDate(DateTimeFromPoint(*point));
    else
        GetDate(&date);
    target->SetDate(date);
    hide();
    target->show();
    target->repaint();
}

void CCalendarWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_hoverTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // QBasicTimer repeats until stopped; the balloon needs a single shot. TrackMouse starts it
    // again when needed.
    m_hoverTimer.stop();
    ShowHoverBalloon(QCursor::pos());
}

void CCalendarWnd::ShowHoverBalloon(QPoint cursor)
{
    // m_ptHover holds the screen position of the last tracked move. Any difference means that the
    // mouse has moved on since the timer was started.
    if (cursor != m_ptHover || !AllCalendarWindowsExist())
        return;
    const Hit hit = EventFromPoint(mapFromGlobal(cursor));
    if (!hit.item)
        return;
    const auto windows = CalendarWindows();
    const QWidget* under = QApplication::widgetAt(cursor);
    // The first four windows are the large views; the mini month at index 4 gets no balloon. The
    // shape test below also rules out the resize and drag cursors.
    const bool overView = std::find(windows.begin(), windows.begin() + 4, under) != windows.begin() + 4;
    const Qt::CursorShape shape = this->cursor().shape();
    if (!overView || (shape != Qt::PointingHandCursor && shape != Qt::ArrowCursor))
        return;
    // Marks the balloon as shown: TrackMouse does not restart the timer for the same item while
    // this is (-1, -1).
    m_ptHover = QPoint(-1, -1);
    QString text;
    // The day of the hit picks the occurrence, so a repeating item shows the dates of the one
    // under the mouse, not of the first.
    hit.item->FormatDateText(text, hit.item->GetOccurrenceStartOn(hit.day));
    ShowBalloonTip(hit.item->m_strTitle, text, cursor, 0, Handle(), CAL_BALLOON_OPTIONS, QString(),
                   CAL_BALLOON_TIMEOUT_MS);
}
