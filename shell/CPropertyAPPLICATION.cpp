#include "shell/CPropertyAPPLICATION.h"

#include "foundation/CLang.h"
#include "foundation/CMessageBox.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/CResizableState.h"
#include "foundation/CSafeCriticalSection.h"
#include "foundation/DataFolders.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "shell/CMainWindowTray.h"
#include "shell/CTrayArea.h"
#include "modules/clients/ComModuleClients.h"
#include "shell/AgentMailAnnouncer.h"
#include "shell/CQuillonApp.h"
#include "mail/worker/IMailCheckWorker.h"
#include "mail/accounts/IMessageListStore.h"
#include "foundation/LangLine.h"
#include "shell/SecurityLock.h"
#include "mail/accounts/ApplicationServices.h"
#include "platform/WideText.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <atomic>

namespace {
constexpr LPCWSTR kPlacementValue = u"POS_MainSheetRect";
constexpr LPARAM kLeftButtonDown = 513;
constexpr int kEmailPageIndex = 1;
constexpr int kLangHelpAddress = 1766;
constexpr int kLangFaqAddress = 1511;
constexpr int kLangExitQuestion = 26;
constexpr int kLangExitWarning = 27;
constexpr int kLangDontShow = 427;
constexpr int kLangCloseInfo = 452;
constexpr int kLangInfo = 404;
constexpr int kCloseInfoSeconds = 30;

std::atomic<HWND> g_mainWindow{0};
} // namespace

CPropertyAPPLICATION::CPropertyAPPLICATION(const QString& caption)
    : QWidget(nullptr)
    , m_window([this](UINT message, WPARAM wParam, LPARAM lParam) { return OnMessage(message, wParam, lParam); },
               caption)
{
    setWindowTitle(caption);
    setObjectName(QStringLiteral("CPropertyAPPLICATION"));
    SetShuttingDown(FALSE);
    DialogService::SetClosing(false);
    ReloadAccountList(TRUE);

    m_menuBar = new QMenuBar(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("12320"));
    m_tabs->setDocumentMode(false);

    m_support = new QPushButton(QStringLiteral("$1505 Support"), this);
    m_support->setObjectName(QStringLiteral("3"));
    m_support->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    auto* minimize = new QPushButton(QStringLiteral("$21 Minimize to system tray"), this);
    minimize->setObjectName(QStringLiteral("1"));
    minimize->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    minimize->setMinimumWidth(160);
    auto* exit = new QPushButton(QStringLiteral("$22 Exit application"), this);
    exit->setObjectName(QStringLiteral("2"));
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit->setMinimumWidth(160);
    connect(m_support, &QPushButton::clicked, this, &CPropertyAPPLICATION::OnSupportButton);
    connect(minimize, &QPushButton::clicked, this, &CPropertyAPPLICATION::OnOK);
    connect(exit, &QPushButton::clicked, this, &CPropertyAPPLICATION::OnExitCommand);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_support);
    buttons->addStretch(1);
    buttons->addWidget(minimize);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    setMinimumSize(560, 420);
    resize(760, 560);
}

CPropertyAPPLICATION::~CPropertyAPPLICATION()
{
    if (!::IsShuttingDown())
        Shutdown();
    WriteRegString(u"HWND", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    g_mainWindow = 0;
}

HWND CPropertyAPPLICATION::MainWindowHandle()
{
    return g_mainWindow;
}

BOOL CPropertyAPPLICATION::IsShuttingDown()
{
    return ::IsShuttingDown();
}

int CPropertyAPPLICATION::AddPage(QWidget* page, const QString& caption, const QIcon& icon)
{
    return m_tabs->addTab(page, icon, caption);
}

int CPropertyAPPLICATION::GetPageCount() const
{
    return m_tabs->count();
}

int CPropertyAPPLICATION::GetActiveIndex() const
{
    return m_tabs->currentIndex();
}

void CPropertyAPPLICATION::SetActivePage(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void CPropertyAPPLICATION::OnInitDialog()
{
    // The tray-icon protect flag and the tray menu are read and built by the tray here.
    BuildMainMenu();
    g_mainWindow = GetSafeHwnd();
    m_window.AcceptFromOtherProcesses({WM_MAIL_ICON_NOTIFY});
    WriteRegString(u"HWND", QString::number(GetSafeHwnd()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Plug-ins hear of the parent window here (OnParentDialogCreated).
    GetAppLang().TranslateWindow(this);

    m_mayShow = false;
    if (ReadRegInt(u"APPLICATION_DONT_HIDE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0)
        m_mayShow = AskSecurityPassword(nullptr) != FALSE;

    m_announcer = std::make_unique<AgentMailAnnouncer>(GetSafeHwnd());
    SetMailCheckHost(this);
    if (m_worker)
        m_worker->Start(GetSafeHwnd());
    CResizableState(this).RestorePlacement(kPlacementValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    m_trayOwner = std::make_unique<CMainWindowTray>(*this);
    m_tray = std::make_unique<CTrayArea>(*m_trayOwner, windowTitle());
    m_tray->SetNewMailCounts(&m_mailCounts);
    m_tray->AddMainTrayIcon();
    RearmLockTimer();
    m_tray->StartTimers();
    PostMessage(GetSafeHwnd(), WM_AFTER_INIT, 0, 0);
    if (m_mayShow)
        ShowMainWindow();
}

void CPropertyAPPLICATION::BuildMainMenu()
{
    m_menuBar->clear();
    QMenu* file = m_menuBar->addMenu(QStringLiteral("$1680 File"));
    QAction* minimize = file->addAction(QStringLiteral("$21 Minimize to system tray"), this, &CPropertyAPPLICATION::OnOK);
    minimize->setShortcut(Qt::Key_Escape);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("$22 Exit application"), this, &CPropertyAPPLICATION::OnExitCommand);
    exit->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    QMenu* help = m_menuBar->addMenu(QStringLiteral("$639 Help"));
    QAction* helpFile = help->addAction(QStringLiteral("$1506 Help file"),
                                        [] { OpenUrlViaCommonFun(LangLine(kLangHelpAddress)); });
    helpFile->setShortcut(Qt::Key_F1);
    help->addAction(QStringLiteral("$1508 Frequently asked qestions"),
                    [] { OpenUrlViaCommonFun(LangLine(kLangFaqAddress)); });
    GetAppLang().TranslateMenu(m_menuBar, TRUE);
}

void CPropertyAPPLICATION::OnSupportButton()
{
    RearmLockTimer();
    QMenu menu(this);
    const QList<QAction*> helpItems = m_menuBar->actions().last()->menu()->actions();
    menu.addActions(helpItems);
    menu.exec(m_support->mapToGlobal(QPoint(0, m_support->height())));
}

void CPropertyAPPLICATION::setVisible(bool visible)
{
    // Until the user has asked for the window (and passed the lock) it stays hidden,
    // whoever tries to show it.
    if (visible && !m_mayShow)
        return;
    if (!visible && isVisible())
        CResizableState(this).SavePlacement(kPlacementValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    QWidget::setVisible(visible);
}

void CPropertyAPPLICATION::RememberActivePage()
{
    if (GetActiveIndex() >= 0 && CQuillonApp::Instance())
        CQuillonApp::Instance()->SetLastPageIndex(GetActiveIndex());
}

void CPropertyAPPLICATION::OnOK()
{
    // The message lists move large texts out and save here when they changed.
    if (m_messageLists)
        m_messageLists->SwapOutAndSave(TRUE);
    RearmLockTimer();
    hide();
    // The active plug-in page hears that it was left (OnKillActivatePP).
}

void CPropertyAPPLICATION::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_closing)
        return;
    // The title-bar close button only hides; "Exit application" ends the program.
    CMessageBox box(this);
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY),
                            QStringLiteral("DONT_SHOW_minimalize_instead_close_message"), LangLine(kLangCloseInfo),
                            LangLine(kLangInfo), CMessageBox::KIND_INFORMATION, CMessageBox::BUTTONS_OK,
                            LangLine(kLangDontShow));
    box.SetCenteredText();
    box.SetAutoClose(kCloseInfoSeconds, TRUE);
    box.DoModal();
    OnOK();
}

void CPropertyAPPLICATION::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnOK();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CPropertyAPPLICATION::OnExitCommand()
{
    RearmLockTimer();
    CMessageBox box(isVisible() ? this : nullptr);
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY), QStringLiteral("DONT_SHOW_exit_1"),
                            QStringLiteral("%1\n\n%2").arg(LangLine(kLangExitQuestion), LangLine(kLangExitWarning)),
                            CQuillonApp::WindowTitle(), CMessageBox::KIND_WARNING, CMessageBox::BUTTONS_YESNO,
                            LangLine(kLangDontShow));
    if (box.DoModal() != IDOK)
        return;
    if (m_tray)
        m_tray->SetShuttingDown();
    RememberActivePage();
    Shutdown();
    PostQuitMessage(0);
}

void CPropertyAPPLICATION::Shutdown()
{
    SetShuttingDown(TRUE);
    // A box the worker asked for must not hold the worker, or this shut-down, open.
    DialogService::SetClosing(true);
    m_closing = true;
    hide();
    RememberActivePage();
    // The active plug-in page is left here (KillActivePage), before the worker stops.
    if (m_worker)
        m_worker->Cancel();
    if (m_tray)
        m_tray->DeleteNewMailIcon();
    StopWorkerAndSaveLists();
    SetMailCheckHost(nullptr);
    m_announcer.reset();
    DeleteComposerTempFiles();
    // Then the main tray icon goes, and the plug-ins get OnExitPP and are unloaded.
    KillTimer(GetSafeHwnd(), LOCK_TIMER_ID);
    if (m_tray) {
        m_tray->StopTimers();
        m_tray->DeleteMainTrayIcon();
    }
}

void CPropertyAPPLICATION::StopWorkerAndSaveLists()
{
    if (m_worker) {
        // A worker that does not end in time is left to end on its own; it has seen the
        // shutting-down flag and keeps off the lists.
        m_worker->WaitForEnd(WORKER_WAIT_MS);
        m_worker = nullptr;
    }
    if (!m_messageLists)
        return;
    // Under the lists' lock, so that a worker still running cannot change them mid-save.
    CSafeCriticalSection guard(m_messageLists->ListLock());
    m_messageLists->Save();
}

void CPropertyAPPLICATION::ShowFromTray()
{
    RearmLockTimer();
    if (isVisible()) {
        raise();
        activateWindow();
    }
    if (!AskSecurityPassword(nullptr))
        return;
    ShowMainWindow();
    // With the e-mail page active the new-mail icon is cleared here (tray); a plug-in page
    // hears OnSetActivatePP.
    PostMessage(GetSafeHwnd(), WM_SHOW_STARTUP_DIALOGS, 0, 0);
}

void CPropertyAPPLICATION::ShowMainWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int workBottom = screen ? screen->availableGeometry().bottom() : 0;
    if (screen && !m_maximizedOnce && normalGeometry().height() > workBottom) {
        m_maximizedOnce = true;
        m_mayShow = true;
        showMaximized();
        return;
    }
    RestoreAndShow();
}

void CPropertyAPPLICATION::RestoreAndShow()
{
    m_mayShow = true;
    if (!m_restoredOnce) {
        m_restoredOnce = true;
        CResizableState(this).RestorePlacement(kPlacementValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    show();
    raise();
    activateWindow();
}

void CPropertyAPPLICATION::OnAutoLockTimer()
{
    if (!IsSecurityUnlocked() || !RearmLockTimer())
        return;
    SetSecurityUnlocked(FALSE);
    // A window left open must not stay usable once the program has locked itself.
    if (isVisible())
        OnOK();
}

LRESULT CPropertyAPPLICATION::OnNewMailIconNotify(WPARAM wParam, LPARAM lParam)
{
    if (lParam != kLeftButtonDown)
        return 1;
    if (!AskSecurityPassword(nullptr))
        return 1;
    RestoreAndShow();
    if (static_cast<LPARAM>(wParam) == -1) {
        // The wake-up of a second copy: the main tray icon is added again.
        if (m_tray)
            m_tray->UpdateMainTrayIcon(TRUE);
        qInfo("calvoro: shown at the request of another start");
        SetActivePage(0);
    } else {
        if (m_tray && ReadRegInt(u"_Setup_Email_TRAY_ICON_PROTECT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0)
            m_tray->DeleteNewMailIcon();
        SetActivePage(kEmailPageIndex);
    }
    return 1;
}

LRESULT CPropertyAPPLICATION::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MAIL_ICON_NOTIFY:
        return OnNewMailIconNotify(wParam, lParam);
    case WM_MAINICON_NOTIFY:
        return m_tray ? m_tray->OnMainIconNotify(lParam) : 1;
    case WM_TIMER:
        if (wParam == LOCK_TIMER_ID)
            OnAutoLockTimer();
        else if (m_tray)
            m_tray->OnTimer(wParam);
        return 0;
    case WM_AGENT_ANNOUNCE_MAIL:
        if (m_announcer)
            m_announcer->Announce(IsEmailPageVisible());
        return 0;
    case WM_AGENT_REQUEST_DONE: {
        auto* record = reinterpret_cast<MSAGENT_REQUEST_DONE*>(lParam);
        if (m_announcer)
            m_announcer->OnRequestDone(long(wParam), record, IsEmailPageVisible());
        else
            delete record;
        return 0;
    }
    case WM_AFTER_INIT: {
        const int page = CQuillonApp::Instance() ? CQuillonApp::Instance()->LastPageIndex() : 0;
        SetActivePage(page > GetPageCount() ? 0 : page);
        return 0;
    }
    case WM_ASK_APP_PASSWORD:
        return IsWindow(static_cast<HWND>(wParam)) && AskSecurityPassword(isVisible() ? this : nullptr) ? 1 : 0;
    case WM_QUERYENDSESSION:
        if (!::IsShuttingDown())
            Shutdown();
        PostQuitMessage(0);
        return TRUE;
    default:
        return 0;
    }
}

bool CPropertyAPPLICATION::IsEmailPageVisible()
{
    // No e-mail page yet: the announcements always go out.
    return false;
}

void CPropertyAPPLICATION::ShowNewMailIcon(const QString& tooltip, bool add)
{
    // Called by the mail-check worker: the tray icons live on this window's thread.
    QMetaObject::invokeMethod(
        this,
        [this, tooltip, add] {
            if (!m_tray)
                return;
            m_tray->NewMailIcon().setToolTip(tooltip);
            if (add || !m_tray->IsNewMailIconShown())
                m_tray->ShowNewMailIcon();
            else
                m_tray->UpdateNewMailIcon();
        },
        Qt::QueuedConnection);
}

void CPropertyAPPLICATION::QueueAutoResponse(const MAILDETAILS& record, int account)
{
    // Automatic replies are queued here once they exist.
    (void)record;
    (void)account;
}

void DeleteComposerTempFiles()
{
    const QDir folder(QString::fromUtf16(GetTempFilesFolder()));
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral("_cv_tmp_##_*")},
                                                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink())
            DeleteFolderTree(Wide(path));
        else
            ForceDeleteFile(path);
    }
}
