/*
 * Runs the settings window: a category number selects a table of tabs, a tab selects a factory,
 * and the page it builds is hosted in the frame on the right. ShowCategory fills the tab strip and
 * builds the first page, while later changes arrive through OnTabChanged, OnCommand from the task
 * pane, or the timer. At most one hosted page exists, and the old one is destroyed, perhaps after
 * a question about saving, before its successor is built. Accounts and plug-in dialogs bypass the
 * tables and have their own builders. While tabs are being filled, m_buildingTabs must be set, or
 * the tab bar's signals would build pages midway.
 */
#include "settings/CSetupPagePopUp.h"

#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mailui/CEmailPP.h"
#include "platform/Messaging.h"
#include "settings/CDirectUIItem.h"
#include "settings/CSetupDodajKonto.h"
#include "settings/CSetupEmailKonto.h"
#include "settings/CSetupMicrosoftAgent.h"
#include "settings/CSetupMicrosoftAgentTexts.h"
#include "settings/CSetupProxy.h"
#include "settings/CWndDirectUI.h"
#include "settings/ConfigurationMenu.h"
#include "settings/SettingsPageFactories.h"
#include "settings/SettingsWindow.h"
#include "settings/ToolbarImages.h"
#include "settings/general/CSetupOgolne.h"
#include "settings/mail/CSetupEmailNetwork.h"
#include "settings/mail/CSetupEmailReading.h"
#include "settings/mail/CSetupEmailSignatures.h"
#include "settings/general/CSetupOgolneTime.h"
#include "settings/general/CSetupOgolneTray.h"
#include "settings/general/CSetupOgolneUpgrade.h"
#include "settings/general/CSetupOgolneWyglad.h"
#include "settings/rules/CSetupEmailAutoResponder.h"
#include "settings/rules/CSetupEmailAutoResponderMore.h"
#include "settings/rules/CSetupEmailFiltryDodatek.h"
#include "settings/rules/CSetupEmailFiltryWhiteList.h"
#include "settings/rules/CSetupFiltryForwarding.h"
#include "settings/rules/CSetupMobileDeviceExtra.h"
#include "settings/rules/CSetupReminderMobileDevice.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>

#include <iterator>
#include <memory>

namespace {
using PageFactory = CSetupModalPage* (*)();

// CreatePage treats a null factory in two ways: with a caption it looks the page up in the
// registry under that caption, and without one it leaves the frame empty.
struct CategoryTab {
    const char* caption; // a language-line reference; null for a category without tabs
    PageFactory create;  // null leaves the page area empty
};

// Gives each page class a plain function of the same type, so the tables can be constexpr and a
// page is constructed when its tab is opened. The page starts without a parent; CreatePage puts it
// into the frame.
template <class Page>
CSetupModalPage* NewPage()
{
    return new Page;
}
constexpr PageFactory CreateProxyPage = NewPage<CSetupProxy>;
constexpr PageFactory CreateAgentPage = NewPage<CSetupMicrosoftAgent>;
constexpr PageFactory CreateAgentTextsPage = NewPage<CSetupMicrosoftAgentTexts>;
constexpr PageFactory CreateGeneralPage = NewPage<CSetupOgolne>;
constexpr PageFactory CreateUpgradePage = NewPage<CSetupOgolneUpgrade>;
constexpr PageFactory CreateAppearancePage = NewPage<CSetupOgolneWyglad>;
constexpr PageFactory CreateTimePage = NewPage<CSetupOgolneTime>;
constexpr PageFactory CreateTrayMenuPage = NewPage<CSetupOgolneTray>;
constexpr PageFactory CreateDefaultDevicePage = NewPage<CSetupReminderMobileDevice>;
constexpr PageFactory CreateExtraDevicesPage = NewPage<CSetupMobileDeviceExtra>;
constexpr PageFactory CreateForwardingPage = NewPage<CSetupFiltryForwarding>;
constexpr PageFactory CreateFilterExtrasPage = NewPage<CSetupEmailFiltryDodatek>;
constexpr PageFactory CreateWhiteListPage = NewPage<CSetupEmailFiltryWhiteList>;
constexpr PageFactory CreateAutoResponderPage = NewPage<CSetupEmailAutoResponder>;
constexpr PageFactory CreateAutoResponderMorePage = NewPage<CSetupEmailAutoResponderMore>;
constexpr PageFactory CreateReadingPage = NewPage<CSetupEmailReading>;
constexpr PageFactory CreateNetworkPage = NewPage<CSetupEmailNetwork>;
constexpr PageFactory CreateSignaturesPage = NewPage<CSetupEmailSignatures>;
// The filter list needs the filter editor, which lives above the settings window and
// hands the page in under its caption.
const char* const kFilterListPageRef = "$100 E-mail filters";
// The registry is asked when the tab opens, not when the table is built, so the page may be
// registered at any time before that. If nothing is registered the result is null and the frame
// stays empty.
constexpr PageFactory CreateFilterListPage = [] {
    const SettingsPageFactory create = RegisteredSettingsPage(QLatin1String(kFilterListPageRef));
    return create != nullptr ? create() : nullptr;
};

// The third entry has no factory, so CreatePage looks for a page registered under "$286 Security
// and privacy". Tab positions matter here: category 13 opens this table at index 2.
constexpr CategoryTab kGeneralTabs[] = {{"$96 General settings", CreateGeneralPage},
                                    {"$880 Upgrade and backup", CreateUpgradePage},
                                    {"$286 Security and privacy", nullptr},
                                    {"$1127 Proxy server", CreateProxyPage}};
// Category 2 opens this table at index 2, the tray menu, so moving the rows means changing
// TabsOfCategory as well.
constexpr CategoryTab kAppearanceTabs[] = {
    {"$1290 Appearance of application", CreateAppearancePage},
    {"$1180 Time and date", CreateTimePage},
    {"$905 Customize tray menu", CreateTrayMenuPage}};
constexpr CategoryTab kMobileTabs[] = {{"$1204 Default mobile device", CreateDefaultDevicePage},
                                   {"$1205 Extra mobile devices", CreateExtraDevicesPage},
                                   {"$570 Forward to mobile device", CreateForwardingPage}};
constexpr CategoryTab kAgentTabs[] = {{"$546 Basic settings", CreateAgentPage},
                                  {"$1326 Change what characters say", CreateAgentTextsPage}};
constexpr CategoryTab kReadingTabs[] = {{"$128 Reading and sending mail", CreateReadingPage},
                                    {"$505 More settings", CreateNetworkPage}};
constexpr CategoryTab kFilterTabs[] = {{"$546 Basic settings", CreateFilterListPage},
                                   {"$103 Additional settings", CreateFilterExtrasPage},
                                   {"$1433 \"White list\"", CreateWhiteListPage},
                                   {"$570 Forward to mobile device", CreateForwardingPage}};
constexpr CategoryTab kAutoResponderTabs[] = {{"$546 Basic settings", CreateAutoResponderPage},
                                          {"$103 Additional settings", CreateAutoResponderMorePage}};
// The categories with one page and no tabs: the white list, signatures and plug-ins.
constexpr CategoryTab kWhiteListPage[] = {{nullptr, CreateWhiteListPage}};
constexpr CategoryTab kSignaturesPage[] = {{nullptr, CreateSignaturesPage}};
// The plug-in manager lives above the settings window and is handed in under its caption.
const char* const kPluginsPageRef = "$406 Downloading and installing";
// The null caption keeps the tab strip hidden but also rules out CreatePage's lookup by caption,
// so this entry does its own lookup.
constexpr CategoryTab kPluginsPage[] = {{nullptr, [] {
                                             const SettingsPageFactory create =
                                                 RegisteredSettingsPage(QLatin1String(kPluginsPageRef));
                                             return create != nullptr ? create() : nullptr;
                                         }}};

// A view of one of the static tables with the index of the tab to open first; it owns nothing and
// is cheap to return by value.
struct CategoryTabs {
    const CategoryTab* tabs;
    int count;
    int selected;
};

// Takes the count from the array type, so a row added to a table needs no count changed elsewhere.
template <size_t N>
constexpr CategoryTabs Tabs(const CategoryTab (&tabs)[N], int selected = 0)
{
    return {tabs, int(N), selected};
}

// Categories 5 (plug-ins' dialogs) and 6 (accounts) build their pages themselves.
CategoryTabs TabsOfCategory(int category)
{
    switch (category) {
    case 0: return Tabs(kGeneralTabs);
    case 1: return Tabs(kAppearanceTabs);
    case 2: return Tabs(kAppearanceTabs, 2);
    case 3: return Tabs(kMobileTabs);
    case 4: return Tabs(kAgentTabs);
    case 7: return Tabs(kReadingTabs);
    case 8: return Tabs(kWhiteListPage);
    case 10: return Tabs(kSignaturesPage);
    case 12: return Tabs(kPluginsPage);
    case 9: return Tabs(kFilterTabs);
    case 11: return Tabs(kAutoResponderTabs);
    case 13: return Tabs(kGeneralTabs, 2);
    default: return {nullptr, 0, 0};
    }
}

// The add-account page (tab 0) and the page of one account (tab n shows account n - 1).
using AccountPageFactory = CSetupModalPage* (*)(DWORD* request, int account);
constexpr AccountPageFactory kAddAccountPage = [](DWORD* request, int account) -> CSetupModalPage* {
    return new CSetupDodajKonto(request, account);
};
constexpr AccountPageFactory kAccountPage = [](DWORD* request, int account) -> CSetupModalPage* {
    return new CSetupEmailKonto(request, account);
};

// These commands belong to the two task-pane items added by hand. A click brings them back through
// commandPosted to OnCommand, which maps them to a category.
constexpr UINT kEventReminderCommand = 33019;
constexpr UINT kPluginsCommand = 33012;
constexpr int kEventReminderImage = 12;
constexpr int kPluginsImage = 0;
constexpr int kFrameTopWithoutTabs = 5;
constexpr int kTaskPaneWidth = 250;
} // namespace

CSetupPagePopUp::CSetupPluginWrapper::CSetupPluginWrapper() = default;

// Closes the plug-in's dialog while the wrapper still exists, instead of leaving it to be deleted
// as an ordinary child widget without WM_CLOSE.
CSetupPagePopUp::CSetupPluginWrapper::~CSetupPluginWrapper()
{
    CloseAndDestroy();
}

// Call it once per wrapper and with a non-null window; ShowPluginConfiguration checks that
// beforehand. Changing the parent hides a Qt widget, hence the show() at the end.
void CSetupPagePopUp::CSetupPluginWrapper::Attach(const PluginConfigurationDialog& dialog)
{
    m_dialog = dialog;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dialog.window->setParent(this);
    dialog.window->setWindowFlags(Qt::Widget);
    layout->addWidget(dialog.window);
    dialog.window->show();
}

void CSetupPagePopUp::CSetupPluginWrapper::CloseAndDestroy()
{
    if (m_dialog.window == nullptr)
        return;
    QWidget* window = m_dialog.window;
    // Cleared before the message goes out, so a repeated or nested call returns at once and the
    // window is not deleted twice.
    m_dialog.window = nullptr;
    window->setParent(nullptr);
    // Sent, not posted, so the dialog handles WM_CLOSE while its window still exists; the delete
    // follows after that.
    SendMessage(m_dialog.handle, WM_CLOSE, 0, 0);
    delete window;
}

BOOL CSetupPagePopUp::CSetupPluginWrapper::ApplyOnOk()
{
    SendMessage(m_dialog.handle, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Lays out the empty shell; tabs and pages wait for OnInitDialog. The extra pointer is stored, not
// copied, and is read again whenever category 5 or 6 is shown, so the VARIANT must stay alive as
// long as the window.
CSetupPagePopUp::CSetupPagePopUp(int category, QWidget* parent, const VARIANT* extra)
    : CResizableDialog(parent)
    , m_nCategory(category)
    , m_pExtra(extra)
{
    setObjectName(QStringLiteral("CSetupPagePopUp"));
    setWindowTitle(QStringLiteral("$86 Configuration"));
    EnablePlacement(QStringLiteral("POS_Setup_dlg"));

    m_taskPane = new CWndDirectUI(this);
    m_taskPane->setObjectName(QStringLiteral("1516"));
    m_taskPane->setFixedWidth(kTaskPaneWidth);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("1467"));
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("1409"));
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_taskPane);
    m_pageColumn = new QVBoxLayout;
    m_pageColumn->setContentsMargins(6, 10, 10, 10);
    m_pageColumn->addWidget(m_tabs);
    m_pageColumn->addWidget(m_frame, 1);
    layout->addLayout(m_pageColumn, 1);
    // Tall enough for the account pages, the tallest, with every control at its height.
    setMinimumSize(640, 580);
    resize(820, 580);

    m_timer.setInterval(TIMER_MS);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(TIMER_PAGE); });
    connect(m_taskPane, &CWndDirectUI::commandPosted, this, [this](int command) { OnCommand(UINT(command)); });
    connect(m_tabs, &QTabBar::currentChanged, this, &CSetupPagePopUp::OnTabChanged);
}

// Clears the pause flag if this window set it. The page is deleted here and not left to the
// QWidget destructor, because that would run after the members are gone, including the request
// word whose address the account pages received.
CSetupPagePopUp::~CSetupPagePopUp()
{
    m_timer.stop();
    const HWND emailPage = GetEmailPageWindow();
    // The page's account tabs follow the reloaded accounts, shown or not.
    if (AccountListWasReloaded() && emailPage != 0)
        PostMessage(emailPage, WM_ACCOUNT_STATUS, 0, CEmailPP::STATUS_SETTINGS_CLOSED);
    if (m_pausedChecks)
        TheEmailData().bPauseChecks = 0;
    DestroyHostedPage(false);
}

void CSetupPagePopUp::OnInitDialog()
{
    BuildTaskPane();
    ShowCategory();
}

void CSetupPagePopUp::BuildTaskPane()
{
    // The menu serves as the source for the pane's groups and is freed at the end of this method.
    std::unique_ptr<QMenu> menu(CreateConfigurationMenu(nullptr));
    m_taskPane->BuildFromMenu(menu.get());
    m_taskPane->SetImageList(TOOLBAR_SETTINGS);
    const int reminders = m_taskPane->AddGroup(TranslateTextRef(QStringLiteral("$248 Calendar")));
    m_taskPane->AddItem(reminders, new CDirectUIItem(TranslateTextRef(QStringLiteral("$89 Event reminder settings")),
                                                     int(kEventReminderCommand), kEventReminderImage));
    const int plugins = m_taskPane->AddGroup(TranslateTextRef(QStringLiteral("$405 Plugins")));
    m_taskPane->AddItem(plugins, new CDirectUIItem(TranslateTextRef(QStringLiteral("$406 Downloading and installing")),
                                                   int(kPluginsCommand), kPluginsImage));
}

// Takes a text reference and translates it. Account names are added to the tab bar directly
// instead, so they do not pass through the translation.
void CSetupPagePopUp::InsertTab(const QString& caption)
{
    m_tabs->addTab(TranslateTextRef(caption));
}

// m_pausedChecks records that the destructor has to lift the pause. Moving on to another category
// does not lift it.
void CSetupPagePopUp::PauseMailChecks()
{
    TheEmailData().bPauseChecks = 1;
    m_pausedChecks = true;
    StopMailCheck();
}

void CSetupPagePopUp::ShowCategory()
{
    // Removing tabs makes QTabBar emit currentChanged, and without the flag OnTabChanged would
    // build a page for each tab that becomes current on the way.
    m_buildingTabs = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_buildingTabs = false;
    if (m_nCategory == 6 || m_nCategory == 11)
        PauseMailChecks();

    if (m_nCategory == 6) {
        int tab = 0;
        // An lVal of 3 opens tab 3, which shows the account at index 2. Without a VT_I4 the
        // add-account tab opens.
        if (m_pExtra != nullptr && m_pExtra->vt == VT_I4)
            tab = int(m_pExtra->lVal);
        RebuildAccountTabs(tab);
    } else if (m_nCategory == 5) {
        ShowPluginConfiguration(m_pExtra != nullptr && m_pExtra->vt == VT_I4 ? int(m_pExtra->lVal) : 0);
    } else {
        const CategoryTabs tabs = TabsOfCategory(m_nCategory);
        m_buildingTabs = true;
        // Rows with a null caption add no tab. The white list therefore has no tabs but a count of
        // 1, and its page is still built below.
        for (int i = 0; i < tabs.count; ++i) {
            if (tabs.tabs[i].caption != nullptr)
                InsertTab(QString::fromUtf8(tabs.tabs[i].caption));
        }
        // Selecting the tab happens under the flag, so the page is built once, by the direct
        // CreatePage call. For category 13 that is index 2 of four tabs.
        if (m_tabs->count() > 0)
            m_tabs->setCurrentIndex(tabs.selected);
        m_buildingTabs = false;
        if (tabs.count > 0)
            CreatePage(tabs.selected);
    }

    const bool withTabs = m_tabs->count() > 0;
    m_tabs->setVisible(withTabs);
    QMargins margins = m_pageColumn->contentsMargins();
    margins.setTop(withTabs ? 10 : kFrameTopWithoutTabs);
    m_pageColumn->setContentsMargins(margins);
    // The account pages ask for their tabs through the request word, read on the timer.
    m_timer.start();
    PlaceHostedPage();
}

void CSetupPagePopUp::CreatePage(int tab)
{
    // The old page goes first, even when the new tab turns out to have no page; each early return
    // below then leaves an empty frame.
    DestroyHostedPage(true);
    m_bPluginPage = false;
    const CategoryTabs tabs = TabsOfCategory(m_nCategory);
    if (tab < 0 || tab >= tabs.count)
        return;
    const CategoryTab& page = tabs.tabs[tab];
    const PageFactory create =
        page.create != nullptr || page.caption == nullptr ? page.create : RegisteredSettingsPage(QLatin1String(page.caption));
    if (create == nullptr)
        return;
    m_pHostedPage = create();
    if (m_pHostedPage == nullptr)
        return;
    m_pHostedPage->setParent(m_frame);
    m_pHostedPage->setWindowFlags(Qt::Widget);
}

// May run twice for the same page, as it does for plug-ins, where ShowPluginConfiguration and
// ShowCategory both call it; the indexOf test keeps it from being added again. The first show also
// connects the page's controls.
void CSetupPagePopUp::PlaceHostedPage()
{
    if (m_pHostedPage == nullptr)
        return;
    if (m_frameLayout->indexOf(m_pHostedPage) < 0)
        m_frameLayout->addWidget(m_pHostedPage);
    m_pHostedPage->show();
}

void CSetupPagePopUp::DestroyHostedPage(bool askToSave)
{
    if (m_pHostedPage == nullptr)
        return;
    CSetupModalPage* page = m_pHostedPage;
    // Cleared before the question is asked, so a timer tick or an Enter arriving while the message
    // box is open finds no page instead of one about to be deleted.
    m_pHostedPage = nullptr;
    // Plug-in pages are left out because the wrapper tracks no controls of its own, and a page
    // that is not visible is not asked about.
    if (askToSave && !m_bPluginPage && page->isVisible())
        page->AskToSaveBeforeLeaving();
    m_frameLayout->removeWidget(page);
    m_bPluginPage = false;
    delete page;
}

// With three accounts the valid tabs are 0 to 3, so a request for 4 or -1 ends at 0. The caller
// has to call PlaceHostedPage afterwards to show the page.
void CSetupPagePopUp::RebuildAccountTabs(int tab)
{
    const std::vector<EmailAccountSettings> accounts = TheAccountList().Copy();
    // A tab that names no account opens the add-account tab, never a page for an
    // account that is not there.
    if (tab < 0 || tab > int(accounts.size()))
        tab = 0;
    m_buildingTabs = true;
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    InsertTab(QStringLiteral("$98 Add new e-mail account"));
    for (const EmailAccountSettings& account : accounts)
        m_tabs->addTab(account.sShortName);
    m_tabs->setCurrentIndex(tab);
    m_buildingTabs = false;
    CreateAccountPage(tab);
}

void CSetupPagePopUp::CreateAccountPage(int tab)
{
    DestroyHostedPage(true);
    m_bPluginPage = false;
    const AccountPageFactory create = tab == 0 ? kAddAccountPage : kAccountPage;
    // The count is read after the old page is gone, since saving that page may have changed the
    // list. Tab 0 passes -1 as the account index, and tab 2 passes 1.
    if (create == nullptr || tab < 0 || tab > TheAccountList().GetCount())
        return;
    m_pHostedPage = create(&m_nAccountTabRequest, tab - 1);
    m_pHostedPage->setParent(m_frame);
    m_pHostedPage->setWindowFlags(Qt::Widget);
}

// The signal also reports -1 when the last tab is removed, which names no page.
void CSetupPagePopUp::OnTabChanged(int tab)
{
    if (m_buildingTabs || tab < 0)
        return;
    if (m_nCategory == 6)
        CreateAccountPage(tab);
    else
        CreatePage(tab);
    PlaceHostedPage();
}

void CSetupPagePopUp::OnTimer(int id)
{
    if (id != TIMER_PAGE)
        return;
    // Page builders and PlaceHostedPage run within one call, so a hidden page seen here was hidden
    // after it had been shown.
    if (m_pHostedPage != nullptr && m_pHostedPage->isHidden() && isVisible()) {
        // The page closed the whole window by hiding itself.
        EndDialog(IDCANCEL);
        return;
    }
    if (m_nCategory != 6 || m_nAccountTabRequest == 0)
        return;
    const DWORD request = m_nAccountTabRequest;
    // Taken and cleared before the rebuild, so one request is handled once and a new one written
    // meanwhile is kept for the next tick.
    m_nAccountTabRequest = 0;
    int tab = m_tabs->currentIndex();
    // The high word moves the selection: 0x00020000 on tab 3 leads to tab 2, and 0x00010000 leads
    // to tab 4. Another non-zero value rebuilds the tabs at the same position. RebuildAccountTabs
    // corrects a result outside the list.
    if ((request >> 16) == REQUEST_PREVIOUS_TAB)
        --tab;
    else if ((request >> 16) == REQUEST_NEXT_TAB)
        ++tab;
    // This deletes the page that made the request, which is why the request waits for the timer
    // instead of being carried out in the page's own call.
    RebuildAccountTabs(tab);
    PlaceHostedPage();
}

void CSetupPagePopUp::OnCommand(UINT command)
{
    const int category = SettingsCategoryOfCommand(command);
    // A negative result means the command names no category. Choosing the current category again
    // keeps the page and its edits.
    if (category < 0 || category == m_nCategory)
        return;
    m_nCategory = category;
    // Needed before ShowCategory, which does not remove the old page when the new category has
    // none to build.
    DestroyHostedPage(true);
    ShowCategory();
}

// Leaves the frame empty when there is no plug-in source, the index is outside 0 to GetCount() -
// 1, or the plug-in supplies no window.
void CSetupPagePopUp::ShowPluginConfiguration(int index)
{
    DestroyHostedPage(true);
    IPluginConfigurationSource* plugins = GetPluginConfigurationSource();
    if (plugins == nullptr || index < 0 || index >= plugins->GetCount())
        return;
    const PluginConfigurationDialog dialog = plugins->GetConfigurationDialog(index, m_frame);
    if (dialog.window == nullptr)
        return;
    auto* wrapper = new CSetupPluginWrapper;
    wrapper->setParent(m_frame);
    wrapper->setWindowFlags(Qt::Widget);
    wrapper->Attach(dialog);
    m_pHostedPage = wrapper;
    // Set after DestroyHostedPage, which resets it; it makes the next removal skip the question
    // about saving.
    m_bPluginPage = true;
    PlaceHostedPage();
}

void CSetupPagePopUp::OnOK()
{
    // Enter: the page applies when it can, and the window stays.
    if (m_pHostedPage != nullptr && m_pHostedPage->ApplyOnOk())
        return;
    EndDialog(IDOK);
}

// Catches Enter when the focus is outside the page, for example on the tab strip; inside a page,
// CSetupModalPage::keyPressEvent calls accept() on this window itself. Esc and modified keys go to
// the base class.
void CSetupPagePopUp::keyPressEvent(QKeyEvent* event)
{
    // Enter is the window's IDOK even without a default button.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    CResizableDialog::keyPressEvent(event);
}
