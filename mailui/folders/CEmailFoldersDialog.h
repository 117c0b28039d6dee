#pragma once
// The local folders window: the tree of folders on the left, the messages of the chosen
// folder on the right (rows straight from the folder index), a tool bar above and a
// two-pane status bar below. In "CV_sent" the read-tracking panel and columns show how
// often recipients read the sent messages. Every change to the store goes through the
// folder index and the store's operations, so the list, the index and the files stay in
// step. The store posts WM_FOLDER_REFRESH to the window when it adds to the shown folder.
#include "foundation/CBalloonWindow.h"
#include "foundation/CResizableDialog.h"
#include "mail/store/CEmailFolderCache.h"
#include "mailui/CUserDefMailFolders.h"
#include "mailui/folders/FolderListRows.h"
#include "platform/WindowHandle.h"

#include <QPointer>

#include <array>
#include <functional>
#include <vector>

class BCManagedMenu;
class CListCtrlViewRich;
class CWaitForEmail;
class MAILDETAILS;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class CEmailFoldersDialog : public CResizableDialog {
    Q_OBJECT
public:
    static constexpr UINT WM_FOLDER_UPDATE_BUTTONS = WM_USER + 2;
    static constexpr UINT WM_FOLDER_FILES_COUNTED = WM_USER + 3;
    static constexpr UINT WM_FOLDER_AUTOSIZE = WM_USER + 4;
    static constexpr UINT WM_OPEN_ADJACENT_MESSAGE = WM_USER + 20;
    static constexpr LPARAM FILES_COUNTED_MARK = 66;
    static constexpr int SPLITTER_MIN = 150;
    static constexpr int SPLITTER_MAX = 700;
    // A folder larger than this keeps the order it was last shown in.
    static constexpr int KEEP_ORDER_ROWS = 300;
    static constexpr int KEEP_ORDER_CHECKED_ROWS = 150;
    // Commands of the two context menus and the Move menu.
    enum MenuCommand : UINT {
        MENU_READ = 1,
        MENU_REPLY,
        MENU_FORWARD,
        MENU_DELETE,
        MENU_BOUNCE,
        MENU_NEW_FILTER,
        MENU_MATCHING_FILTERS,
        MENU_MARK_READ,
        MENU_MARK_UNREAD,
        MENU_CLEAR_STATUS,
        MENU_DEFAULT_COLUMN_SIZES,
        MENU_AUTO_SIZE,
        MENU_NEW_FOLDER,
        MENU_RENAME_FOLDER,
        MENU_DELETE_FOLDER,
        MENU_COMPACT,
        MENU_RECREATE_CACHE,
        MENU_MOVE_TO_SENT = 100, // 101 trash, 102 spam
        MENU_MOVE_TO_USER = 200, // + n
    };
    enum MarkKind { MARK_READ, MARK_UNREAD, MARK_CLEAR_STATUS };

    // What the window takes from the windows above it; an unset one leaves its command
    // without effect.
    struct Services {
        // A new message in the composer (the account chosen on the e-mail page).
        std::function<void(QWidget* parent)> compose;
        // The reader over the row of the index; changed tells whether it changed flags.
        std::function<void(QWidget* parent, CEmailFolderCache& index, int row, bool ownSent, bool& changed)> read;
        // The reader over a stored message file, changing nothing (found messages).
        std::function<void(QWidget* parent, const QString& path)> readFile;
        std::function<void(const QString& from, const QString& subject, const QString& header, const QString& body,
                           QWidget* parent)>
            newFilter;
        std::function<void(const MAILDETAILS& record, QWidget* parent)> showMatchingFilters;
        std::function<void(const MAILDETAILS& record)> addSenderToWhiteList;
        std::function<void(const MAILDETAILS& record)> addSenderToAddressBook;
        std::function<void(int category, QWidget* parent)> openSettings;
        // Sends the message back to its sender behind the command's progress window: 1
        // bounced, 2 failed, anything else not tried.
        std::function<int(const MAILDETAILS& record, CWaitForEmail& progress)> bounce;
        // The bounce question of the e-mail page; true to go on.
        std::function<bool(QWidget* parent)> confirmBounce;
    };
    static void SetServices(Services services);
    static Services& TheServices();

    // What a sorting column compares: rows of the index by one field, through keys made
    // once per index row when a sort first needs them.
    struct SortSource {
        const CEmailFolderCache* index = nullptr;
        FolderSortField field = FolderSortField::State;
        mutable std::vector<FolderSortKey> keys;
    };

    explicit CEmailFoldersDialog(QWidget* parent = nullptr);
    ~CEmailFoldersDialog() override;

    HWND Handle() const { return m_window.Handle(); }
    QString ShownFolder() const { return m_shownFolder; }
    CEmailFolderCache& Index() { return m_index; }
    QTreeWidget* Tree() const { return m_tree; }
    CListCtrlViewRich* List() const { return m_list; }
    QToolButton* ToolButton(int id) const;
    QString StatusText(int pane) const;
    QFrame* TrackingPanel() const { return m_trackingPanel; }
    QCheckBox* TrackingCheck() const { return m_trackingCheck; }
    // The warning that the tracking is not set up, while it shows.
    CBalloonWindow* TrackingBalloon() const { return m_balloon; }
    // The tree item of a folder identifier, or of a root ("" gives none).
    QTreeWidgetItem* FolderItem(const QString& identifier) const;
    QTreeWidgetItem* UserFoldersRoot() const { return m_userRoot; }
    // The index rows of the selected list rows, in list order.
    std::vector<int> SelectedIndexRows() const;
    // Their message file names (without extension).
    QStringList SelectedFileNames() const;
    // The list's column that shows a field (-1 when not shown).
    enum class Column { State, Account, FromOrTo, FromOriginal, Email, Subject, Size, Attachments, Date, Rating,
                        Received, TimesRead, LastRead, Count };
    int ListColumn(Column column) const { return m_columns[size_t(column)]; }

    // Commands (tool bar, keys, menus).
    void OnRead();
    void OnReply(bool replyAll);
    void OnForward();
    // Opens the composer answering the selected message and marks it read and replied or forwarded.
    void OpenAnswer(int mode, bool replyAll);
    void OnMoveTo(const QString& folder);
    void OnDelete();
    void OnBounce();
    void OnMark(MarkKind kind);
    void OnNewFilter();
    void OnNewMessage();
    void OnFind();
    void OnNewFolder();
    void OnDeleteFolder();
    void OnCompact();
    void OnRecreateCache();
    void OnTrackingCheck();
    void OnAddSenderToWhiteList();
    void OnAddSenderToAddressBook();
    void OnMenuCommand(UINT id);
    void FillMessageListMenu(BCManagedMenu& menu);
    void FillTreeMenu(BCManagedMenu& menu);
    void FillMoveMenu(QMenu& menu);
    void UpdateButtons();
    void UpdateStatusBar();
    // Reloads the shown folder's index and the list.
    void RefreshFolder();

protected:
    void OnInitDialog() override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildTree(const QString& lastSelection);
    void OnTreeSelection(QTreeWidgetItem* item);
    void OnLabelEdited(QTreeWidgetItem* item);
    void ShowTrackingPanel(bool show);
    void SetTrackingCheckState();
    void FillList();
    void InsertColumns(bool ownMessages, bool tracking);
    std::vector<QString> RowTexts(const CCachedEmail& row, int dateType) const;
    void RefreshRows(const std::vector<int>& indexRows);
    // After the rows of the index changed.
    void ForgetSortKeys();
    void StartCounting();
    void OnFilesCounted(const QString& folder, int count, qint64 size);
    void KeepListOrder();
    void AutoSizeIfWanted();
    void ShowListMenu();
    void ShowTreeMenu(const QPoint& at);
    void ShowMoveMenu();
    bool FirstSelected(int& indexRow) const;
    bool LoadMessage(int indexRow, MAILDETAILS& record, std::string& raw) const;
    void SaveIndexAndRefresh(const std::vector<int>& rows);
    QString AutoSizeValueName() const;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool IsDrafts() const;
    bool IsSent() const;

    QTreeWidget* m_tree = nullptr;
    CListCtrlViewRich* m_list = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_toolBar = nullptr;
    std::array<QLabel*, 2> m_statusPanes{};
    QFrame* m_trackingPanel = nullptr;
    QCheckBox* m_trackingCheck = nullptr;
    QPushButton* m_refreshReports = nullptr;
    QPointer<CBalloonWindow> m_balloon;
    QTreeWidgetItem* m_localRoot = nullptr;
    QTreeWidgetItem* m_userRoot = nullptr;
    CUserDefMailFolders m_folders;
    QString m_shownFolder;
    CEmailFolderCache m_index;
    std::array<SortSource, 10> m_sortSources{};
    std::array<int, size_t(Column::Count)> m_columns{};
    int m_countGeneration = 0;
    bool m_renaming = false;
    WindowHandle m_window{[this](UINT message, WPARAM wParam, LPARAM lParam) {
        return OnMessage(message, wParam, lParam);
    }};
};
