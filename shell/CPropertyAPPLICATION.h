#pragma once
// The program's main window: a resizable window for tab pages with the window menu and the
// row of Support, "Minimize to system tray" and "Exit application" buttons. It starts
// hidden, lives in the notification area and is shown on demand (without a notification
// area it stays on the desktop, minimised when hidden); its handle is published in the
// main-key value "HWND" while it exists. It starts the mail-check worker and, at the end,
// shuts everything down in order.
#include "foundation/controls/CResizableSheet.h"
#include "mail/worker/IMailCheckHost.h"
#include "platform/WindowHandle.h"
#include "foundation/HostMessages.h"
#include "shell/ComposerOpener.h"
#include "shell/EmailDataMailCounts.h"
#include "shell/MailCheckProgressRelay.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class AgentMailAnnouncer;
class CEmailPP;
struct EmailPageCommands;
class CMainWindowTray;
class CTrayArea;
class IMailCheckWorker;
class IMessageListStore;
class QMenuBar;
class QPushButton;

class CPropertyAPPLICATION : public CResizableSheet, public IMailCheckHost {
public:
    static constexpr UINT_PTR ID_SUPPORT = 3;
    static constexpr int WORKER_WAIT_MS = 5000;

    explicit CPropertyAPPLICATION(const QString& caption);
    ~CPropertyAPPLICATION() override;

    // The parts that live elsewhere; set before OnInitDialog. The main window does not own
    // them.
    void SetMailCheckWorker(IMailCheckWorker* worker);
    void SetMessageListStore(IMessageListStore* lists) { m_messageLists = lists; }

    // Whether the desktop has a notification area. Without one the window shows at start
    // and minimises instead of hiding, so the program can always be reached. Read from the
    // desktop by OnInitDialog unless set before it.
    void SetTrayAvailable(bool available) { m_trayAvailable = available; }
    bool TrayAvailable() const { return m_trayAvailable.value_or(false); }

    // Publishes the window, checks the access password when the window is to show at
    // start, starts the worker and arms the lock timer. The program calls it at start,
    // while the window is still hidden in the notification area.
    void OnInitDialog() override;

    void OnOK() override;
    void OnExitCommand();
    void Shutdown();
    void ShowFromTray();
    void ShowMainWindow();
    void RestoreAndShow();
    // The lock timer (11): in mode 3 the program locks again and the window hides (or
    // minimises, without a notification area).
    void OnAutoLockTimer();
    // Help menu's "Tip of the Day" (33017): the tip window, modal.
    void ShowTipOfTheDay();
    // File menu's "View message folders" (33036, F4) and the e-mail page's Folders button:
    // the local folders window, modal.
    void OpenFoldersWindow();
    // File menu's "Find messages" (33035, F3): the search of every local folder, modal.
    void OpenFindWindow();
    // WM_SHOW_STARTUP_DIALOGS, acted on once per run: the first-run wizard while
    // "Show_cfg_wizard" is set (cleared first, so it runs once), then the tip of the day
    // unless switched off.
    void OnShowStartupDialogs();

    HWND GetSafeHwnd() const { return m_window.Handle(); }
    CEmailPP* EmailPage() const { return m_emailPage; }
    // Where the e-mail and About pages stand now: plug-in pages come before and after them.
    int EmailPageIndex() const;
    // -1 while the About page is hidden.
    int AboutPageIndex() const;
    // The notification-area icons, menus, balloons and timers; null before OnInitDialog.
    CTrayArea* Tray() const { return m_tray.get(); }
    bool MayShow() const { return m_mayShow; }
    void setVisible(bool visible) override;

    static HWND MainWindowHandle();
    static BOOL IsShuttingDown();

    // What the mail check asks of the window (worker thread).
    bool IsEmailPageVisible() override;
    void ShowNewMailIcon(const QString& tooltip, bool add) override;
    void QueueAutoResponse(const MAILDETAILS& record, int account) override;
    AgentMailAnnouncer* Announcer() const { return m_announcer.get(); }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildMainMenu();
    // What the folders window takes from the e-mail page's commands and the windows above.
    void InstallFoldersWindowServices(const EmailPageCommands& page);
    void InstallReaderServices();
    // The e-mail page's Read: the reader (or the desktop's mail program) on the message,
    // then the page follows what the reader did to it.
    void ReadMessageOfPage(int account, int index);
    void AddPluginMenuItems(QMenu* configuration);
    void OnSupportButton();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNewMailIconNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowBalloon(BALLOON_INFO* balloon);
    void OnComposeRequest();
    static LRESULT OnComposeMessage(ComposerRequest::Mode mode, BSTR body, BSTR subject);
    // A composer for a request from another module or process.
    void OpenComposer(const ComposerRequest& request);
    void StopWorkerAndSaveLists();
    void RememberActivePage();

    QMenuBar* m_menuBar = nullptr;
    QPushButton* m_support = nullptr;
    IMailCheckWorker* m_worker = nullptr;
    CEmailPP* m_emailPage = nullptr;
    IMessageListStore* m_messageLists = nullptr;
    std::unique_ptr<AgentMailAnnouncer> m_announcer;
    bool m_mayShow = true;
    bool m_restoredOnce = false;
    bool m_maximizedOnce = false;
    bool m_closing = false;
    bool m_startupDialogsShown = false;
    std::optional<bool> m_trayAvailable;
    QTimer m_lockTimer;
    std::unique_ptr<CMainWindowTray> m_trayOwner;
    EmailDataMailCounts m_mailCounts;
    std::unique_ptr<CTrayArea> m_tray;
    MailCheckProgressRelay m_progressRelay;
    // Last, so that it is destroyed first.
    WindowHandle m_window;
};

// Deletes the composer's temporary files and folders ("_cv_tmp_##_*") in the data
// folder's "Temp Files".
void DeleteComposerTempFiles();
