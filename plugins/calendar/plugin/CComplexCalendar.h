#pragma once
// The calendar's main window, the child that fills the plug-in page: the navigator and the
// task list on the left, the event list and the active view on the right, divided by
// splitter bars that the user drags. It fills the store at start, keeps views and lists
// showing the same selection and data, saves the settings and the layers after every
// committed change, and drives the alarm check with its timer.
#include "plugins/calendar/plugin/CSplitter.h"

#include "plugins/calendar/panes/ICalendarPaneParent.h"

#include "platform/WindowHandle.h"

#include <QTimer>
#include <QWidget>

#include <array>

class CAlarmDlg;
class CCalendarView;
class CCalendarWnd;
class CDayViewCtrl;
class CEventListCtrl;
class CItemSheetHost;
class CMonthViewCtrl;
class CMultiWeekViewCtrl;
class CTaskListCtrl;
class CWeekViewCtrl;
class QRubberBand;

class CComplexCalendar : public QWidget, public ICalendarPaneParent {
public:
    static constexpr UINT WM_LAYOUT = WM_USER + 5;
    // To the page dialog: lParam is the code of the view that became active.
    static constexpr UINT WM_ACTIVE_VIEW_CHANGED = WM_USER + 1;
    enum ChildId {
        idNavigator = 101,
        idMonthView = 102,
        idMultiWeekView = 103,
        idWeekView = 104,
        idDayView = 105,
        idEventList = 106,
        idTaskList = 107,
    };
    static constexpr int BAR_WIDTH = 5;
    static constexpr int FIRST_TICK_MS = 2000;
    static constexpr int GRIP_DOTS = 7;

    // The settings' defaults (the larger ones at 120 dots per inch and more).
    struct SplitterDefaults {
        int left;
        int navigator;
        int eventList;
    };
    static SplitterDefaults DefaultSplitterPositions(int dotsPerInch);

    // page gets the view changes.
    explicit CComplexCalendar(HWND page, QWidget* parent = nullptr);
    ~CComplexCalendar() override;

    // The one main window of the process, or null.
    static CComplexCalendar* Instance();

    HWND Handle() const { return m_window.Handle(); }
    CCalendarWnd* ActiveView() const { return m_pActiveView; }
    // 101 month, 102 multi-week, 103 week, 104 day.
    int ActiveViewCode() const;
    CCalendarWnd* ViewOfCode(int code) const;
    CCalendarView* Navigator() const { return m_navigator; }
    CEventListCtrl* EventList() const { return m_eventList; }
    CTaskListCtrl* TaskList() const { return m_taskList; }
    CAlarmDlg* AlarmWindow() const { return m_alarmDlg; }
    CSplitter& TopSplitter() { return m_splitter; }

    void SaveSettings(BOOL settingsOnly) override;
    void OnCalendarNotify(int controlId, int code, HWND view) override;

    // The alarm timer's tick, and its re-arming after a tick or a save.
    void OnAlarmTick();
    void RearmAlarmTimer();
    // The wait until the timer's next tick; -1 while it is stopped.
    int AlarmTimerMs() const { return m_alarmTimer.isActive() ? m_alarmTimer.interval() : -1; }

    // Lays the panes out in the window (the layout message).
    void Layout();
    // Refreshes the views, the lists and the navigator from the store.
    void RefreshAll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void CreateChildren();
    void LoadSettings();
    void SetActiveView(int code);
    void RouteCommand(int controlId, int code, HWND view);
    void SyncSelection(int controlId, HWND view);
    void DrawGrips(QPainter& painter, const CSplitter& splitter) const;
    void SetBarCursor(QPoint point);
    void WriteSplitterPositions() const;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_page;
    CSplitter m_splitter;
    CCalendarView* m_navigator = nullptr;
    CMonthViewCtrl* m_month = nullptr;
    CMultiWeekViewCtrl* m_multiWeek = nullptr;
    CWeekViewCtrl* m_week = nullptr;
    CDayViewCtrl* m_day = nullptr;
    CEventListCtrl* m_eventList = nullptr;
    CTaskListCtrl* m_taskList = nullptr;
    CAlarmDlg* m_alarmDlg = nullptr;
    CCalendarWnd* m_pActiveView = nullptr;
    CItemSheetHost* m_sheetHost = nullptr;
    bool m_bRouting = false;
    CSplitter* m_dragged = nullptr;
    QRubberBand* m_band = nullptr;
    QTimer m_alarmTimer;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};
