/*
 * Runs the calendar's main window: it creates the panes, restores their saved state and keeps them
 * in step. Panes report through WM_COMMAND or OnCalendarNotify, and RouteCommand then switches the
 * view, copies the selection or date to the other panes, or rebuilds them and saves. Positions
 * come from a tree of three splitters, which Layout turns into pane geometry whenever WM_LAYOUT
 * arrives or a drag ends. A full save re-arms the single-shot alarm timer, as does a tick that is
 * not put off. The children must exist before the settings are loaded, and the alarm window before
 * the timer runs.
 */
#include "plugins/calendar/plugin/CComplexCalendar.h"

#include "plugins/calendar/plugin/AlarmForwarding.h"
#include "plugins/calendar/plugin/AlarmTimerInterval.h"
#include "plugins/calendar/plugin/CAlarmDlg.h"
#include "plugins/calendar/plugin/CEventAlarmPropDlg.h"
#include "plugins/calendar/plugin/CTestPluginApp.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarDisplay.h"
#include "plugins/calendar/CalendarValues.h"
#include "plugins/calendar/dialogs/CItemPropPage.h"
#include "plugins/calendar/dialogs/CItemSheetHost.h"
#include "plugins/calendar/panes/CCalendarView.h"
#include "plugins/calendar/panes/CEventListCtrl.h"
#include "plugins/calendar/panes/CTaskListCtrl.h"
#include "plugins/calendar/views/CCalendarCtrl.h"
#include "plugins/calendar/views/CDayViewCtrl.h"
#include "plugins/calendar/views/CMonthViewCtrl.h"
#include "plugins/calendar/views/CMultiWeekViewCtrl.h"
#include "plugins/calendar/views/CWeekViewCtrl.h"

#include "foundation/CBusyCursor.h"
#include "foundation/HostMessages.h"
#include "platform/COleDateTime.h"
#include "platform/Messaging.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>

namespace {
// Set by the constructor. The destructor clears it only if it still points to the window being
// destroyed, so a newer window stays registered.
CComplexCalendar* g_mainWindow = nullptr;

// Dots per inch of the display, taken once per process.
int DisplayDotsPerInch()
{
    // Computed on the first call and then kept. With no screen at that moment 96 is used, which
    // selects the smaller splitter defaults.
    static const int dpi = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? int(screen->logicalDotsPerInchY()) : 96;
    }();
    return dpi;
}
} // namespace

// The order is left, navigator, event list. At 96 dots per inch the result is 200, 150, 100; at
// 120 or 144 it is 270, 220, 170.
CComplexCalendar::SplitterDefaults CComplexCalendar::DefaultSplitterPositions(int dotsPerInch)
{
    return dotsPerInch >= 120 ? SplitterDefaults{270, 220, 170} : SplitterDefaults{200, 150, 100};
}

CComplexCalendar* CComplexCalendar::Instance()
{
    return g_mainWindow;
}

CComplexCalendar::CComplexCalendar(HWND page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_splitter(CSplitter::vertical, 180, 400, 200)
{
    // Set before the children are created, so Instance() already returns this window while they
    // are being built.
    g_mainWindow = this;
    m_window.SetObject(this);
    setObjectName(QStringLiteral("101"));
    setProperty("hwnd", uint(Handle()));
    setAutoFillBackground(true);
    setMouseTracking(true);
    m_splitter.SetBarWidth(BAR_WIDTH);
    // The top splitter has a vertical bar. Its first side is divided into navigator above task
    // list, its second into event list above active view; Layout relies on this assignment.
    m_splitter.CreateFirst(CSplitter::horizontal, 200, 64, 200);
    m_splitter.CreateSecond(CSplitter::horizontal, 64, 250, 100);

    m_sheetHost = new CItemSheetHost(this);
    CAlarmEvent::SetItemEditHost(m_sheetHost);
    CItemPropPage::SetAlarmDialogOpener([](QWidget* parent, CAlarmEvent& record) {
        CEventAlarmPropDlg dialog(record, parent);
        dialog.exec();
    });
    CCalendarView::SetPluginPage(page);

    // LoadSettings uses the active view and both lists, which are null until CreateChildren has
    // run. The layout is posted, so it is not done inside the constructor.
    CreateChildren();
    LoadSettings();
    PostMessage(Handle(), WM_LAYOUT, 0, 0);
    RefreshAll();

    m_alarmDlg = new CAlarmDlg(Handle(), this);
    m_alarmDlg->hide();
    // Each tick has to start the timer again, or the alarm checks end. It is started last because
    // a tick leads to RearmAlarmTimer, which uses m_alarmDlg without a null check.
    m_alarmTimer.setSingleShot(true);
    connect(&m_alarmTimer, &QTimer::timeout, this, [this] { OnAlarmTick(); });
    m_alarmTimer.start(FIRST_TICK_MS);
}

// Stops the timer first, then withdraws the callback and pointers that the constructor and
// CreateChildren registered with other classes. This comes before the objects go, so that none of
// those registrations outlives what it refers to.
CComplexCalendar::~CComplexCalendar()
{
    m_alarmTimer.stop();
    CItemPropPage::SetAlarmDialogOpener({});
    CAlarmEvent::SetItemEditHost(nullptr);
    CCalendarView::SetPluginPage(0);
    CCalendarWnd::SetCalendarWindows(nullptr, nullptr, nullptr, nullptr, nullptr);
    delete m_alarmDlg;
    delete m_sheetHost;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

void CComplexCalendar::CreateChildren()
{
    m_navigator = new CCalendarView(idNavigator, this);
    m_month = new CMonthViewCtrl(idMonthView, this);
    m_multiWeek = new CMultiWeekViewCtrl(idMultiWeekView, this);
    m_week = new CWeekViewCtrl(idWeekView, this);
    m_day = new CDayViewCtrl(idDayView, this);
    m_eventList = new CEventListCtrl(idEventList, this);
    m_taskList = new CTaskListCtrl(idTaskList, this);
    const std::array<std::pair<QWidget*, int>, 7> named{{{m_navigator, idNavigator}, {m_month, idMonthView},
        {m_multiWeek, idMultiWeekView}, {m_week, idWeekView}, {m_day, idDayView}, {m_eventList, idEventList},
        {m_taskList, idTaskList}}};
    // Each child's object name is its numeric id as text, for example "106" for the event list.
    for (const auto& [child, id] : named)
        child->setObjectName(QString::number(id));
    // Only one of the four views is shown at a time. The month view starts as the active one, and
    // LoadSettings may replace it.
    for (QWidget* view : {static_cast<QWidget*>(m_multiWeek), static_cast<QWidget*>(m_week), static_cast<QWidget*>(m_day)})
        view->hide();
    CCalendarWnd::SetCalendarWindows(m_day, m_week, m_multiWeek, m_month, m_navigator->MiniMonth());
    m_pActiveView = m_month;
    m_eventList->SetLinkedView(m_pActiveView);
}

void CComplexCalendar::LoadSettings()
{
    const SplitterDefaults defaults = DefaultSplitterPositions(DisplayDotsPerInch());
    m_splitter.SetPosition(ReadCalendarInt(u"GLOBAL", u"SplitterPos1", defaults.left));
    m_splitter.First()->SetPosition(ReadCalendarInt(u"GLOBAL", u"SplitterPos2", defaults.navigator));
    m_splitter.Second()->SetPosition(ReadCalendarInt(u"GLOBAL", u"SplitterPos3", defaults.eventList));

    const int stored = ReadCalendarInt(u"GLOBAL", u"ActiveView", 0);
    // The view is stored as 1 to 4 and its code is 100 more, so 3 becomes 103, the week view. The
    // default 0 and values out of range leave the month view active.
    if (stored >= 1 && stored <= 4) {
        m_pActiveView->hide();
        m_pActiveView = ViewOfCode(100 + stored);
        SendMessage(m_page, WM_ACTIVE_VIEW_CHANGED, 0, 100 + stored);
        m_pActiveView->show();
        m_eventList->SetLinkedView(m_pActiveView);
    }
    CAlarmDlg::s_nSnoozeType = std::clamp(ReadCalendarInt(u"GLOBAL", u"nSnoozeType", 0), 0, 2);
    const int snooze = ReadCalendarInt(u"GLOBAL", u"dwDefaultSnoozeTime", 60);
    // A stored time of zero or less falls back to 60, which also keeps a negative number from
    // becoming a huge DWORD.
    CAlarmDlg::s_dwDefaultSnoozeTime = snooze > 0 ? DWORD(snooze) : 60;

    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // Posted, not sent: handling it ends in a full save and RearmAlarmTimer, which needs the alarm
    // window, and the constructor creates that only after LoadSettings returns.
    if (store.LoadAtStartup())
        PostMessage(Handle(), WM_COMMAND, WPARAM(CALN_ITEMS_CHANGED) << 16, 0);
    ForwardedAlarmStamps::Instance().ApplyTo(store);
    LoadDisplaySettings();
    m_taskList->LoadListSettings();
    m_eventList->LoadListSettings();
}

int CComplexCalendar::ActiveViewCode() const
{
    if (m_pActiveView == m_month)
        return CAL_VIEW_MONTH;
    if (m_pActiveView == m_multiWeek)
        return CAL_VIEW_MULTIWEEK;
    if (m_pActiveView == m_week)
        return CAL_VIEW_WEEK;
    if (m_pActiveView == m_day)
        return CAL_VIEW_DAY;
    return 0;
}

// Returns null for an unknown code. SetActiveView depends on this to ignore such codes.
CCalendarWnd* CComplexCalendar::ViewOfCode(int code) const
{
    switch (code) {
    case CAL_VIEW_MONTH: return m_month;
    case CAL_VIEW_MULTIWEEK: return m_multiWeek;
    case CAL_VIEW_WEEK: return m_week;
    case CAL_VIEW_DAY: return m_day;
    default: return nullptr;
    }
}

// Hidden views are refreshed as well, so switching to one later does not show old data.
void CComplexCalendar::RefreshAll()
{
    for (CCalendarWnd* view : {static_cast<CCalendarWnd*>(m_month), static_cast<CCalendarWnd*>(m_multiWeek),
                               static_cast<CCalendarWnd*>(m_week), static_cast<CCalendarWnd*>(m_day)})
        view->Refresh();
    m_taskList->RebuildList();
    m_eventList->RebuildList();
    m_navigator->RefillLayers();
    m_navigator->MiniMonth()->Refresh();
}

// Layout.

void CComplexCalendar::Layout()
{
    // A window not sized yet would clamp the stored positions away.
    if (m_pActiveView == nullptr || width() <= 2 * BAR_WIDTH || height() <= 2 * BAR_WIDTH)
        return;
    // Leaves a margin as wide as a bar on every side: a window of 800 by 600 gives the splitters
    // 790 by 590, starting at 5, 5.
    m_splitter.SetArea(rect().adjusted(BAR_WIDTH, BAR_WIDTH, -BAR_WIDTH, -BAR_WIDTH));
    const std::array<std::pair<QWidget*, QRect>, 4> panes{{
        {m_navigator, m_splitter.First()->FirstPane()},
        {m_taskList, m_splitter.First()->SecondPane()},
        {m_eventList, m_splitter.Second()->FirstPane()},
        {m_pActiveView, m_splitter.Second()->SecondPane()},
    }};
    // A pane dragged down to nothing is hidden, and shown again once it has room. Of the four
    // views only the active one is in the array, so hiding the others is left to SetActiveView.
    for (const auto& [window, pane] : panes) {
        if (pane.width() <= 0 || pane.height() <= 0) {
            window->hide();
            continue;
        }
        window->setGeometry(pane);
        window->show();
    }
    for (const CSplitter* splitter : std::initializer_list<const CSplitter*>{&m_splitter, m_splitter.First(), m_splitter.Second()})
        update(splitter->Bar().adjusted(-1, -1, 1, 1));
}

// The layout is posted, so it runs after the resize event and not within it. A hidden window, or
// one without an active view, posts nothing.
void CComplexCalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible() && m_pActiveView != nullptr)
        PostMessage(Handle(), WM_LAYOUT, 0, 0);
}

void CComplexCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const CSplitter* splitter : std::initializer_list<const CSplitter*>{&m_splitter, m_splitter.First(), m_splitter.Second()})
        DrawGrips(painter, *splitter);
}

void CComplexCalendar::DrawGrips(QPainter& painter, const CSplitter& splitter) const
{
    const QRect bar = splitter.Bar();
    const bool vertical = splitter.Orientation() == CSplitter::vertical;
    // A bar 20 pixels long or shorter gets no grip.
    if ((vertical ? bar.height() : bar.width()) <= 20)
        return;
    const QColor light = palette().color(QPalette::HighlightedText);
    const QColor shadow = palette().color(QPalette::Dark);
    const QPoint middle = bar.center();
    for (int k = 0; k < GRIP_DOTS; ++k) {
        // The seven dots sit at -15, -10, -5, 0, 5, 10 and 15 from the middle of the bar. Each is
        // a light 2 by 2 square, and the dark one painted after it, one pixel further right and
        // down, covers its lower right pixel.
        const int along = -15 + 5 * k;
        const QPoint dot = vertical ? QPoint(middle.x() - 1, middle.y() + along) : QPoint(middle.x() + along, middle.y() - 1);
        painter.fillRect(QRect(dot, QSize(2, 2)), light);
        painter.fillRect(QRect(dot + QPoint(1, 1), QSize(2, 2)), shadow);
    }
}

// Dragging the bars.

void CComplexCalendar::SetBarCursor(QPoint point)
{
    // During a drag the dragged bar decides the cursor, so the shape stays even when the pointer
    // is no longer over the bar.
    const CSplitter* bar = m_dragged != nullptr ? m_dragged : m_splitter.BarAt(point);
    if (bar == nullptr)
        unsetCursor();
    else
        setCursor(bar->Orientation() == CSplitter::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void CComplexCalendar::mousePressEvent(QMouseEvent* event)
{
    // Any other button, or a press beside the bars, goes to the base class and starts no drag.
    CSplitter* bar = event->button() == Qt::LeftButton ? m_splitter.BarAt(event->position().toPoint()) : nullptr;
    if (bar == nullptr) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A non-null m_dragged marks a drag in progress; the move and release handlers test it. The
    // band is made at the first drag and then reused, so those handlers can use it without a check
    // of their own.
    m_dragged = bar;
    bar->BeginDrag(event->position().toPoint());
    SetBarCursor(event->position().toPoint());
    // The band tracks the bar while the panes stay where they are until the release.
    if (m_band == nullptr)
        m_band = new QRubberBand(QRubberBand::Line, this);
    m_band->setGeometry(bar->Bar().adjusted(-1, -1, 1, 1));
    m_band->show();
}

void CComplexCalendar::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so moves also arrive with no button held, and the cursor changes as
    // the pointer crosses a bar.
    SetBarCursor(event->position().toPoint());
    if (m_dragged == nullptr)
        return;
    m_dragged->DragTo(event->position().toPoint());
    m_band->setGeometry(m_dragged->Bar().adjusted(-1, -1, 1, 1));
}

void CComplexCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragged == nullptr || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag is ended and m_dragged cleared before Layout moves the panes to the new bar
    // position. Only the three splitter positions are written here, not the other settings or the
    // items.
    m_dragged->EndDrag();
    m_dragged = nullptr;
    m_band->hide();
    Layout();
    update();
    WriteSplitterPositions();
}

void CComplexCalendar::WriteSplitterPositions() const
{
    WriteCalendarInt(u"GLOBAL", u"SplitterPos1", m_splitter.Position());
    WriteCalendarInt(u"GLOBAL", u"SplitterPos2", m_splitter.First()->Position());
    WriteCalendarInt(u"GLOBAL", u"SplitterPos3", m_splitter.Second()->Position());
}

// Routing.

void CComplexCalendar::OnCalendarNotify(int controlId, int code, HWND view)
{
    // A notification that comes while another is routed is swallowed.
    if (m_bRouting)
        return;
    // Routing sets dates and selections in other panes, which may notify in turn. Without the
    // flag, the mini month and the active view could keep answering each other.
    m_bRouting = true;
    RouteCommand(controlId, code, view);
    m_bRouting = false;
}

void CComplexCalendar::SetActiveView(int code)
{
    CCalendarWnd* view = ViewOfCode(code);
    if (view == nullptr)
        return;
    m_pActiveView = view;
    SendMessage(m_page, WM_ACTIVE_VIEW_CHANGED, 0, code);
    // The view codes are consecutive, so each one in this range has a view and needs no null
    // check. Layout then shows the new view in the space the old one had.
    for (int other = CAL_VIEW_MONTH; other <= CAL_VIEW_DAY; ++other)
        if (other != code)
            ViewOfCode(other)->hide();
    Layout();
}

void CComplexCalendar::RouteCommand(int controlId, int code, HWND view)
{
    // The switch comes first, so the link set next and the checks on the sender below already
    // refer to the new view.
    if (code >= CAL_VIEW_MONTH && code <= CAL_VIEW_DAY)
        SetActiveView(code);
    m_eventList->SetLinkedView(m_pActiveView);
    // A zero handle stands for no sending window, as in the message LoadSettings posts.
    const bool fromMiniMonth = view != 0 && view == m_navigator->MiniMonth()->Handle();
    const bool fromView = m_pActiveView != nullptr && view == m_pActiveView->Handle();
    const bool tasksShown = DisplaySettings().bShowTasks != 0;
    switch (code) {
    case CALN_SELECTION_CHANGED:
        SyncSelection(controlId, view);
        break;
    case CALN_ITEMS_MODIFIED:
        // The pane that made the change is not rebuilt; the others are. A change in the task list
        // rebuilds the event list and refreshes the view, one in the event list refreshes the view
        // and, if tasks are shown, rebuilds the task list, and one in the view rebuilds both
        // lists. The full save follows in each case.
        m_navigator->MiniMonth()->update();
        if (controlId == idTaskList) {
            m_eventList->RebuildList();
            m_pActiveView->Refresh();
        } else if (controlId == idEventList) {
            if (tasksShown)
                m_taskList->RebuildList();
            m_pActiveView->Refresh();
        } else if (fromView) {
            m_taskList->RebuildList();
            m_eventList->RebuildList();
        }
        SaveSettings(FALSE);
        break;
    case CALN_ITEMS_CHANGED:
        RefreshAll();
        SaveSettings(FALSE);
        break;
    case CALN_DATE_CHANGED:
        // The date is copied from whichever side changed to the other. The lists are rebuilt only
        // when the event list is limited to the selected day, since just that period depends on
        // the date here.
        if (fromMiniMonth)
            m_pActiveView->SetDate(m_navigator->MiniMonth()->GetDateTime(false).m_dt);
        else if (fromView)
            m_navigator->MiniMonth()->SetDate(m_pActiveView->GetDateTime(false).m_dt);
        if (m_eventList->Period() == CEventListCtrl::selectedDay) {
            m_eventList->RebuildList();
            m_taskList->RebuildList();
        }
        break;
    default:
        break;
    }
}

void CComplexCalendar::SyncSelection(int controlId, HWND view)
{
    const bool tasksShown = DisplaySettings().bShowTasks != 0;
    // Decides the direction. With a list the selection goes from that list to the view; without
    // one it goes from the view to the lists. The task list counts only while tasks are shown.
    CRecordListPane* list = controlId == idEventList ? static_cast<CRecordListPane*>(m_eventList)
        : controlId == idTaskList && tasksShown     ? static_cast<CRecordListPane*>(m_taskList)
                                                    : nullptr;
    if (list != nullptr) {
        // Also tells whether a record has been selected yet: the first non-null one replaces the
        // view's selection and later ones are added. With records A, null, C, A is selected, C is
        // added, and the view is then made to show C. If nothing is selected in the list, the
        // view's selection stays as it is.
        CAlarmEvent* last = nullptr;
        for (int i = 0; i < list->GetSelectedCount(); ++i) {
            CAlarmEvent* record = list->GetSelectedItem(i);
            if (record == nullptr)
                continue;
            if (last == nullptr)
                m_pActiveView->SelectEvent(record);
            else
                m_pActiveView->AddToSelection(record);
            last = record;
        }
        if (last != nullptr)
            m_pActiveView->ShowEvent(last);
        m_navigator->MiniMonth()->SetDate(m_pActiveView->GetDateTime(false).m_dt);
        return;
    }
    // Selection messages from a window other than the active view are ignored.
    if (view != m_pActiveView->Handle())
        return;
    std::vector<CRecordListPane*> lists{m_eventList};
    if (tasksShown)
        lists.push_back(m_taskList);
    for (CRecordListPane* pane : lists) {
        // The first record replaces the pane's selection and the rest are added to it. With
        // nothing selected in the view the loop does not run and the lists keep their selection.
        for (int i = 0; i < m_pActiveView->GetSelectionCount(); ++i) {
            CAlarmEvent* record = m_pActiveView->GetSelectedEvent(i);
            if (i == 0)
                pane->SelectOnlyItem(record);
            else
                pane->AddItemToSelection(record);
        }
    }
}

// Settings.

void CComplexCalendar::SaveSettings(BOOL settingsOnly)
{
    SaveDisplaySettings();
    m_taskList->SaveListSettings();
    m_eventList->SaveListSettings();
    WriteSplitterPositions();
    // The reverse of LoadSettings: the week view's code 103 is stored as 3, and 0 stands for no
    // known view.
    WriteCalendarInt(u"GLOBAL", u"ActiveView", ActiveViewCode() != 0 ? ActiveViewCode() - 100 : 0);
    WriteCalendarInt(u"GLOBAL", u"nSnoozeType", CAlarmDlg::s_nSnoozeType);
    WriteCalendarInt(u"GLOBAL", u"dwDefaultSnoozeTime", int(CAlarmDlg::s_dwDefaultSnoozeTime));
    const QStringList& categories = CAlarmEvent::GetCategoryList();
    // The categories are stored under the names "0", "1" and so on, with their number under
    // "Count".
    WriteCalendarInt(u"CATEGORIES", u"Count", int(categories.size()));
    for (int i = 0; i < categories.size(); ++i) {
        const std::u16string name = QString::number(i).toStdU16String();
        const std::u16string text = categories[i].toStdU16String();
        WriteCalendarValue(u"CATEGORIES", name.c_str(), text.c_str());
    }
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    store.WriteLayerList();
    // A settings-only save ends here. A full one also saves the items and looks for the next alarm
    // again, since a changed item may have moved it.
    if (settingsOnly)
        return;
    {
        CBusyCursor wait(this);
        store.SaveAll();
    }
    RearmAlarmTimer();
}

// The alarm timer.

void CComplexCalendar::OnAlarmTick()
{
    m_alarmTimer.stop();
    const bool dragging = m_pActiveView != nullptr && m_pActiveView->IsDragging();
    // While the user drags in the view or the plug-in is paused, the alarm search is put off and
    // only a new wait is started.
    if (dragging || CTestPluginApp::IsPaused()) {
        m_alarmTimer.start(AlarmTimerInterval::ForTick(dragging, CTestPluginApp::IsPaused(), 0, 0));
        return;
    }
    RearmAlarmTimer();
}

void CComplexCalendar::RearmAlarmTimer()
{
    const DATE now = COleDateTime::GetCurrentTime().m_dt;
    // 0 means that no alarm has been found. With alarms at 45000.5, 0 and 45000.25, the first is
    // taken, the 0 skipped, and 45000.25 replaces the first as the earlier one.
    DATE earliest = 0;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    for (int i = 0; i < store.GetEventCount(); ++i) {
        const DATE alarm = store.GetEvent(i)->GetNextAlarm(now, TRUE);
        if (alarm > 0 && (earliest == 0 || alarm < earliest))
            earliest = alarm;
    }
    // Starting a running timer replaces its wait, so a save can bring the next tick forward or
    // push it back.
    m_alarmTimer.start(AlarmTimerInterval::UntilNextAlarm(now, earliest));
    m_alarmDlg->Refresh();
}

LRESULT CComplexCalendar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LAYOUT:
        Layout();
        break;
    case WM_COMMAND:
        // The low 16 bits of wParam hold the control id, the bits above them the code, and lParam
        // the sender's window. The event list, 106, asking for the month view, 101, arrives as 101
        // * 65536 + 106 = 6619242.
        OnCalendarNotify(int(wParam & 0xFFFF), int(wParam >> 16), HWND(lParam));
        break;
    case WM_FORWARD_TO_MOBILE_DONE:
        AlarmForwarding::OnAnswer(CAlarmEventHolder::Instance(), reinterpret_cast<BSTR>(wParam), lParam);
        break;
    default:
        break;
    }
    return 0;
}
