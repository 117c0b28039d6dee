#pragma once
// The e-mail tab of the main window: one tab per account with a short name plus the
// all-accounts tab, each with its message list, the row of command buttons, the account's
// status captions, the activity log and the check progress. The mail-check worker drives it
// with WM_ACCOUNT_STATUS posted to its window handle; bursts of list changes are merged by
// the 300 ms rule on two single-shot timers.
#include "foundation/CIcon.h"
#include "foundation/controls/CResizablePage.h"
#include "foundation/controls/ListItemModel.h"
#include "mailui/CEmailAccountPage.h"
#include "platform/WindowHandle.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class BCManagedMenu;
class CPieProgress;
class CResizableSheetNonModal;
struct MessageFlags;
class EMAILDATA;
class IMailCheckWorker;
class MAILDETAILS;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The operations of the page that other windows carry out (reader, composer, settings,
// account selection, filter editor, address book, server operations, local folders). Each
// gets what the page resolved; an unset one leaves its command without effect.
struct EmailPageCommands {
    std::function<void(int account)> compose;
    // account, index in its list
    std::function<void(int account, int index)> read;
    std::function<void(int account, int index, bool replyAll)> reply;
    std::function<void(int account, int index)> forward;
    std::function<void(const MAILDETAILS* record)> newFilter;
    std::function<void(const std::vector<LPARAM>& keys, bool keepCopy)> deleteOnServer;
    std::function<void(const std::vector<LPARAM>& keys)> bounce;
    std::function<void()> folders;
    // IDOK, IDCANCEL or another result (open the account settings).
    std::function<int(QWidget* anchor)> selectAccounts;
    // The settings window at category; for the accounts category on the tab of account
    // (-1: the add-account tab).
    std::function<void(int category, int account)> openSettings;
    std::function<void(const MAILDETAILS& record)> addSenderToWhiteList;
    std::function<void(const MAILDETAILS& record)> addSenderToAddressBook;
    // Fetches a body the check left on the server; false stops the caller. Unset, the
    // caller goes on with what the record holds.
    std::function<bool(int account, int index)> ensureBodyDownloaded;
    std::function<void(const MAILDETAILS& record)> showMatchingFilters;
};

class CEmailPP : public CResizablePage {
    Q_OBJECT
public:
    static constexpr int FULL_REFRESH_TIMER = 3;
    static constexpr int NEW_ROWS_TIMER = 4;
    static constexpr int DEBOUNCE_MS = 300;
    static constexpr int CELL_LIMIT = 2000;
    // WM_ACCOUNT_STATUS codes.
    static constexpr int STATUS_REFRESH = 110;
    static constexpr int STATUS_LIST_CHANGED = 111;
    static constexpr int STATUS_MESSAGE_ADDED = 112;
    static constexpr int STATUS_ACTIVITY_LOG = 200;
    static constexpr int STATUS_CHECK_BUSY = 201;
    static constexpr int STATUS_PROGRESS = 202;
    static constexpr int STATUS_SETTINGS_CLOSED = 203;
    // Messages of the page window beyond WM_ACCOUNT_STATUS.
    static constexpr UINT WM_MESSAGE_LIST_EVENT = 0x402;
    static constexpr UINT WM_SELECT_LAST_ACCOUNT = 0x403;
    static constexpr UINT WM_UPDATE_MAIL_BUTTONS = 0x404;
    // From the reader: wParam LVNI_ABOVE (0x100) or LVNI_BELOW (0x200), lParam non-zero
    // when the reader deletes its message on the server. Answers ADJACENT_OPENED when the
    // adjacent message will be opened (the reader then closes), else 0.
    static constexpr UINT WM_OPEN_ADJACENT_MESSAGE = 0x414;
    static constexpr LRESULT ADJACENT_OPENED = 16;
    static constexpr UINT WM_ADD_SENDER_TO_ADDRESS_BOOK = 0x415;
    static constexpr UINT WM_ADD_SENDER_TO_WHITE_LIST = 0x416;
    // Commands of the hidden buttons behind the drop-down arrows.
    static constexpr UINT ID_SELECT_ACCOUNTS = 1338;
    static constexpr UINT ID_REPLY_MENU = 1460;
    static constexpr UINT ID_READ_MENU = 1461;
    // Commands of the message list's menu.
    static constexpr UINT MENU_READ = 1;
    static constexpr UINT MENU_REPLY = 2;
    static constexpr UINT MENU_FORWARD = 3;
    static constexpr UINT MENU_NEW_FILTER = 5;
    static constexpr UINT MENU_MARK_READ = 6;
    static constexpr UINT MENU_MARK_UNREAD = 7;
    static constexpr UINT MENU_DELETE = 8;
    static constexpr UINT MENU_CLEAR_STATUS = 11;
    static constexpr UINT MENU_DEFAULT_COLUMN_SIZES = 12;
    static constexpr UINT MENU_BOUNCE = 13;
    static constexpr UINT MENU_AUTO_SIZE = 14;
    static constexpr UINT MENU_MATCHING_FILTERS = 19;
    static constexpr UINT MENU_COPY_TO_SENT = 100; // 101 trash, 102 spam
    static constexpr UINT MENU_COPY_TO_USER = 200; // + n
    static constexpr UINT MENU_MOVE_TO_USER = 400; // + n
    static constexpr UINT MENU_MOVE_TO_SENT = 600; // 601 trash, 602 spam
    // What MarkSelectedMessages does.
    static constexpr int MARK_READ = 0;
    static constexpr int MARK_UNREAD = 1;
    static constexpr int MARK_CLEAR_STATUS = 2;

    explicit CEmailPP(EMAILDATA& messages, QWidget* parent = nullptr);
    ~CEmailPP() override;

    HWND Handle() const { return m_window.Handle(); }
    void SetCommands(EmailPageCommands commands) { m_commands = std::move(commands); }
    void SetMailCheckWorker(IMailCheckWorker* worker) { m_worker = worker; }
    // The shell's "accounts were reloaded": the next rebuild recreates the tabs.
    void SetRebuildTabs() { m_rebuildTabs = true; }

    BOOL OnSetActive() override;
    LRESULT OnAccountStatus(WPARAM wParam, LPARAM code);
    void OnTimer(int id);
    bool IsTimerActive(int id) const;
    BOOL RebuildAccountTabs();
    void RefreshMessageList(BOOL full);
    void UpdateAccountCaptions();
    void UpdateCheckButton();
    void OnUpdateMailButtons();
    // The check's progress on the pie: -3 empty, -2 a new total (lParam), -1 full,
    // 0 lParam more done; other values change nothing.
    void OnMailCheckProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpenAdjacentMessage(WPARAM direction, LPARAM deleted);
    void OnCheckNow();
    void StopMailCheck();
    void OnSelectLastAccount();
    void OnSelectAccounts();
    void OnComposeMessage();
    void OnReadMessage();
    void ReplyToMessage(BOOL replyAll);
    void OnForward();
    void OnNewFilter();
    void OnDeleteMessages();
    void OnBounce();
    void OnMessageListEvent(int event);
    void OnAddSenderToWhiteList();
    void OnAddSenderToAddressBook();
    // The commands of the drop-down arrows (ID_SELECT_ACCOUNTS, ID_READ_MENU, ID_REPLY_MENU).
    void OnDropDownCommand(UINT id);
    void ShowMessageListMenu();
    // The items of the message list's menu with their states, for ShowMessageListMenu.
    void FillMessageListMenu(BCManagedMenu& menu);
    void OnMessageListCommand(UINT id);
    void MarkSelectedMessages(int kind);
    // The row's state image from its record; with redraw also the row and the tab texts.
    void UpdateMessageRow(int row, bool redraw);
    // Rewrites the attachments cell of the message's row after its body arrived.
    void UpdateAttachmentCell(int account, int index);
    // Stores the selected messages into a local folder (copy or move); see the .cpp.
    void CopySelectedToFolder(const QString& folder, bool move);
    // Remembers which messages are selected, so that a refresh selects them again.
    void StoreSelectionFlags();
    void ShowMoreMenu();
    void ShowStatistics();
    // The settings shortcuts of the page: 1504 reading, 1039/1040 filters, 1041/1042
    // auto-responder, 1505/1506 the shown account (also a double click on the tabs).
    void OnSettingsCommand(int id);

    // The keys of the selected rows when all of them still name records; otherwise the
    // list is refreshed in full and the answer is empty.
    std::vector<LPARAM> SelectedKeys();
    // Index of the first selected row's record, or -1 (then nothing is to be done).
    bool FirstSelected(int& account, int& index);
    // A copy of the first selected row's record; false when there is none.
    bool CopyOfFirstSelected(MAILDETAILS& copy);

    // The row showing the message, -1 when none does.
    int RowOfMessage(int account, int index) const;
    int SelectedAccount() const { return m_selectedAccount; }
    CListCtrlViewRich* CurrentList() const;
    CResizableSheetNonModal* Sheet() const { return m_sheet; }
    CEmailAccountPage* PageOfTab(int tab) const;
    int RefreshCount() const { return m_refreshCount; }
    QPushButton* Button(int id) const;
    CPieProgress* Pie() const { return m_pie; }
    QString AccountCaptionValue(int which) const;
    // Whether the page is on screen; safe from any thread (the worker asks).
    bool IsOnScreen() const { return m_onScreen.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void BuildControls();
    void DestroyTabs();
    // Counts the messages again (all accounts, or only changedAccount when only that one
    // changed) and sets the tab texts and count icons.
    void UpdateTabImagesAndTexts(int changedAccount = -1);
    void DebouncedRefresh(WPARAM account, bool full);
    ListItemModel::NewRow MessageRow(const CEmailAccountPage* page, const MAILDETAILS& record, int account, int index,
                                     bool inlineAttachments, int dateType) const;
    void OnAccountPageStatus(int code);
    void ToggleAutoSizeOfList();
    static QString SelectionIdentity(int account, const MAILDETAILS& record, int index);
    void SelectRememberedRows();
    void StoreActiveTab();
    QString ShortNameOf(int account) const;

    EMAILDATA& m_messages;
    EmailPageCommands m_commands;
    IMailCheckWorker* m_worker = nullptr;
    CResizableSheetNonModal* m_sheet = nullptr;
    std::vector<CEmailAccountPage*> m_pages; // by tab
    std::array<CIcon, 100> m_accountIcons;
    // The count each account's tab icon shows (-1: none made yet).
    std::array<int, 100> m_iconCounts{};
    // Messages and read messages per account when last counted (-1: not yet).
    std::array<int, 100> m_countedTotals{};
    std::array<int, 100> m_countedReads{};
    std::map<int, QPushButton*> m_buttons;
    QWidget* m_frame = nullptr;
    std::array<QLabel*, 3> m_captionLabels{};
    std::array<QLabel*, 3> m_captionValues{};
    QPlainTextEdit* m_activity = nullptr;
    QProgressBar* m_progress = nullptr;
    CPieProgress* m_pie = nullptr;
    int m_selectedAccount = -1;
    QPointer<CEmailAccountPage> m_currentPage;
    bool m_rebuildTabs = true;
    bool m_buildingTabs = false;
    int64_t m_lastImmediateRefreshMs = -1000000;
    QTimer m_fullRefreshTimer;
    QTimer m_newRowsTimer;
    QStringList m_shortNames;
    int m_refreshCount = 0;
    int m_rowsPerPageAtLastRefresh = -1;
    std::atomic<bool> m_onScreen{false};
    // Account and unique identifier of the messages selected when last looked.
    QSet<QString> m_selectedMessages;
    // Set while a refresh changes the rows, whose selection the user did not change.
    bool m_refreshing = false;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};

// The state image of a message: bounced 6, bounce failed 7; read: forwarded 1, replied 2,
// else 0; unread: forwarded 4, replied 5, else 3.
int GetMessageStateImage(const MAILDETAILS& record);
// The same picture for the summary row of a stored message.
int GetCachedMessageStateImage(const MessageFlags& flags);
// "mailto:" with the bare address and the subject percent-encoded, so a received subject
// cannot add fields of its own to the request.
QString BuildReplyMailto(const QString& address, const QString& subject);
// Runs the reader configured as "_Setup_Email_Sounds_readerPath" with its parameters
// (no shell); without one asks whether to open the reading settings. FALSE when nothing ran.
BOOL LaunchExternalMailReader(QWidget* parent, const std::function<void(int category, int selection)>& openSettings);
