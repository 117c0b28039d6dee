/*
 * The program's main window: it builds the menu, buttons and e-mail page, and joins the parts that
 * must not know each other by handing them callbacks. The constructor only builds and installs
 * these; OnInitDialog then starts the worker, tray and timers and decides whether the window may
 * appear. Later work arrives as window messages in OnMessage. Showing goes through the m_mayShow
 * flag, which guards the access password, and "closing" mostly means hiding. Shutdown undoes the
 * start in a fixed order and is reached from the exit command, the end of the session or the
 * destructor.
 */
#include "shell/CPropertyAPPLICATION.h"

#include <QFile>

#include "foundation/CLang.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/CResizableState.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/CTrackSelect2Button.h"
#include "foundation/CSafeCriticalSection.h"
#include "foundation/DataFolders.h"
#include "foundation/BalloonQueue.h"
#include "foundation/BstrConversion.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "filterui/CSetupEmailFiltry.h"
#include "filterui/CWhySpamDlg.h"
#include "platform/Bstr.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "shell/CMainWindowTray.h"
#include "shell/CTrayArea.h"
#include "modules/clients/ComModuleClients.h"
#include "shell/AgentMailAnnouncer.h"
#include "foundation/ComposeRequestBlock.h"
#include "shell/MobileForwarder.h"
#include "platform/CodePage.h"
#include "shell/CQuillonApp.h"
#include "mail/worker/IMailCheckWorker.h"
#include "mailui/CEmailPP.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ReplyComposer.h"
#include "mailui/sending/ActiveSend.h"
#include "mailui/serverops/AutoResponder.h"
#include "mailui/folders/CEmailFindDlg.h"
#include "mailui/folders/CEmailFoldersDialog.h"
#include "mailui/folders/FoldersWindowBounce.h"
#include "mailui/folders/StoredMessageViewer.h"
#include "mailui/reader/CEmailViewMessage.h"
#include "mailui/reader/ReaderOpeners.h"
#include "mailui/serverops/PageServerOperations.h"
#include "mailui/serverops/InstallServerOperations.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/IMessageListStore.h"
#include "foundation/LangLine.h"
#include "shell/SecurityLock.h"
#include "shell/extras/CConfWizard.h"
#include "shell/extras/CTip.h"
#include "mail/accounts/ApplicationServices.h"
#include "platform/WideText.h"
#include "settings/CSelectAccountDialog.h"
#include "settings/ConfigurationMenu.h"
#include "settings/SettingsWindow.h"
#include "settings/general/InstalledPrograms.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/CPluginPP.h"
#include "shell/extras/CAboutAppFreePP.h"

#include <algorithm>
#include <mutex>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>

namespace {
constexpr LPCWSTR kPlacementValue = u"POS_MainSheetRect";
constexpr LPARAM kLeftButtonDown = 513;
constexpr int kLangHelpAddress = 1766;
constexpr int kLangFaqAddress = 1511;
constexpr int kLangExitQuestion = 26;
constexpr int kLangExitWarning = 27;
constexpr int kLangDontShow = 427;
constexpr int kLangCloseInfo = 452;
constexpr int kLangInfo = 404;
constexpr int kTipOfTheDayCommand = 33017;
constexpr int kBackupCommand = 33033;
constexpr int kLiveUpdateCommand = 33034;
constexpr int kNewMessageCommand = 57600;
constexpr int kFindMessagesCommand = 33035;
constexpr int kFoldersCommand = 33036;
constexpr int kCloseInfoSeconds = 30;
constexpr int kLangEmailPage = 23;
// A plug-in's settings item in the Configuration menu: this plus the plug-in's index.
constexpr UINT kPluginSettingsCommand = 33047;
constexpr WPARAM kConnected = 2;
constexpr UINT kBalloonOptions = 0x1C00;

// Set in OnInitDialog and zero again after the destructor; callers of MainWindowHandle must expect
// 0. It is atomic so that it can be read from any thread.
std::atomic<HWND> g_mainWindow{0};
} // namespace

CPropertyAPPLICATION::CPropertyAPPLICATION(const QString& caption)
    : CResizableSheet(caption)
    , m_progressRelay([](HWND page, WPARAM wParam, LPARAM lParam) { SendMessage(page, WM_MAILCHECK_PROGRESS, wParam, lParam); })
    , m_window([this](UINT message, WPARAM wParam, LPARAM lParam) { return OnMessage(message, wParam, lParam); },
               caption)
{
    // The main window is an ordinary top-level window with its own title-bar buttons.
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("CPropertyAPPLICATION"));
    // Plug-ins are given this window's handle and reach the widget through it.
    m_window.SetObject(this);
    setProperty("hwnd", uint(m_window.Handle()));
    // Both flags belong to the process, not to this object, so a new window must clear what the
    // Shutdown of an earlier one left set.
    SetShuttingDown(FALSE);
    DialogService::SetClosing(false);
    ReloadAccountList(TRUE);

    m_menuBar = new QMenuBar(this);
    GetTabControl()->setObjectName(QStringLiteral("12320"));
    GetTabControl()->setDocumentMode(false);

    // The buttons show the desktop's pictures in the top-left corner of their icon cell.
    const auto buttonIcon = [this](QStyle::StandardPixmap which, int size) {
        // The part of the 32 by 32 cell that the picture does not cover stays magenta: a 17-pixel
        // picture leaves 15 pixels free to the right and below.
        QImage keyed(32, 32, QImage::Format_RGB32);
        keyed.fill(QColor(255, 0, 255));
        QPainter painter(&keyed);
        painter.drawPixmap(0, 0, style()->standardIcon(which).pixmap(size, size));
        return keyed;
    };
    auto* support = new CTrackSelect2Button(QStringLiteral("$1505 Support"), this);
    support->SetIconImage(buttonIcon(QStyle::SP_DialogHelpButton, 17), 20, 17);
    m_support = support;
    m_support->setObjectName(QStringLiteral("3"));
    auto* minimize = new CTrackLookButton(QStringLiteral("$21 Minimize to system tray"), this);
    minimize->SetIconImage(buttonIcon(QStyle::SP_TitleBarMinButton, 16), 16, 16);
    minimize->setObjectName(QStringLiteral("1"));
    minimize->setMinimumWidth(160);
    auto* exit = new CTrackLookButton(QStringLiteral("$22 Exit application"), this);
    exit->SetIconImage(buttonIcon(QStyle::SP_DialogCloseButton, 16), 20, 16);
    exit->setObjectName(QStringLiteral("2"));
    exit->setMinimumWidth(160);
    for (QPushButton* button : {m_support, static_cast<QPushButton*>(minimize), static_cast<QPushButton*>(exit)}) {
        // Enter must not press one of these buttons merely because it has the focus nearby.
        button->setAutoDefault(false);
        button->setMinimumHeight(28);
    }
    connect(m_support, &QPushButton::clicked, this, &CPropertyAPPLICATION::OnSupportButton);
    connect(minimize, &QPushButton::clicked, this, &CPropertyAPPLICATION::OnOK);
    connect(exit, &QPushButton::clicked, this, &CPropertyAPPLICATION::OnExitCommand);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_support);
    buttons->addStretch(1);
    buttons->addWidget(minimize);
    buttons->addWidget(exit);
    m_emailPage = new CEmailPP(TheEmailData(), this);
    // The page reaches dialogs only through these callbacks. Most of them capture this window, so
    // they may be called only while it exists.
    EmailPageCommands commands;
    commands.openSettings = [this](int category, int account) { OpenSettingsWindow(category, this, account); };
    commands.compose = [this](int account) {
        // This composer is not modal: it stays open after the callback returns, so it is made on
        // the heap with this window as its parent. OpenComposer uses one on the stack where it
        // waits for the end.
        auto* composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, this, TRUE);
        composer->m_nAccount = account;
        composer->show();
    };
    commands.reply = [this](int account, int index, bool replyAll) {
        OpenReplyComposer(this, TheEmailData(), account, index, CSendEmailDlg::REPLY, replyAll);
    };
    commands.forward = [this](int account, int index) {
        OpenReplyComposer(this, TheEmailData(), account, index, CSendEmailDlg::FORWARD, false);
    };
    commands.selectAccounts = [this](QWidget* anchor) {
        CSelectAccountDialog dialog(this);
        // The button's place in screen coordinates, so that the dialog can be placed by it
        // wherever the main window stands.
        dialog.m_rcAnchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        return dialog.DoModal();
    };
    commands.newFilter = [this](const MAILDETAILS* record) {
        // Without a message the filter form opens empty.
        if (!record) {
            CSetupEmailFiltry::AddFilterFromMessage(QString(), QString(), QString(), QString(), this);
            return;
        }
        // The texts are taken from a copy, which leaves the page's record untouched.
        MAILDETAILS message = *record;
        CSetupEmailFiltry::AddFilterFromMessage(message.sFrom, message.sSubject, FromSystemCodePage(message.sRawHeader),
                                                FromSystemCodePage(message.Body.GetText()), this);
    };
    commands.showMatchingFilters = [this](const MAILDETAILS& record) {
        CWhySpamDlg dialog(record, this);
        dialog.DoModal();
    };
    AddServerOperations(commands, *m_emailPage, TheEmailData());
    commands.folders = [this] { OpenFoldersWindow(); };
    commands.read = [this](int account, int index) { ReadMessageOfPage(account, index); };
    // Copies callbacks out of commands, so it has to run after they have been filled in and before
    // the struct is moved into the page below.
    InstallFoldersWindowServices(commands);
    InstallReaderServices();
    m_emailPage->SetCommands(std::move(commands));
    InstallComposerServices();
    CSendEmailDlg::Services composerServices;
    composerServices.openSettings = [](int category, QWidget* parent) { OpenSettingsWindow(category, parent); };
    CSendEmailDlg::SetServices(std::move(composerServices));
    // The opener is shared by the whole program and holds this pointer until the destructor clears
    // it.
    ComposerOpener::Set([this](const ComposerRequest& request) { OpenComposer(request); });
    AddPage(m_emailPage, LangLine(kLangEmailPage));
    SheetLayout()->setMenuBar(m_menuBar);
    SheetLayout()->addLayout(buttons);
    // At least as wide as the pages' own rows of buttons need.
    setMinimumSize(std::max(560, minimumSizeHint().width()), 420);
    // With a size hint of 900 the window opens 900 wide; with 500 its minimum is 560 and it opens
    // at 760.
    resize(std::max(760, minimumWidth()), 560);
    connect(&m_lockTimer, &QTimer::timeout, this, &CPropertyAPPLICATION::OnAutoLockTimer);
}

CPropertyAPPLICATION::~CPropertyAPPLICATION()
{
    // After the exit command or the end of a session the shut-down has been done already and is
    // not repeated.
    if (!::IsShuttingDown())
        Shutdown();
    // The shared pointers to the timer, worker and opener are cleared before the members they
    // refer to are destroyed.
    SetLockTimer(nullptr);
    SetSettingsMailCheckWorker(nullptr);
    ComposerOpener::Set(nullptr);
    // Zero replaces the handle stored by OnInitDialog, so that no other process finds a window
    // that is gone.
    WriteRegString(u"HWND", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    g_mainWindow = 0;
}

void CPropertyAPPLICATION::SetMailCheckWorker(IMailCheckWorker* worker)
{
    // Window and page each keep the plain pointer, so both are changed here together. A null
    // pointer means that there is no worker any more.
    m_worker = worker;
    m_emailPage->SetMailCheckWorker(worker);
}

int CPropertyAPPLICATION::EmailPageIndex() const
{
    return GetTabControl()->indexOf(m_emailPage);
}

int CPropertyAPPLICATION::AboutPageIndex() const
{
    // Looked up by type, since the number of pages before it can vary; -1 when there is no such
    // page.
    for (int i = 0; i < GetPageCount(); ++i)
        if (qobject_cast<CAboutAppFreePP*>(GetPage(i)))
            return i;
    return -1;
}

HWND CPropertyAPPLICATION::MainWindowHandle()
{
    return g_mainWindow;
}

BOOL CPropertyAPPLICATION::IsShuttingDown()
{
    return ::IsShuttingDown();
}

// Starts everything that needs the window's handle. The order counts: the handle is published
// before the plug-ins are told of it, the announcer and the mail-check host exist before the
// worker starts, and the window is shown last, when the tray is in place.
void CPropertyAPPLICATION::OnInitDialog()
{
    BuildMainMenu();
    g_mainWindow = GetSafeHwnd();
    // Only these two messages are taken from other processes: the wake-up or mail icon notice and
    // a request to compose.
    m_window.AcceptFromOtherProcesses({WM_MAIL_ICON_NOTIFY, WM_COMPOSE_REQUEST});
    // A second start of the program or a helper can read the handle here to reach the running one.
    WriteRegString(u"HWND", QString::number(GetSafeHwnd()), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ThePluginCollection().NotifyParentCreated(GetSafeHwnd());
    GetAppLang().TranslateWindow(this);
    ThePluginCollection().UpdateTabs();

    // A value that is already set is kept; the desktop is asked only when there is none.
    if (!m_trayAvailable)
        m_trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    if (!*m_trayAvailable)
        std::fprintf(stderr, "calvoro: the desktop has no notification area: the window stays on the desktop "
                             "and minimises instead of hiding\n");
    m_mayShow = false;
    bool passed = false;
    // With a tray and the setting at 0 no password is asked and the window stays hidden. With the
    // setting at 1 a right password shows it and a refused one leaves it hidden. Without a tray
    // the question is asked in either case, and a refusal ends in a minimised window.
    if (ReadRegInt(u"APPLICATION_DONT_HIDE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0 || !*m_trayAvailable) {
        passed = AskSecurityPassword(nullptr) != FALSE;
        // Without a notification area a refused password still leaves the window reachable,
        // minimised; restoring it asks again (changeEvent).
        m_mayShow = passed || !*m_trayAvailable;
    }

    m_announcer = std::make_unique<AgentMailAnnouncer>(GetSafeHwnd());
    // Set before the worker starts, because the worker calls the host from its own thread. The
    // tray is made only further down, which is why ShowNewMailIcon checks for it.
    SetMailCheckHost(this);
    SetSettingsMailCheckWorker(m_worker);
    if (m_worker)
        m_worker->Start(GetSafeHwnd());
    CResizableState(this).RestorePlacement(kPlacementValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    m_trayOwner = std::make_unique<CMainWindowTray>(*this);
    m_tray = std::make_unique<CTrayArea>(*m_trayOwner, windowTitle());
    m_tray->SetNewMailCounts(&m_mailCounts);
    m_tray->AddMainTrayIcon();
    SetLockTimer(&m_lockTimer);
    RearmLockTimer();
    m_tray->StartTimers();
    // Posted, not called: the last used page is selected only once this function has returned to
    // the message loop.
    PostMessage(GetSafeHwnd(), WM_AFTER_INIT, 0, 0);
    if (passed)
        ShowMainWindow();
    else if (m_mayShow)
        showMinimized();
}

void CPropertyAPPLICATION::InstallFoldersWindowServices(const EmailPageCommands& page)
{
    CEmailFoldersDialog::Services services;
    // The callback is copied into the closure, because the caller's struct is moved away soon
    // after. The folders window names no account, so the one selected on the e-mail page is used
    // at the time of the call.
    services.compose = [this, compose = page.compose](QWidget*) {
        if (compose)
            compose(m_emailPage->SelectedAccount());
    };
    services.newFilter = [](const QString& from, const QString& subject, const QString& header, const QString& body,
                            QWidget* parent) { CSetupEmailFiltry::AddFilterFromMessage(from, subject, header, body, parent); };
    services.showMatchingFilters = [](const MAILDETAILS& record, QWidget* parent) {
        CWhySpamDlg dialog(record, parent);
        dialog.DoModal();
    };
    services.openSettings = [](int category, QWidget* parent) { OpenSettingsWindow(category, parent); };
    services.addSenderToWhiteList = page.addSenderToWhiteList;
    services.addSenderToAddressBook = page.addSenderToAddressBook;
    services.read = [](QWidget* parent, CEmailFolderCache& index, int row, bool ownSent, bool& changed) {
        // Tells the folders window whether the reading changed the message, so that it knows to
        // refresh.
        changed = ReadFolderMessage(parent, index, row, ownSent);
    };
    services.readFile = [](QWidget* parent, const QString& path) { ReadStoredMessageFile(parent, path, true); };
    SetFoldersWindowBounce(services);
    CEmailFoldersDialog::SetServices(std::move(services));
}

// Opens a message in the program's own reader or an outside one. The body is fetched first, since
// both need it; when that fails nothing is opened.
void CPropertyAPPLICATION::ReadMessageOfPage(int account, int index)
{
    if (!EnsureBodyDownloaded(*m_emailPage, TheEmailData(), account, index))
        return;
    if (!ReadsInOwnReader()) {
        MAILDETAILS message;
        {
            // The lock is held only while the message is copied. The outside reader is started
            // after it is released, so the worker does not wait for it.
            std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
            const auto& list = TheEmailData().lists[size_t(account)];
            // The list can have become shorter during the download, so the index is checked again
            // under the lock.
            if (size_t(index) >= list.size())
                return;
            message = list[size_t(index)];
        }
        OpenInExternalReader(message.sRawHeader, message.Body.GetText());
        return;
    }
    const ReaderOutcome outcome = ReadServerMessage(this, m_emailPage->Handle(), account, index);
    // A deletion shifts the messages after it, so the whole list is refreshed. An answer changes
    // one row only, and none when the message is not among the rows shown.
    if (outcome.deleted) {
        m_emailPage->RefreshMessageList(TRUE);
    } else if (outcome.answered) {
        const int row = m_emailPage->RowOfMessage(account, index);
        if (row >= 0)
            m_emailPage->UpdateMessageRow(row, true);
    }
}

void CPropertyAPPLICATION::InstallReaderServices()
{
    CEmailViewMessage::Services services;
    services.newFilter = [](const QString& from, const QString& subject, const QString& header, const QString& body,
                            QWidget* parent) { CSetupEmailFiltry::AddFilterFromMessage(from, subject, header, body, parent); };
    services.openSettings = [](int category, QWidget* parent) { OpenSettingsWindow(category, parent); };
    CEmailViewMessage::SetServices(std::move(services));
}

void CPropertyAPPLICATION::OpenFoldersWindow()
{
    CEmailFoldersDialog folders(this);
    folders.DoModal();
}

void CPropertyAPPLICATION::OpenFindWindow()
{
    CEmailFindDlg find(QString(), false, nullptr);
    find.DoModal();
}

// Runs at the start and again on WM_APPLY_MENU, so it clears the bar first. Captions are written
// as "$number text" and replaced by the language's lines in one go at the end; items added after
// that call would keep the raw form.
void CPropertyAPPLICATION::BuildMainMenu()
{
    m_menuBar->clear();
    QMenu* file = m_menuBar->addMenu(QStringLiteral("$1680 File"));
    QAction* compose = file->addAction(QStringLiteral("$1352 New message"), m_emailPage, &CEmailPP::OnComposeMessage);
    compose->setShortcut(Qt::Key_F2);
    compose->setData(kNewMessageCommand);
    QAction* find = file->addAction(QStringLiteral("$1785 Find messages"), this, &CPropertyAPPLICATION::OpenFindWindow);
    find->setShortcut(Qt::Key_F3);
    find->setData(kFindMessagesCommand);
    QAction* folders =
        file->addAction(QStringLiteral("$1356 View message folders"), this, &CPropertyAPPLICATION::OpenFoldersWindow);
    folders->setShortcut(Qt::Key_F4);
    folders->setData(kFoldersCommand);
    file->addSeparator();
    QAction* liveUpdate = file->addAction(QStringLiteral("$1441 Live-update of Calvoro"),
                                          [] { LaunchProgramFromInstallDir(QStringLiteral("Upgrade")); });
    liveUpdate->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F3));
    liveUpdate->setData(kLiveUpdateCommand);
    QAction* backup = file->addAction(QStringLiteral("$884 Configuration backup and restore"),
                                      [] { LaunchProgramFromInstallDir(QStringLiteral("BackUp")); });
    backup->setData(kBackupCommand);
    file->addSeparator();
    QAction* minimize = file->addAction(QStringLiteral("$21 Minimize to system tray"), this, &CPropertyAPPLICATION::OnOK);
    // The shortcut matches keyPressEvent, which handles the same key.
    minimize->setShortcut(Qt::Key_Escape);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("$22 Exit application"), this, &CPropertyAPPLICATION::OnExitCommand);
    exit->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    QMenu* configuration = CreateConfigurationMenu(m_menuBar);
    m_menuBar->addMenu(configuration);
    AddPluginMenuItems(configuration);
    // One handler serves the entire menu, sub-menus included, and tells the items apart by the
    // command number in their data.
    connect(configuration, &QMenu::triggered, this, [this](QAction* action) {
        const UINT command = action->data().toUInt();
        const int category = SettingsCategoryOfCommand(command);
        // The plug-in's index is what remains above the base: 33049 gives 2. An index of 0 or
        // below, or one past the loaded plug-ins, belongs to some other item and is ignored.
        const int plugin = int(command) - int(kPluginSettingsCommand);
        if (category >= 0)
            OpenSettingsWindow(category, this);
        else if (plugin > 0 && plugin < ThePluginCollection().GetCount())
            OpenSettingsWindow(SETTINGS_EVENT_REMINDERS, this, plugin);
    });
    QMenu* help = m_menuBar->addMenu(QStringLiteral("$639 Help"));
    QAction* helpFile = help->addAction(QStringLiteral("$1506 Help file"),
                                        [] { OpenUrlViaCommonFun(LangLine(kLangHelpAddress)); });
    helpFile->setShortcut(Qt::Key_F1);
    QAction* tip = help->addAction(QStringLiteral("$844 Tip of the Day"), this, &CPropertyAPPLICATION::ShowTipOfTheDay);
    tip->setData(kTipOfTheDayCommand);
    help->addAction(QStringLiteral("$1508 Frequently asked qestions"),
                    [] { OpenUrlViaCommonFun(LangLine(kLangFaqAddress)); });
    // The Help menu has to remain the last one on the bar: OnSupportButton takes its items from
    // there.
    GetAppLang().TranslateMenu(m_menuBar, TRUE);
}

void CPropertyAPPLICATION::AddPluginMenuItems(QMenu* configuration)
{
    // The first plug-in (the calendar) has its own entry among the settings.
    bool first = true;
    const CPluginCollection& plugins = ThePluginCollection();
    // Starts at 1, so the first plug-in gets no item. The loop index goes into the command even
    // when plug-ins without a caption are skipped: the plug-in at 3 has command 33050 whatever
    // stands before it.
    for (int i = 1; i < plugins.GetCount(); ++i) {
        const QString caption = plugins.GetPage(i)->GetConfigurationCaption();
        if (caption.isEmpty())
            continue;
        // The separator waits for the first caption, so that a menu without plug-in items does not
        // end in a bare line.
        if (first)
            configuration->addSeparator();
        first = false;
        configuration->addAction(caption)->setData(int(kPluginSettingsCommand) + i);
    }
}

void CPropertyAPPLICATION::OnSupportButton()
{
    RearmLockTimer();
    QMenu menu(this);
    const QList<QAction*> helpItems = m_menuBar->actions().last()->menu()->actions();
    // The same actions as in the menu bar are shown, not copies, so texts, shortcuts and handlers
    // stay in step.
    menu.addActions(helpItems);
    menu.exec(m_support->mapToGlobal(QPoint(0, m_support->height())));
}

// Qt's show(), showMinimized() and showMaximized() all come through here, so this one check covers
// them. Code that wants the window on screen must set m_mayShow first.
void CPropertyAPPLICATION::setVisible(bool visible)
{
    // Until the user has asked for the window (and passed the lock) it stays hidden,
    // whoever tries to show it.
    if (visible && !m_mayShow)
        return;
    // The placement is saved only when a visible window goes away; hiding a hidden one must not
    // overwrite the stored value.
    if (!visible && isVisible())
        CResizableState(this).SavePlacement(kPlacementValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // The program has run OnInitDialog at start already; the sheet's own first-show set-up
    // would run it a second time.
    QDialog::setVisible(visible);
}

void CPropertyAPPLICATION::RememberActivePage()
{
    // During start and end there can be no active page or no application object; the stored page
    // is then left as it was.
    if (GetActiveIndex() >= 0 && CQuillonApp::Instance())
        CQuillonApp::Instance()->SetLastPageIndex(GetActiveIndex());
}

// Puts the window away without ending the program. The buttons, Escape, the title bar's close
// button, the tray and the automatic lock all use it, so saving the lists and telling the plug-ins
// happens on each of these ways.
void CPropertyAPPLICATION::OnOK()
{
    // The message lists move large texts out and save here when they changed.
    if (m_messageLists)
        m_messageLists->SwapOutAndSave(TRUE);
    RearmLockTimer();
    // A hidden window could not be reached again without a tray icon, so it is minimised instead.
    if (TrayAvailable())
        hide();
    else
        showMinimized();
    ThePluginCollection().KillActivePage(GetActiveIndex());
}

void CPropertyAPPLICATION::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || TrayAvailable() || m_closing || isMinimized())
        return;
    // Without a notification area the minimised window stands for the tray icon: opening it
    // asks for the access password as the tray does. Asked after the state change is done.
    QTimer::singleShot(0, this, [this] {
        // Checked again, because the window may have been minimised or closed before the timer
        // ran. Minimising after a refusal raises another state change, which the test above ends
        // at once, so the question does not repeat itself.
        if (!isMinimized() && !m_closing && !AskSecurityPassword(this))
            showMinimized();
    });
}

void CPropertyAPPLICATION::closeEvent(QCloseEvent* event)
{
    // Refused in each case, since Qt would otherwise close the window; the program ends only
    // through Shutdown.
    event->ignore();
    if (m_closing)
        return;
    // The title-bar close button only hides (or minimises); "Exit application" ends the program.
    CMessageBox box(this);
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY),
                            QStringLiteral("DONT_SHOW_minimalize_instead_close_message"), LangLine(kLangCloseInfo),
                            LangLine(kLangInfo), CMessageBox::KIND_INFORMATION, CMessageBox::BUTTONS_OK,
                            LangLine(kLangDontShow));
    box.SetCenteredText();
    // The notice closes by itself after 30 seconds, so the window is put away even when nobody
    // answers.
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
    // Goes straight to QWidget, past the dialog's own handling, in which Enter would press a
    // default button.
    QWidget::keyPressEvent(event);
}

void CPropertyAPPLICATION::moveEvent(QMoveEvent* event)
{
    CResizableSheet::moveEvent(event);
    ThePluginCollection().NotifyMoved();
}

// Asks before ending the program, unless the user has turned the question off. Anything but a yes
// leaves all as it was.
void CPropertyAPPLICATION::OnExitCommand()
{
    RearmLockTimer();
    // A hidden window cannot serve as the parent, as when the command comes from the tray; the box
    // then stands alone.
    CMessageBox box(isVisible() ? this : nullptr);
    box.SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY), QStringLiteral("DONT_SHOW_exit_1"),
                            QStringLiteral("%1\n\n%2").arg(LangLine(kLangExitQuestion), LangLine(kLangExitWarning)),
                            CQuillonApp::WindowTitle(), CMessageBox::KIND_WARNING, CMessageBox::BUTTONS_YESNO,
                            LangLine(kLangDontShow));
    // The box reports its Yes button as IDOK.
    if (box.DoModal() != IDOK)
        return;
    if (m_tray)
        m_tray->SetShuttingDown();
    RememberActivePage();
    Shutdown();
    PostQuitMessage(0);
}

// Ends the parts in an order that keeps each one's helpers alive until it has stopped. The flag
// comes first, because the worker and any open windows look at it. Sending, boxes and modal
// windows are then broken off before the waits, as each could hold the program open. The plug-ins
// go last.
void CPropertyAPPLICATION::Shutdown()
{
    SetShuttingDown(TRUE);
    // A composer's SMTP dialogue ends first, before its windows and files go.
    ActiveSend::CancelAll();
    // A box the worker asked for must not hold the worker, or this shut-down, open.
    DialogService::SetClosing(true);
    // A modal window open at the end of the session (the configuration wizard, a sheet of
    // settings) would hold its own event loop and with it the whole program.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    MobileForwarder::CancelAll(WORKER_WAIT_MS);
    // Set before the window is hidden, so that closeEvent and changeEvent start nothing new, such
    // as a password question.
    m_closing = true;
    hide();
    RememberActivePage();
    ThePluginCollection().KillActivePage(GetActiveIndex());
    // The worker is only told to stop here; the wait for it comes in StopWorkerAndSaveLists, so it
    // can wind down in the meantime.
    if (m_worker)
        m_worker->Cancel();
    if (m_tray)
        m_tray->DeleteNewMailIcon();
    // The host is withdrawn only after this wait, since a worker that is still finishing may call
    // it.
    StopWorkerAndSaveLists();
    SetMailCheckHost(nullptr);
    m_announcer.reset();
    DeleteComposerTempFiles();
    SetLockTimer(nullptr);
    m_lockTimer.stop();
    if (m_tray) {
        m_tray->StopTimers();
        m_tray->DeleteMainTrayIcon();
    }
    // Each plug-in ends before its library is unloaded, while its page still exists.
    ThePluginCollection().UnloadAll();
}

void CPropertyAPPLICATION::StopWorkerAndSaveLists()
{
    if (m_worker) {
        // A worker that does not end in time is left to end on its own; it has seen the
        // shutting-down flag and keeps off the lists.
        m_worker->WaitForEnd(WORKER_WAIT_MS);
        // Clears the page's pointer too, so that neither uses the worker after the wait.
        SetMailCheckWorker(nullptr);
    }
    if (!m_messageLists)
        return;
    // Under the lists' lock, so that a worker still running cannot change them mid-save.
    CSafeCriticalSection guard(m_messageLists->ListLock());
    // The final save, made after the wait so that it holds what the worker stored before it ended.
    m_messageLists->Save();
}

// Answers a click on the tray icon. The password is asked even when the window is already visible,
// and a refusal stops before anything more is shown.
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
    // OnOK told the plug-ins that their page was left, so a plug-in's page has to be made active
    // again. The e-mail page is not one of theirs.
    if (GetActiveIndex() != EmailPageIndex())
        ThePluginCollection().SetActivePage(GetActiveIndex());
    // Posted, so that the window is on the screen before the wizard or tip opens over it.
    PostMessage(GetSafeHwnd(), WM_SHOW_STARTUP_DIALOGS, 0, 0);
}

void CPropertyAPPLICATION::ShowMainWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int workBottom = screen ? screen->availableGeometry().bottom() : 0;
    // A window taller than the work area is maximised, but only the first time: with a work area
    // ending at 767 and a height of 800 the first call maximises, and later calls restore the
    // window as the user left it.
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
    // Has to come before show(), which setVisible would otherwise drop.
    m_mayShow = true;
    // The stored placement is applied once; after that the window keeps the place the user has
    // given it in this session.
    if (!m_restoredOnce) {
        m_restoredOnce = true;
        CResizableState(this).RestorePlacement(kPlacementValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    show();
    raise();
    activateWindow();
}

void CPropertyAPPLICATION::ShowTipOfTheDay()
{
    CTip tip(isVisible() ? this : nullptr);
    tip.DoModal();
}

void CPropertyAPPLICATION::OnShowStartupDialogs()
{
    if (m_startupDialogsShown)
        return;
    // Set before the first dialog opens: its own message loop can deliver a second
    // WM_SHOW_STARTUP_DIALOGS, which must find the work taken.
    m_startupDialogsShown = true;
    if (ReadRegInt(u"Show_cfg_wizard", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0) {
        // Cleared before the wizard runs, so it is offered once even if the program ends while it
        // is open.
        WriteRegInt(u"Show_cfg_wizard", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        CConfWizard wizard;
        wizard.DoModal();
        // Shutdown rejects open modal windows, which ends DoModal; without this test the tip would
        // open in a program that is ending.
        if (::IsShuttingDown())
            return;
    }
    if (ReadRegInt(u"Dont_show_tips_on_startup", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0)
        ShowTipOfTheDay();
}

void CPropertyAPPLICATION::OnAutoLockTimer()
{
    // Nothing to do when the program is locked already, or when the timer cannot be armed again.
    if (!IsSecurityUnlocked() || !RearmLockTimer())
        return;
    SetSecurityUnlocked(FALSE);
    // A window left open must not stay usable once the program has locked itself.
    if (isVisible())
        OnOK();
}

// Serves two senders: the new-mail icon and a second start of the program, which puts -1 in
// wParam. Both need the left button's message in lParam and the access password before the window
// appears.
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
        // With the protect setting on, the new-mail icon stays even after it has been clicked.
        if (m_tray && ReadRegInt(u"_Setup_Email_TRAY_ICON_PROTECT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == 0)
            m_tray->DeleteNewMailIcon();
        SetActivePage(EmailPageIndex());
    }
    return 1;
}

// The one entry for messages to the window's handle. The announcer and tray are checked before
// use, because messages can arrive before OnInitDialog has made them or after Shutdown has
// released them. An unknown message returns 0.
LRESULT CPropertyAPPLICATION::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MAIL_ICON_NOTIFY:
        return OnNewMailIconNotify(wParam, lParam);
    case WM_MAINICON_NOTIFY:
        return m_tray ? m_tray->OnMainIconNotify(lParam) : 1;
    case WM_AGENT_ANNOUNCE_MAIL:
        if (m_announcer)
            m_announcer->Announce(IsEmailPageVisible());
        return 0;
    case WM_AGENT_REQUEST_DONE: {
        auto* record = reinterpret_cast<MSAGENT_REQUEST_DONE*>(lParam);
        // The record belongs to whoever handles the message: the announcer deletes it, and without
        // one it is deleted here.
        if (m_announcer)
            m_announcer->OnRequestDone(long(wParam), record, IsEmailPageVisible());
        else
            delete record;
        return 0;
    }
    case WM_SHOW_STARTUP_DIALOGS:
        OnShowStartupDialogs();
        return 0;
    case WM_SET_CONNECTION_STATE:
        if (m_tray) {
            m_tray->SetConnectionLost(wParam != kConnected);
            m_tray->UpdateMainTrayIcon(FALSE);
        }
        return 0;
    case WM_AFTER_INIT: {
        // A stored index out of range (a damaged or older value) opens the first page.
        const int page = CQuillonApp::Instance() ? CQuillonApp::Instance()->LastPageIndex() : 0;
        SetActivePage(page < 0 || page > GetPageCount() ? 0 : page);
        return 0;
    }
    case WM_MAILCHECK_PROGRESS:
        // Progress is passed on to the e-mail page's own handle, or to 0 when there is no page.
        m_progressRelay.Relay(m_emailPage ? m_emailPage->Handle() : 0, wParam, lParam);
        return 0;
    case WM_APPLY_MENU:
        BuildMainMenu();
        return 0;
    case WM_REFRESH_MAINICON:
        if (m_tray)
            m_tray->UpdateMainTrayIcon(FALSE);
        return 0;
    case WM_COMPOSE_REQUEST:
        OnComposeRequest();
        return 0;
    case WM_FORWARD_TO_MOBILE:
        // The count in lParam is compared before the pointer in wParam is used, so a sender with
        // another layout of the structure is turned away with 0. The result is 1 only when the
        // forwarding has started.
        return lParam == FORWARD_TO_MOBILE_TEXT_COUNT &&
                       MobileForwarder::Start(reinterpret_cast<FORWARD_TO_MOBILE_INFO*>(wParam))
                   ? 1
                   : 0;
    case WM_TRANSLATE_TEXT: {
        // In and out: the sender's reference is freed and replaced by its expansion.
        auto* text = reinterpret_cast<BSTR*>(lParam);
        // Other values of wParam, a null pointer and an empty reference leave the sender's text
        // alone.
        if (wParam == 0 && text && *text) {
            const QString reference = TakeBstrText(*text);
            *text = nullptr;
            *text = QStringToBstr(TranslateTextRef(reference));
        }
        return 0;
    }
    case WM_COMPOSE_HTML_MESSAGE:
        return OnComposeMessage(ComposerRequest::Mode::HtmlMessage, reinterpret_cast<BSTR>(wParam),
                                reinterpret_cast<BSTR>(lParam));
    case WM_COMPOSE_MESSAGE:
        return OnComposeMessage(ComposerRequest::Mode::NewMessage, reinterpret_cast<BSTR>(wParam),
                                reinterpret_cast<BSTR>(lParam));
    case WM_SHOW_BALLOON:
        return OnShowBalloon(reinterpret_cast<BALLOON_INFO*>(wParam));
    case WM_TRANSLATE_WINDOW:
        // A module without a language file of its own has its window's text references
        // replaced with this program's lines; a handle of no widget here is ignored.
        if (auto* window = qobject_cast<QWidget*>(WindowObject(static_cast<HWND>(wParam))))
            GetAppLang().TranslateWindow(window);
        return 0;
    case WM_GET_LANGUAGE_TEXT: {
        // A module of this process asks for a language line; a missing or empty line
        // leaves the sender's text as it was.
        auto* text = reinterpret_cast<BSTR*>(lParam);
        // wParam is unsigned, so a negative line number arrives as a huge one and fails this
        // comparison.
        if (text && wParam <= WPARAM(GetAppLang().GetMaxId())) {
            const QString line = GetAppLang().GetText(int(wParam));
            if (!line.isEmpty())
                *text = SysAllocStringLen(reinterpret_cast<const WCHAR*>(line.utf16()), UINT(line.size()));
        }
        return 0;
    }
    case WM_OPEN_SETTINGS:
        // The sender must name an existing window and a known category; otherwise it gets -1 and
        // nothing opens. The settings get this window as parent only while it is visible.
        if (!IsWindow(static_cast<HWND>(wParam)) || lParam < 0 || lParam >= SETTINGS_CATEGORY_COUNT)
            return -1;
        OpenSettingsWindow(int(lParam), isVisible() ? this : nullptr);
        return 0;
    case WM_ASK_APP_PASSWORD:
        return IsWindow(static_cast<HWND>(wParam)) && AskSecurityPassword(isVisible() ? this : nullptr) ? 1 : 0;
    case WM_QUERYENDSESSION:
        // The session can end after the exit command has already shut things down; the work is
        // then not done twice.
        if (!::IsShuttingDown())
            Shutdown();
        PostQuitMessage(0);
        return TRUE;
    default:
        return 0;
    }
}

// Shows a balloon for a module, which hands over a structure with three texts. The texts are taken
// here, the structure itself stays the sender's.
LRESULT CPropertyAPPLICATION::OnShowBalloon(BALLOON_INFO* balloon)
{
    if (!balloon)
        return -1;
    QPoint anchor(balloon->x, balloon->y);
    // A point counts only when no window is given and the pair is not (-1, -1). A single -1 is
    // valid: (-1, 5) is a place on a desktop that reaches left of the main screen.
    const bool atPoint = balloon->window == 0 && !(balloon->x == -1 && balloon->y == -1);
    // Without a point the balloon points at the program's own icon: the one icon of this
    // desktop whose place can be found.
    if (!atPoint && m_tray) {
        const POINT place = m_tray->LocateMainIcon();
        anchor = QPoint(place.x, place.y);
    }
    const QString title = TakeBstrText(balloon->title);
    const QString text = TakeBstrText(balloon->text);
    const QString url = TakeBstrText(balloon->url);
    // TakeBstrText has taken the strings over, so the sender's pointers are cleared and cannot be
    // freed a second time.
    balloon->title = balloon->text = balloon->url = nullptr;
    // The address to open on a click is used only by the program's own queue; the common module
    // gets an empty text in that place.
    if (balloon->useCommonModule) {
        ShowBalloonTip(title, text, anchor, balloon->icon, 0, kBalloonOptions, QString(), UINT(balloon->timeout));
    } else {
        const POINT point{anchor.x(), anchor.y()};
        QueueBalloon(title, text, 0, &point, balloon->timeout, balloon->icon, kBalloonOptions, 0, url);
    }
    return 0;
}

void CPropertyAPPLICATION::OnComposeRequest()
{
    // The text is read at once, while the sender still waits; only the opening of the composer is
    // put off. Without a readable request nothing happens.
    std::optional<std::string> mailto = ComposeRequestBlock::Read();
    if (!mailto)
        return;
    // The start-up program is not kept waiting for the composer.
    QTimer::singleShot(0, this, [line = std::move(*mailto)] {
        ComposerRequest request;
        request.mode = ComposerRequest::Mode::Mailto;
        request.mailto = FromSystemCodePage(line);
        ComposerOpener::Open(request);
    });
}

// Opens the composer for a request from a module, a mailto link or another part of the program. A
// ready HTML message gets a window that stays open by itself; the other kinds run as a modal
// dialog, and the call returns when it closes.
void CPropertyAPPLICATION::OpenComposer(const ComposerRequest& request)
{
    if (request.mode == ComposerRequest::Mode::HtmlMessage) {
        // The HTML body is the composer's document as it stands.
        auto* composer = new CSendEmailDlg(CSendEmailDlg::FORWARD, this, TRUE);
        // The composer has chosen its temporary file by now. It is filled before show(), so that
        // the body is there when the window appears.
        QFile file(composer->m_strTempHtmlPath);
        if (file.open(QIODevice::WriteOnly))
            file.write("\xEF\xBB\xBF" + request.body.toUtf8()); // the mark tells the engine the charset
        file.close();
        composer->m_strSubject = request.subject;
        composer->show();
        return;
    }
    CSendEmailDlg composer(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
    // The whole mailto text goes into the To field; for other requests that field stays empty.
    if (request.mode == ComposerRequest::Mode::Mailto)
        composer.m_strTo = request.mailto;
    composer.m_strBody = request.body;
    composer.m_strSubject = request.subject;
    composer.DoModal();
}

LRESULT CPropertyAPPLICATION::OnComposeMessage(ComposerRequest::Mode mode, BSTR body, BSTR subject)
{
    // Both texts become the host's only when both are there.
    if (!body || !subject)
        return 0;
    ComposerRequest request;
    request.mode = mode;
    // From here on the texts belong to this program. When one of them was missing, the return
    // above has left the other with its sender.
    request.body = TakeBstrText(body);
    request.subject = TakeBstrText(subject);
    ComposerOpener::Open(request);
    return 0;
}

bool CPropertyAPPLICATION::IsEmailPageVisible()
{
    return m_emailPage->IsOnScreen();
}

// The queued call carries copies of the text and flag, so the worker may go on at once. Qt drops
// the call if the window is destroyed before it runs, and the tray is checked again at that
// moment.
void CPropertyAPPLICATION::ShowNewMailIcon(const QString& tooltip, bool add)
{
    // Called by the mail-check worker: the tray icons live on this window's thread.
    QMetaObject::invokeMethod(
        this,
        [this, tooltip, add] {
            if (!m_tray)
                return;
            m_tray->NewMailIcon().setToolTip(tooltip);
            // An update needs an icon to work on: with add false and no icon shown, one is added
            // all the same; with one shown, only its contents change.
            if (add || !m_tray->IsNewMailIconShown())
                m_tray->ShowNewMailIcon();
            else
                m_tray->UpdateNewMailIcon();
        },
        Qt::QueuedConnection);
}

// Only hands the message on; the responder keeps the queue.
void CPropertyAPPLICATION::QueueAutoResponse(const MAILDETAILS& record, int account)
{
    AutoResponder::Instance().QueueAutoResponse(record, account);
}

// Removes what composers left in the temporary folder. It runs at the end of the program, after
// sending has been cancelled, because a message being sent may still need its files. Only names
// with the composer's prefix are touched, hidden ones included.
void DeleteComposerTempFiles()
{
    const QDir folder(QString::fromUtf16(GetTempFilesFolder()));
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral("_cv_tmp_##_*")},
                                                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.absoluteFilePath();
        // A link to a folder is removed as a single file; treated as a folder, the tree behind it
        // could be emptied.
        if (entry.isDir() && !entry.isSymLink())
            DeleteFolderTree(Wide(path));
        else
            ForceDeleteFile(path);
    }
}
