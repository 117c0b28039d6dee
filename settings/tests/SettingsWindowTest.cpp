// The settings window clicked through as a user would: links of the task pane, tabs,
// Enter and Esc, the account tabs and their requests, and what closing tells the rest of
// the program.
#include "settings/CSetupPagePopUp.h"

#include "foundation/RegistryAccess.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mailui/CEmailPP.h"
#include "platform/DialogService.h"
#include "settings/CDirectUIItem.h"
#include "settings/CSetupDodajKonto.h"
#include "settings/CSetupEmailKonto.h"
#include "settings/CSetupProxy.h"
#include "settings/mail/CSetupEmailReading.h"
#include "settings/CWndDirectUI.h"
#include "settings/SettingsWindow.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "platform/WindowHandle.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <optional>

namespace {

// Labels in tab order; a category without tabs gives an empty list.
QStringList TabTexts(const CSetupPagePopUp& window)
{
    QStringList texts;
    for (int i = 0; i < window.TabControl()->count(); ++i)
        texts << window.TabControl()->tabText(i);
    return texts;
}

// Each test starts with Home, Work and Club as accounts 0 to 2 and with a presenter that answers
// message boxes from a script. A box that the test did not script fails it in TearDown, with the
// texts shown as the message.
class SettingsWindow : public testing::Test {
protected:
    void SetUp() override
    {
        SettingsTest::Prepare();
        DialogService::SetPresenter(&presenter);
        SettingsTest::SaveAccounts({QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Club")});
        // The mark is shared by the whole program, so one left by an earlier test would otherwise
        // reach this one.
        ClearAccountListReloaded();
    }
    void TearDown() override
    {
        // The presenter is a member of the fixture, so the service must let go of it before the
        // fixture is destroyed.
        DialogService::SetPresenter(nullptr);
        EXPECT_EQ(presenter.Unscripted(), 0) << presenter.Shown().join(u'\n').toStdString();
    }

    ScriptedDialogPresenter presenter;
};

// Checks the pane's groups first, then follows the links one after another in a single window, so
// each step also tests the change from the category before it.
TEST_F(SettingsWindow, TaskPaneListsTheCategoriesAndEachLinkOpensItsCategory)
{
    CSetupPagePopUp window(0);
    window.show();
    CWndDirectUI* pane = window.TaskPane();
    QStringList groups;
    for (int i = 0; i < pane->GetGroupCount(); ++i)
        groups << QStringLiteral("%1 (%2)").arg(pane->GetGroup(i)->GetCaption()).arg(pane->GetGroup(i)->Items().size());
    EXPECT_EQ(groups, QStringList({QStringLiteral("Common settings (4)"), QStringLiteral("E-mail checker settings (5)"),
                                   QStringLiteral("Calendar (1)"), QStringLiteral("Plugins (1)")}));
    EXPECT_EQ(SettingsTest::FindLink(pane, 33006)->GetText(), QStringLiteral("Manage e-mail accounts"));
    EXPECT_EQ(SettingsTest::FindLink(pane, 33019)->ImageIndex(), 12);
    EXPECT_EQ(SettingsTest::FindLink(pane, 33012)->ImageIndex(), 0);
    EXPECT_EQ(SettingsTest::FindLink(pane, 33006)->ImageIndex(), 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Configuration"));

    struct Case {
        int command;
        int category;
        int tabs;
    };
    // The eleven rows match the 4 + 5 + 1 + 1 links counted above. Categories 2, 8 and 13 have no
    // row. Category 0 comes last because the window opens on it, and its link should have
    // something to switch.
    const Case cases[] = {{32998, 1, 3}, {33001, 3, 3}, {33003, 4, 2},  {33019, 5, 0},  {33006, 6, 4},  {33008, 7, 2},
                          {33007, 9, 4}, {33010, 10, 0}, {33011, 11, 2}, {33012, 12, 0}, {32996, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SettingsTest::ClickLink(pane, c.command);
        EXPECT_EQ(window.Category(), c.category);
        EXPECT_EQ(window.TabControl()->count(), c.tabs);
        // A category without tabs hides the whole tab control instead of showing an empty bar.
        EXPECT_EQ(window.TabControl()->isVisible(), c.tabs > 0);
    }

    // The link of the category shown recreates nothing.
    window.TabControl()->setCurrentIndex(3);
    // Kept to compare addresses: the same pointer after the next click means that the page was not
    // built again.
    CSetupModalPage* proxy = window.HostedPage();
    ASSERT_NE(qobject_cast<CSetupProxy*>(proxy), nullptr);
    SettingsTest::ClickLink(pane, 32996);
    EXPECT_EQ(window.HostedPage(), proxy);
    EXPECT_EQ(window.TabControl()->currentIndex(), 3);
    // Another one replaces the page.
    SettingsTest::ClickLink(pane, 33008);
    EXPECT_NE(qobject_cast<CSetupEmailReading*>(window.HostedPage()), nullptr);
    // The old page may be destroyed by now, so proxy is not dereferenced; the search among the
    // window's children shows that no proxy page is left.
    EXPECT_TRUE(proxy == nullptr || window.findChildren<CSetupProxy*>().isEmpty());
}

// Builds a new window for each category, so the starting tab comes from the constructor alone and
// not from a tab chosen earlier.
TEST_F(SettingsWindow, EveryCategoryOpensOnItsTab)
{
    struct Case {
        int category;
        int tabs;
        int selected;
        const char* selectedText;
    };
    // Categories 2 and 13 open on their third tab, the others with tabs on their first. Where
    // there are no tabs, Qt reports the current index as -1, and tabText of that index is empty.
    const Case cases[] = {{0, 4, 0, "General settings"},
                          {1, 3, 0, "Appearance of application"},
                          {2, 3, 2, "Customize tray menu"},
                          {3, 3, 0, "Default mobile device"},
                          {4, 2, 0, "Basic settings"},
                          {5, 0, -1, ""},
                          {6, 4, 0, "Add new e-mail account"},
                          {7, 2, 0, "Reading and sending mail"},
                          {8, 0, -1, ""},
                          {9, 4, 0, "Basic settings"},
                          {10, 0, -1, ""},
                          {11, 2, 0, "Basic settings"},
                          {12, 0, -1, ""},
                          {13, 4, 2, "Security and privacy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        CSetupPagePopUp window(c.category);
        window.show();
        EXPECT_EQ(window.TabControl()->count(), c.tabs);
        EXPECT_EQ(window.TabControl()->isVisible(), c.tabs > 0);
        EXPECT_EQ(window.TabControl()->currentIndex(), c.selected);
        EXPECT_EQ(window.TabControl()->tabText(c.selected), QString::fromUtf8(c.selectedText));
        DialogTest::SaveScreenshot(&window, QStringLiteral("settings_category_%1").arg(c.category));
    }
    CSetupPagePopUp filters(9);
    filters.show();
    // The quotation marks are part of the label.
    EXPECT_EQ(filters.TabControl()->tabText(2), QStringLiteral("\"White list\""));
}

TEST_F(SettingsWindow, SecurityCategoryOpensOnItsTabAndSharesTheGeneralPages)
{
    CSetupPagePopUp window(13);
    window.show();
    EXPECT_EQ(TabTexts(window), QStringList({QStringLiteral("General settings"), QStringLiteral("Upgrade and backup"),
                                             QStringLiteral("Security and privacy"), QStringLiteral("Proxy server")}));
    EXPECT_EQ(window.TabControl()->currentIndex(), 2);
    window.TabControl()->setCurrentIndex(3);
    EXPECT_NE(qobject_cast<CSetupProxy*>(window.HostedPage()), nullptr);
    EXPECT_TRUE(window.HostedPage()->isVisible());
    DialogTest::SaveScreenshot(&window, QStringLiteral("settings_proxy_page"));
    window.TabControl()->setCurrentIndex(0);
    // Moving to another tab does not change the category, although category 0 shows the same
    // general pages.
    EXPECT_EQ(window.Category(), 13);
    // findChild returns the first page it meets, so a page left over from an earlier tab could
    // turn up here in place of the hosted one.
    EXPECT_EQ(window.HostedPage(), window.findChild<CSetupModalPage*>());
}

// Valid categories run from 0 to 13; the values tried are the neighbours on both sides and one far
// beyond.
TEST_F(SettingsWindow, CategoriesOutsideTheRangeShowNothing)
{
    for (int category : {-1, 14, 1000}) {
        SCOPED_TRACE(category);
        CSetupPagePopUp window(category);
        window.show();
        EXPECT_EQ(window.TabControl()->count(), 0);
        EXPECT_EQ(window.HostedPage(), nullptr);
        EXPECT_FALSE(window.PausedMailChecks());
        // A modal window would wait here for someone to close it, so the -1 has to come back
        // without one being run.
        EXPECT_EQ(OpenSettingsWindow(category), -1);
    }
}

// The extra VARIANT carries a tab number: 3 opens tab 3, which edits account 2, Club. A number
// with no matching account, or a VARIANT of another type, falls back to tab 0.
TEST_F(SettingsWindow, AccountCategoryOpensOnTheTabItIsGiven)
{
    struct Case {
        const char* name;
        // Left empty, it makes the window get a null pointer, which differs from a VARIANT with an
        // unusable value.
        std::optional<VARIANT> extra;
        int tab;
    };
    VARIANT third{};
    third.vt = VT_I4;
    third.lVal = 3;
    VARIANT missing = third;
    // Three accounts give tabs 0 to 3, so 4 is the first number past the end.
    missing.lVal = 4;
    VARIANT negative = third;
    negative.lVal = -2;
    VARIANT text{};
    text.vt = VT_BSTR;
    const Case cases[] = {{"no extra", std::nullopt, 0},
                          {"third account", third, 3},
                          {"an account that is not there", missing, 0},
                          {"negative", negative, 0},
                          {"not a VT_I4", text, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pointer leads into the table, which outlives the window.
        CSetupPagePopUp window(6, nullptr, c.extra ? &*c.extra : nullptr);
        window.show();
        EXPECT_EQ(TabTexts(window), QStringList({QStringLiteral("Add new e-mail account"), QStringLiteral("Home"),
                                                 QStringLiteral("Work"), QStringLiteral("Club")}));
        EXPECT_EQ(window.TabControl()->currentIndex(), c.tab);
        // Tab 0 adds an account; tab n edits account n - 1.
        if (c.tab == 0) {
            EXPECT_NE(qobject_cast<CSetupDodajKonto*>(window.HostedPage()), nullptr);
        } else {
            auto* page = qobject_cast<CSetupEmailKonto*>(window.HostedPage());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->AccountIndex(), c.tab - 1);
        }
    }
}

// A page asks for a rebuild by writing into the window's request value, and the window acts on it
// at its next timer tick. The test writes the value itself and calls the tick directly, so it
// needs no waiting.
TEST_F(SettingsWindow, AccountTabRequestsRebuildTheTabsWithinOneTick)
{
    CSetupPagePopUp window(6);
    window.show();
    EXPECT_TRUE(window.IsTimerActive());
    struct Case {
        DWORD request;
        int from;
        int to;
    };
    // The low word 1 asks for the rebuild and the high word chooses the tab afterwards: 0 stays, 1
    // goes to the next and 2 to the previous. With four tabs, next from 3 wraps to 0, while
    // previous from 0 stays at 0. An unknown high word such as 5 stays too.
    const Case cases[] = {{1, 2, 2},       {0x10001, 2, 3}, {0x20001, 2, 1},
                          {0x10001, 3, 0}, {0x20001, 0, 0}, {0x50001, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.request << " from " << c.from);
        SettingsTest::SaveAccounts({QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Club")});
        window.TabControl()->setCurrentIndex(c.from);
        // The page renamed an account before asking: the rebuilt tabs show the new name.
        SettingsTest::SaveAccounts({QStringLiteral("Home"), QStringLiteral("Office"), QStringLiteral("Club")});
        *window.AccountTabRequest() = c.request;
        window.OnTimer(CSetupPagePopUp::TIMER_PAGE);
        // The tick sets the request back to 0, so that the following tick does not rebuild the
        // tabs again.
        EXPECT_EQ(*window.AccountTabRequest(), 0u);
        EXPECT_EQ(window.TabControl()->tabText(2), QStringLiteral("Office"));
        EXPECT_EQ(window.TabControl()->currentIndex(), c.to);
    }
    // A deleted account: the tab index that no longer exists falls back to the first tab.
    window.TabControl()->setCurrentIndex(3);
    SettingsTest::SaveAccounts({QStringLiteral("Home")});
    *window.AccountTabRequest() = 1;
    window.OnTimer(CSetupPagePopUp::TIMER_PAGE);
    // One account leaves two tabs, the add tab and Home, so the index 3 chosen before has nothing
    // to return to.
    EXPECT_EQ(window.TabControl()->count(), 2);
    EXPECT_EQ(window.TabControl()->currentIndex(), 0);
}

// The same key has two meanings: with an Apply button at hand it saves and keeps the window open,
// without a page it ends the window with IDOK.
TEST_F(SettingsWindow, EnterAppliesOnAPageWithApplyAndClosesElsewhere)
{
    // Emptied first, so that the typed text is the whole value expected below.
    ASSERT_TRUE(WriteRegString(u"PROXY_SERVER", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    CSetupPagePopUp window(0);
    window.show();
    window.TabControl()->setCurrentIndex(3);
    auto* server = window.HostedPage()->findChild<QLineEdit*>(QStringLiteral("1009"));
    // Ticking the box enables the server field, which would take no keys while disabled.
    window.HostedPage()->findChild<QCheckBox*>(QStringLiteral("8025"))->click();
    QTest::keyClicks(server, QStringLiteral("proxy.example"));
    // The page has to notice the typing before Enter comes, because Enter applies nothing on a
    // page it regards as unchanged.
    SettingsTest::RunPosted();
    QTest::keyClick(server, Qt::Key_Return);
    // Enter only posts the apply command; the value reaches the registry when the posted events
    // run.
    SettingsTest::RunPosted();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(GetRegString(u"PROXY_SERVER", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QStringLiteral("proxy.example"));
    EXPECT_FALSE(window.HostedPage()->IsModified());
    EXPECT_FALSE(window.HostedPage()->findChild<QPushButton*>(QStringLiteral("1046"))->isEnabled());

    // A page area without a page (the security page comes from the shell): Enter closes the
    // window.
    window.TabControl()->setCurrentIndex(2);
    // With no hosted page there is no control to type into, so the key goes to the window itself.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), IDOK);
}

TEST_F(SettingsWindow, EscDropsUnappliedChangesWithoutAsking)
{
    ASSERT_TRUE(WriteRegString(u"PROXY_SERVER", QStringLiteral("kept.example"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // OpenSettingsWindow returns only when the window closes, so the second lambda does the user's
    // part while the first one is still waiting.
    const int result = DialogTest::WhileModal([] { return OpenSettingsWindow(13); },
                                              [](QWidget* dialog) {
                                                  auto* window = qobject_cast<CSetupPagePopUp*>(dialog);
                                                  ASSERT_NE(window, nullptr);
                                                  // Category 13 opens on the security tab; the proxy
                                                  // page is tab 3.
                                                  window->TabControl()->setCurrentIndex(3);
                                                  auto* server = window->HostedPage()->findChild<QLineEdit*>(
                                                      QStringLiteral("1009"));
                                                  // Enabled directly instead of through the check box,
                                                  // so the text is the only thing changed.
                                                  server->setEnabled(true);
                                                  QTest::keyClicks(server, QStringLiteral("-changed"));
                                                  QTest::keyClick(server, Qt::Key_Escape);
                                              });
    EXPECT_EQ(result, IDCANCEL);
    // Leaving a changed page through the pane asks a question; Esc must not, so no box may have
    // been shown.
    EXPECT_TRUE(presenter.Shown().isEmpty());
    EXPECT_EQ(GetRegString(u"PROXY_SERVER", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QStringLiteral("kept.example"));
}

TEST_F(SettingsWindow, LeavingAChangedPageThroughTheTaskPaneAsks)
{
    CSetupPagePopUp window(0);
    window.show();
    window.TabControl()->setCurrentIndex(3);
    window.HostedPage()->findChild<QCheckBox*>(QStringLiteral("8025"))->click();
    // Queued before the click, because the box appears while the click is still being handled.
    presenter.AnswerNextBox(IDNO);
    SettingsTest::ClickLink(window.TaskPane(), 32998);
    ASSERT_EQ(presenter.Shown().size(), 1);
    // No drops the change but does not cancel the move to the other category.
    EXPECT_EQ(window.Category(), 1);
}

TEST_F(SettingsWindow, DamagedPlacementIsIgnoredAndWrittenAnew)
{
    // Three fields, one of them not a number, where a placement written by the window has six.
    ASSERT_TRUE(WriteRegString(u"POS_Setup_dlg", QStringLiteral("12,x,-5"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    {
        CSetupPagePopUp window(0);
        window.show();
        // The size used when the stored placement cannot be read.
        EXPECT_EQ(window.size(), QSize(820, 580));
        window.resize(900, 640);
        window.hide();
    }
    // Read after the block ends, when the window has been both hidden and destroyed and its
    // placement is written.
    const QString stored = GetRegString(u"POS_Setup_dlg", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(stored.split(u',').size(), 6) << stored.toStdString();
    CSetupPagePopUp again(0);
    again.show();
    // A second window shows that the new value can be read back, not only that it has the right
    // number of fields.
    EXPECT_EQ(again.size(), QSize(900, 640));
}

// The timer tick tells two cases apart: a page that exists but is hidden ends the window as
// cancelled, while a page already destroyed is passed over and the window stays.
TEST_F(SettingsWindow, APageThatHidesItselfClosesTheWindowAndAPageGoneIsNotTouched)
{
    CSetupPagePopUp window(0);
    window.show();
    window.TabControl()->setCurrentIndex(3);
    window.HostedPage()->hide();
    window.OnTimer(CSetupPagePopUp::TIMER_PAGE);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), IDCANCEL);

    CSetupPagePopUp other(0);
    other.show();
    other.TabControl()->setCurrentIndex(3);
    delete other.HostedPage();
    // The window must notice the deletion by itself; a plain pointer would still hold the old
    // address and the tick below would use it.
    EXPECT_EQ(other.HostedPage(), nullptr);
    other.OnTimer(CSetupPagePopUp::TIMER_PAGE);
    EXPECT_TRUE(other.isVisible());
}

// The pause is a value shared with the mail checker, so a window that failed to give it back would
// keep the checks stopped after closing.
TEST_F(SettingsWindow, OnlyAccountAndAutoResponderCategoriesPauseTheMailCheck)
{
    struct Case {
        int category;
        bool pauses;
    };
    for (const Case& c : {Case{0, false}, Case{6, true}, Case{11, true}, Case{7, false}}) {
        SCOPED_TRACE(c.category);
        {
            // The inner block destroys the window, and only then is the value expected to be back
            // at 0.
            CSetupPagePopUp window(c.category);
            window.show();
            EXPECT_EQ(TheEmailData().bPauseChecks.load() != 0, c.pauses);
        }
        EXPECT_EQ(TheEmailData().bPauseChecks.load(), 0);
    }
    // Shown once, the pause lasts until the window closes.
    {
        CSetupPagePopUp window(6);
        window.show();
        // Category 0 does not pause by itself, so a value that is still not 0 here comes from
        // category 6, shown earlier in the same window.
        SettingsTest::ClickLink(window.TaskPane(), 32996);
        EXPECT_EQ(window.Category(), 0);
        EXPECT_NE(TheEmailData().bPauseChecks.load(), 0);
    }
    EXPECT_EQ(TheEmailData().bPauseChecks.load(), 0);
}

// The e-mail page keeps its old tabs until a closing settings window tells it that the list was
// reloaded. Saving accounts in the store is not enough; the mark set by ReloadAccountList makes
// the difference.
TEST_F(SettingsWindow, ClosingAfterAnAccountReloadTellsTheEmailPage)
{
    SettingsTest::SaveAccounts({QStringLiteral("Home")});
    CEmailPP page(TheEmailData());
    page.resize(700, 500);
    page.show();
    // No surrounding sheet activates the page here, so the test calls the handler itself.
    page.OnSetActive();
    SettingsTest::RunPosted();
    ASSERT_NE(page.Sheet(), nullptr);
    // One tab more than there are accounts: 2 for Home alone, 3 once Work is added.
    ASSERT_EQ(page.Sheet()->GetPageCount(), 2);

    // Closing without a reload leaves the page as it is.
    SettingsTest::SaveAccounts({QStringLiteral("Home"), QStringLiteral("Work")});
    { CSetupPagePopUp(6).show(); }
    // Gives a message posted on closing the chance to arrive, so the unchanged count below means
    // something.
    SettingsTest::RunPosted();
    // Still 2, although the store already holds two accounts.
    EXPECT_EQ(page.Sheet()->GetPageCount(), 2);

    // An account page reloaded the list: the page rebuilds its tabs.
    ReloadAccountList(TRUE);
    {
        CSetupPagePopUp window(6);
        window.show();
    }
    // The page learns of the reload through a posted message, so its tabs change only after this.
    SettingsTest::RunPosted();
    EXPECT_EQ(page.Sheet()->GetPageCount(), 3);
    // Takes back the mark set above, so it does not outlive the test.
    ClearAccountListReloaded();
}

// First records what each caption asks for, then lets one caption open the real settings window to
// see where the request leads.
TEST_F(SettingsWindow, EmailPageCaptionsOpenTheirSettings)
{
    CEmailPP page(TheEmailData());
    std::vector<std::pair<int, int>> asked;
    EmailPageCommands commands;
    commands.openSettings = [&](int category, int account) { asked.emplace_back(category, account); };
    page.SetCommands(commands);
    page.resize(700, 500);
    page.show();
    page.OnSetActive();
    SettingsTest::RunPosted();
    // Sheet page 0 belongs to no account, so page 2 is account 1.
    page.Sheet()->SetActivePage(2);
    SettingsTest::RunPosted();
    ASSERT_EQ(page.SelectedAccount(), 1);
    for (const char* caption : {"1039", "1040", "1041", "1042", "1505", "1506"})
        SettingsTest::Click(page.findChild<QWidget*>(QString::fromUtf8(caption)), QPoint(2, 2));
    // In caption order, two captions each for categories 9, 11 and 6. Only the account category is
    // given the selected account; -1 stands for none.
    const std::vector<std::pair<int, int>> expected = {{9, -1}, {9, -1}, {11, -1}, {11, -1}, {6, 1}, {6, 1}};
    EXPECT_EQ(asked, expected);

    // Through the settings window: the accounts category opens on the shown account's tab.
    int tab = -1;
    commands.openSettings = [&](int category, int account) {
        DialogTest::WhileModal([&] { return OpenSettingsWindow(category, &page, account); },
                               [&](QWidget* dialog) {
                                   tab = qobject_cast<CSetupPagePopUp*>(dialog)->TabControl()->currentIndex();
                                   // Ends the modal loop, without which OpenSettingsWindow and the
                                   // click below would not return.
                                   qobject_cast<QDialog*>(dialog)->reject();
                               });
    };
    page.SetCommands(commands);
    SettingsTest::Click(page.findChild<QWidget*>(QStringLiteral("1506")), QPoint(2, 2));
    // Account 1 opens on tab 2, because tab 0 is the one for adding an account.
    EXPECT_EQ(tab, 2);
}

// A plug-in's configuration dialog as the plug-in category's page: a window of the test
// plays the plug-in's dialog and records what its handle is sent.
class TestPlugins : public IPluginConfigurationSource {
public:
    int count = 1;
    bool withDialog = true;
    // Turns null by itself when the dialog is destroyed, which is how the test sees that the
    // window got rid of it.
    QPointer<QWidget> dialog;
    // Declared before handle, so it exists before the first message can be recorded and is
    // destroyed after the handle.
    std::vector<std::pair<UINT, WPARAM>> received;
    // Only records the message and returns 0. It does not close the dialog, so the widget's
    // destruction has to come from the window.
    WindowHandle handle{[this](UINT message, WPARAM w, LPARAM) {
        received.emplace_back(message, w);
        return LRESULT(0);
    }};

    int GetCount() const override { return count; }
    PluginConfigurationDialog GetConfigurationDialog(int index, QWidget* parent) override
    {
        EXPECT_EQ(index, 0);
        // The empty result stands for a plug-in that is counted but has nothing to configure.
        if (!withDialog)
            return {};
        // Created as a child of the window's widget, so Qt deletes it with that parent at the
        // latest.
        dialog = new QLineEdit(QStringLiteral("plug-in option"), parent);
        return {dialog, handle.Handle()};
    }
};

// Goes through three states of the same category: no source registered, a plug-in without a
// dialog, and a plug-in with one. Only the last gives a hosted page.
TEST_F(SettingsWindow, PluginCategoryShowsThePluginsDialogAndClosesIt)
{
    // No plug-ins: the page area stays empty, the pane works.
    {
        CSetupPagePopUp window(5);
        window.show();
        EXPECT_EQ(window.HostedPage(), nullptr);
        SettingsTest::ClickLink(window.TaskPane(), 32996);
        EXPECT_EQ(window.Category(), 0);
    }
    TestPlugins plugins;
    SetPluginConfigurationSource(&plugins);
    plugins.withDialog = false;
    {
        CSetupPagePopUp window(5);
        window.show();
        EXPECT_EQ(window.HostedPage(), nullptr);
    }
    plugins.withDialog = true;
    {
        CSetupPagePopUp window(5);
        window.show();
        ASSERT_NE(window.HostedPage(), nullptr);
        EXPECT_TRUE(window.IsPluginPage());
        ASSERT_FALSE(plugins.dialog.isNull());
        EXPECT_TRUE(plugins.dialog->isVisible());
        // The dialog must sit inside the settings window and not open as a window of its own.
        EXPECT_TRUE(window.isAncestorOf(plugins.dialog));
        // Enter confirms the plug-in's dialog and keeps the window.
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_TRUE(window.isVisible());
        // Exactly one message: Enter is passed on as the IDOK command and is not also handled as
        // closing.
        ASSERT_EQ(plugins.received.size(), 1u);
        EXPECT_EQ(plugins.received[0], std::make_pair(WM_COMMAND, WPARAM(IDOK)));
        // Another category closes and destroys it.
        SettingsTest::ClickLink(window.TaskPane(), 33001);
        ASSERT_EQ(plugins.received.size(), 2u);
        // The close message goes to the plug-in's handle, so the plug-in hears of the closing as
        // well as losing its widget.
        EXPECT_EQ(plugins.received[1].first, WM_CLOSE);
        EXPECT_TRUE(plugins.dialog.isNull());
        EXPECT_FALSE(window.IsPluginPage());
    }
    // plugins is a local object, so the program must forget its address before the test returns.
    SetPluginConfigurationSource(nullptr);
}

} // namespace
