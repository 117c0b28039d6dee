#pragma once
// The base of the calendar's views: the selected date and the calendar's own date
// arithmetic, the items of the shown range, their selection, painting through an image,
// the item boxes with hit testing, dragging and resizing, the item commands and menu, and
// printing. Each view supplies its geometry (Layout), painting (Paint), the date and time
// under a point (DateTimeFromPoint) and the range it shows (CollectEvents). Changes reach
// the parent window (ICalendarViewParent) as notification codes.
#include "plugins/calendar/views/CEventLayout.h"
#include "plugins/calendar/views/CPrintableView.h"
#include "plugins/calendar/views/DAYRECT.h"
#include "plugins/calendar/views/SYSTEMTIME.h"

#include "plugins/calendar/CCalFont.h"

#include "platform/COleDateTime.h"
#include "platform/WindowHandle.h"

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CAlarmEvent;
class BCMenu;

// The menu's commands.
constexpr UINT ID_CAL_NEW_EVENT = 32773;
constexpr UINT ID_CAL_NEW_TASK = 6;
constexpr UINT ID_CAL_DELETE = 32771;
constexpr UINT ID_CAL_EDIT = 3;
constexpr UINT ID_CAL_DELETE_OCCURRENCE = 4;
constexpr UINT ID_CAL_BREAK_OCCURRENCE = 5;
constexpr UINT ID_CAL_SWITCH_DAY = 100;
constexpr UINT ID_CAL_SWITCH_WEEK = 101;
constexpr UINT ID_CAL_SWITCH_MONTH = 102;
constexpr UINT ID_CAL_SWITCH_MULTIWEEK = 103;
constexpr UINT ID_CAL_CONFIGURATION = 32777;
constexpr UINT ID_CAL_PRINT_PREVIEW = 501;
constexpr UINT ID_CAL_PRINT = 32772;

// Codes of the views (the notification asking to switch to them).
constexpr int CAL_VIEW_MONTH = 101;
constexpr int CAL_VIEW_MULTIWEEK = 102;
constexpr int CAL_VIEW_WEEK = 103;
constexpr int CAL_VIEW_DAY = 104;

// m_nHotItem: nothing under the mouse, an item (same or new).
constexpr int CAL_HOT_NONE = -80;
constexpr int CAL_HOT_SAME_ITEM = -81;
constexpr int CAL_HOT_NEW_ITEM = -82;

// The hover balloon's look: no icon, options 0x187F, ten seconds.
constexpr int CAL_BALLOON_OPTIONS = 6271;
constexpr int CAL_BALLOON_TIMEOUT_MS = 10000;

class CCalendarWnd : public QWidget, public CPrintableView {
public:
    enum DragMode { dragResizeStart = 0, dragResizeEnd = 1, dragMove = 2 };

    // An item found under a point, with its box, the layout kind and the day it was found on.
    struct Hit {
        CAlarmEvent* item = nullptr;
        QRect box;
        int kind = 0;
        DATE day = 0;
    };

    CCalendarWnd(int controlId, QWidget* parent = nullptr);
    ~CCalendarWnd() override;

    HWND Handle() const { return m_window.Handle(); }
    int ControlId() const { return m_nId; }

    // The five calendar windows of the main window: the context menu, view switching, the
    // hover balloon and the print options need them all.
    static void SetCalendarWindows(CCalendarWnd* day, CCalendarWnd* week, CCalendarWnd* multiWeek,
                                   CCalendarWnd* month, CCalendarWnd* miniMonth);
    static bool AllCalendarWindowsExist();
    static std::array<CCalendarWnd*, 5> CalendarWindows();

    // Date.
    virtual SYSTEMTIME* GetDate(SYSTEMTIME* out) const;
    COleDateTime GetDateTime(bool withTime) const;
    virtual void SetDate(const SYSTEMTIME& date);
    void SetDate(DATE date);
    virtual DATE DateTimeFromPoint(QPoint point) const = 0;
    // Minutes other than :00 and :30 go to the nearest of them, a quarter past down.
    static DATE SnapTime(DATE time);
    bool IsDragStarted(QPoint point) const;
    virtual BOOL ShowEvent(CAlarmEvent* item);
    bool IsHiddenDayOff() const;
    virtual bool ShowsDaysOff() const { return false; }
    void NormalizeDate(SYSTEMTIME& date, bool notify);
    const SYSTEMTIME& SelectedDate() const { return m_stDate; }

    // Grid of days from day firstDay of the selected month.
    int GetVisibleDayCount() const;
    void DrawDayGrid(QPainter& painter, const QRect& rect, int firstDay);
    int DayIndexFromPoint(const QRect& rect, QPoint point, int firstDay) const;
    int GridRows(int firstDay) const;

    // Items.
    virtual void CollectEvents();
    void CollectEventsInRange(DATE firstDay, DATE lastDay);
    void CollectGridEvents(int firstDay);
    const std::vector<CAlarmEvent*>& ShownEvents() const { return m_vecEvents; }
    int FirstHour() const { return m_nFirstHour; }
    int LastHour() const { return m_nLastHour; }
    int TimeToY(int top, int bottom, DATE time) const;
    virtual void InvalidateEvents();
    void Refresh();

    // Selection.
    bool SelectEvent(CAlarmEvent* item);
    bool AddToSelection(CAlarmEvent* item);
    void RemoveFromSelection(CAlarmEvent* item);
    bool IsSelected(const CAlarmEvent* item) const;
    int GetSelectionCount() const;
    CAlarmEvent* GetSelectedEvent(int index) const;
    CAlarmEvent* HoverEvent() const;

    // Item boxes.
    void DrawEvents(QPainter& painter, DATE day, const QRect& eventArea, const QRect* allDayArea,
                    const QRect& dayArea, int kind, int viewCode);
    Hit EventFromPoint(QPoint point) const;
    const std::vector<DAYRECT>& DayRects() const { return m_arrDayRects; }
    struct EventColors {
        COLORREF fill;
        COLORREF outline;
        COLORREF text;
    };
    EventColors GetEventColors(const CAlarmEvent* item) const;
    int LineHeight() const { return m_nLineHeight; }
    int HotItem() const { return m_nHotItem; }
    int HotElement() const { return m_nHotElement; }
    int DragMode() const { return m_nDragMode; }
    bool IsDragging() const { return m_bDragging != 0; }

    // Mouse steps, as the window's events call them (client points).
    bool SelectAtPoint(QPoint point, bool control);
    bool TrackMouse(QPoint point);
    void DragSelection(QPoint point);
    void EndDrag();

    // Commands.
    void BuildContextMenu(BCMenu& menu, const CAlarmEvent* itemUnderClick) const;
    void ContextMenu(QPoint point);
    void RunCommand(UINT command, const CAlarmEvent* itemUnderClick, std::optional<QPoint> point);
    void DoubleClick(QPoint point);
    void DeleteSelection();
    void EditSelection();
    void EditEvent(CAlarmEvent* item);
    void NewEventAt(std::optional<QPoint> point);
    void NewTaskAt(std::optional<QPoint> point);
    void SwitchToView(CCalendarWnd* target, int viewCode, std::optional<QPoint> point);
    // The balloon of the item under the cursor, when the cursor still rests where it began.
    void ShowHoverBalloon(QPoint cursor);

    // Printing.
    void PrintPreview() override;
    void Print(BOOL askOptions) override;
    void BeginPrinting(QPainter& painter, QPrinter& printer) override;
    void EndPrinting(QPainter& painter, QPrinter& printer) override;
    void PrintPage(QPainter& painter, QPrinter& printer) override;
    bool AskPrintOptions();
    QWidget* PrintedWindow() override;
    QString m_strPrintTitle;
    int m_bPrintPrivate = 1;

    // Texts.
    QString FormatMonthDay(int monthIndex, int day) const;
    // The same with the abbreviated month name.
    static QString FormatShortDate(DATE date);
    static QString FormatLongDate(DATE date);

    int m_nRows = -1;
    int m_bAllDays = 0;
    int m_nHourHeight = 16;

protected:
    // Geometry for a device and rectangle; the base sets the line height.
    virtual void Layout(const QPaintDevice& device, const QRect& rect);
    virtual void Paint(QPainter& painter) = 0;
    virtual void DrawDayCell(QPainter& painter, const QRect& cell, const SYSTEMTIME& date, int index,
                             int monthLength, bool firstCell);
    void DrawArrow(QPainter& painter, const QRect& rect, bool next, bool hot) const;
    // A header band: button face down to white with gradients, else white.
    void FillHeaderBand(QPainter& painter, const QRect& band) const;
    void DrawWeekdayHeader(QPainter& painter, const QRect& rect, COLORREF colour) const;
    void Notify(int code);
    // The navigation element or grid cell under the mouse: the hand over one, the arrow
    // elsewhere, and the mouse held while one is hot so that leaving it is seen. True when
    // it changed.
    bool SetHotElement(int element);
    // The first step of a view's press: other buttons go to the base, and a left press on an
    // item in the area selects it (and may start a drag). True when that handled the press.
    bool PressHandledByBase(QMouseEvent* event, const QRect& itemArea);
    bool IsPrinting() const { return m_nBusy != 0; }
    int UnitX() const { return m_ux; }
    int UnitY() const { return m_uy; }
    const QPixmap& StarPicture() const { return m_imgStar; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QString m_strMonthNames[12];
    QString m_strDayNames[7];
    CCalFont m_font;
    CCalFont m_fontHeader;
    int m_nLineHeight = 16;
    int m_nHotItem = CAL_HOT_NONE;
    int m_nHotElement = CAL_HOT_NONE;
    int m_nFirstHour = 0;
    int m_nLastHour = 23;
    SYSTEMTIME m_stDate;
    std::vector<CAlarmEvent*> m_vecEvents;

private:
    CEventLayout::Params LayoutParams(const DAYRECT& day) const;
    // The items that cover any of the days; grid cells show only tasks with start and end.
    void CollectDays(const std::vector<DATE>& days, bool grid);
    void TakeSnapshot();
    bool CommitDrag();
    void FreeSnapshot();
    void ApplyDragStep(CAlarmEvent* item, const CAlarmEvent& snapshot, double delta, DATE q, bool snap);
    void SetViewCursor(Qt::CursorShape shape);
    bool ConfirmDelete(const CAlarmEvent* itemForQuestion);
    void DeleteSelectedItems();
    void NewItemAt(bool task, std::optional<QPoint> point);
    DATE DateTimeAt(std::optional<QPoint> point) const;
    void DeleteOccurrence(CAlarmEvent* item, QPoint point);
    void BreakOccurrence(CAlarmEvent* item, QPoint point);
    bool ChangeSelectionTo(CAlarmEvent* item);
    void DrawBox(QPainter& painter, const EventBox& box, const EventColors& colors, int kind, int viewCode,
                 DATE day);
    QString EventBoxText(const CAlarmEvent* item, int viewCode, bool withTimes) const;

    int m_nId;
    int m_ux = 1;
    int m_uy = 1;
    std::vector<CAlarmEvent*> m_arrSelection;
    std::vector<std::unique_ptr<CAlarmEvent>> m_arrSnapshot;
    CAlarmEvent* m_pHoverEvent = nullptr;
    QPixmap m_imgStar;
    std::optional<QCursor> m_savedCursor;
    QPoint m_ptHover{-1, -1};
    int m_bMoved = 0;
    int m_bDragging = 0;
    int m_bDragCancelled = 0;
    QPoint m_ptPress;
    int m_nDragMode = dragMove;
    std::vector<DAYRECT> m_arrDayRects;
    QBasicTimer m_hoverTimer;
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }};
};
