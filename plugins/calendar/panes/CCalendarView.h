#pragma once
// The navigator, the left pane of the calendar: a small month calendar with "Go to Today"
// on one tab and the list of layers on the other. Layers are created, loaded, unloaded,
// imported, renamed, coloured, shown and hidden from the list's menu; the selected layer is
// the one new records go to. Once created it imports the older program's reminders, once.
#include "plugins/calendar/views/ICalendarViewParent.h"

#include "platform/Guid.h"
#include "platform/WindowHandle.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCalendarCtrl;
class CLayerInfo;
class CListCtrlExtra;
class CWndTabCtrl;
class QLineEdit;
class QPushButton;
class QStyleOptionViewItem;
class BCMenu;

class CCalendarView : public QWidget, public ICalendarViewParent {
public:
    // Commands of the layers' menu.
    enum Command : UINT {
        ID_NEW_LAYER = 1,
        ID_LOAD_LAYER = 2,
        ID_IMPORT = 3,
        ID_UNLOAD_LAYER = 4,
        ID_RENAME = 5,
        ID_LAYER_COLOR = 6,
        ID_SHOW_LAYER = 7,
    };
    // The plug-in page's "Day view" button.
    static constexpr UINT ID_DAY_VIEW_BUTTON = 8007;
    static constexpr UINT WM_FIRST_RUN = 0x401;

    // What the layers' commands ask the user; the system's dialogs unless replaced.
    struct Dialogs {
        // A file to save to (the proposed path given), or empty when cancelled.
        std::function<QString(QWidget* parent, const QString& proposed, const QString& filter)> saveFile;
        // A file to open in the folder, or empty when cancelled.
        std::function<QString(QWidget* parent, const QString& folder, const QString& filter)> openFile;
        // The chosen colour, or none when cancelled.
        std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)> chooseColour;
        // The import dialog; IDOK when it imported.
        std::function<int(QWidget* parent)> runImport;
    };
    static Dialogs SystemDialogs();

    CCalendarView(int controlId, QWidget* parent);
    ~CCalendarView() override;

    HWND Handle() const { return m_window.Handle(); }
    // The plug-in page that "Go to Today" switches to the day view.
    static void SetPluginPage(HWND page);
    void SetDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

    CWndTabCtrl* Tabs() const { return m_tabs; }
    CCalendarCtrl* MiniMonth() const { return m_calendar; }
    QPushButton* TodayButton() const { return m_today; }
    CListCtrlExtra* Layers() const { return m_layers; }
    QLineEdit* RenameEdit() const { return m_rename; }

    // Refills the layers list from the store, in store order.
    void RefillLayers();
    // The layer of the row, or null.
    CLayerInfo* LayerAt(int row) const;
    // The columns in the order last clicked (the most recent last) and the direction.
    const std::vector<int>& SortOrder() const { return m_sortOrder; }
    int SortDirection() const { return m_nSortDirection; }
    void SortByHeader(int column);

    // The user's actions (list client points).
    void BuildLayerMenu(BCMenu& menu, const CLayerInfo* hit) const;
    void LayerMenu(QPoint point);
    void RunLayerCommand(UINT command, int row);
    void GoToToday();
    // The one-time import of the older program's reminders.
    void ImportOlderReminders();

    void OnCalendarNotify(int controlId, int code, HWND view) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Notify(int code);
    void AppendLayerRow(const GUID& layer);
    void RemoveRow(int row);
    void UnloadRow(int row);
    void NewLayer();
    void LoadLayer();
    void ImportLayer();
    void BeginRename(int row);
    void EndRename(bool keep);
    void ChooseColour(int row);
    void ToggleShown(int row);
    void OnSelectionChanged();
    void PaintLayerCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const;
    QString FileFilter() const;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    int m_nId;
    CWndTabCtrl* m_tabs;
    CCalendarCtrl* m_calendar;
    QPushButton* m_today;
    CListCtrlExtra* m_layers;
    QLineEdit* m_rename = nullptr;
    int m_nRenameRow = -1;
    std::vector<std::unique_ptr<GUID>> m_rowIds;
    std::vector<int> m_sortOrder;
    int m_nSortDirection = 1;
    QPixmap m_shown;
    QPixmap m_hidden;
    Dialogs m_dialogs = SystemDialogs();
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};
