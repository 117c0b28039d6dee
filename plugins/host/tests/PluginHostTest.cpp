// The plug-in host in the real main window, offscreen, with plug-in libraries built for the
// tests: which plug-ins load and in what order their tabs come, their captions, every call a
// plug-in gets through the window's life, unloading and loading again while the program
// runs, and the guard against a plug-in that ended the program while it loaded.
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/CPluginPP.h"
#include "plugins/host/PluginCrashGuard.h"
#include "plugins/host/PluginsToLoad.h"
#include "plugins/host/tests/PluginTestSupport.h"
#include "settings/CSetupPagePopUp.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "shell/MainSheetPages.h"
#include "shell/PluginConfigurations.h"
#include "settings/SettingsWindow.h"
#include "shell/extras/CAboutAppFreePP.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <memory>

namespace {
// Removes the mnemonic marks of a menu text: "&Alpha" becomes "Alpha". The removal works on a copy
// because it changes the string in place.
QString Plain(const QString& text)
{
    return QString(text).remove(u'&');
}

// The program's main window with its pages, as the program builds it at start.
class Program {
public:
    // The pages come from the shared collection, so a test loads its plug-ins before it makes a
    // Program. When the constructor ends, the plug-ins have been started and told of the main
    // window; CallsThroughTheWindowsLife checks this order.
    explicit Program(bool withAbout = true)
    {
        sheet.SetTrayAvailable(true);
        AddMainSheetPages(sheet, ThePluginCollection(),
                          withAbout ? new CAboutAppFreePP(QFont(), QFont()) : nullptr);
        sheet.OnInitDialog();
    }

    QStringList Tabs() const
    {
        QStringList tabs;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs << sheet.GetTabControl()->tabText(i);
        return tabs;
    }
    // Gives -1 when no tab has exactly this caption, version included, so the tests check the
    // index before they use it.
    int TabOf(const QString& caption) const { return int(Tabs().indexOf(caption)); }

    CPropertyAPPLICATION sheet{CQuillonApp::WindowTitle()};
};

// The plug-in collection and the registry outlive a single test. The fixture therefore sets the
// start state before each test and empties the collection after it.
class PluginHost : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        PluginTest::PrepareProgram(presenter);
        // Both caption settings go back to 0 because the registry keeps what an earlier test
        // wrote: TabOrderAndCaptions ends with small names switched on.
        WriteRegInt(u"Setup_plugins_show_small_names", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegInt(u"Setup_plugins_dont_show_ver", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    void TearDown() override
    {
        // Needed for tests that end with a plug-in still loaded, such as
        // GuardAsksAboutAPluginThatEndedTheProgram, which never builds a window.
        ThePluginCollection().UnloadAll();
        // The presenter is a member of the fixture and dies with it, so the service must let go of
        // it here.
        DialogService::SetPresenter(nullptr);
        DialogService::SetClosing(false);
    }

    // Returns the number of enabled plug-in files, not of pages: a file that fails to load or is
    // skipped still counts, and the calendar from the program folder does not. Tests that need the
    // number of pages ask GetCount().
    int LoadPlugins(bool withCalendar)
    {
        ThePluginCollection().SetProgramFolder(PluginTest::ProgramFolder(withCalendar));
        return ThePluginCollection().LoadPlugins(QString::fromUtf16(GetPluginsFolder(FALSE)), QStringLiteral("*.dll"));
    }

    ScriptedDialogPresenter presenter;
};
} // namespace

TEST_F(PluginHost, TabOrderAndCaptions)
{
    for (const char* library : {ALPHA_PLUGIN, BETA_PLUGIN, GAMMA_PLUGIN, NAMED_PLUGIN, EMPTY_PLUGIN})
        PluginTest::Install(library);
    // Has the right extension and gets a value below, but dlopen cannot open it. It shows that
    // such a file is counted and yields no tab.
    const QString notElf = QString::fromUtf16(GetPluginsFolder(FALSE)) + QStringLiteral("/Text.dll");
    QFile text(notElf);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a library\n");
    text.close();
    // Gamma lies in the folder without a value: it stays out.
    for (const char* name : {"Alpha.dll", "Beta.dll", "Named.dll", "Empty.dll", "Text.dll"})
        PluginTest::Enable(QString::fromLatin1(name));

    struct Case {
        bool calendar;
        bool smallNames;
        bool noVersion;
        QStringList tabs;
    };
    const QString mail = QStringLiteral("E-mail checker");
    const QString about = QStringLiteral("About");
    const Case cases[] = {
        {true, false, false,
         {QStringLiteral("Calendar"), mail, about, QStringLiteral("Alpha plug-in v1.5"), QStringLiteral("Beta plug-in v1.5"),
          QStringLiteral("???"), QStringLiteral("Named")}},
        // Without the calendar the first plug-in takes its place.
        {false, false, false,
         {QStringLiteral("Alpha plug-in v1.5"), mail, about, QStringLiteral("Beta plug-in v1.5"), QStringLiteral("???"),
          QStringLiteral("Named")}},
        {true, false, true,
         {QStringLiteral("Calendar"), mail, about, QStringLiteral("Alpha plug-in"), QStringLiteral("Beta plug-in"),
          QStringLiteral("???"), QStringLiteral("Named")}},
        {true, true, false,
         {QStringLiteral("Calendar"), mail, about, QStringLiteral("Alpha v1.5"), QStringLiteral("Beta v1.5"),
          QStringLiteral("???"), QStringLiteral("Named")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs.join(QLatin1Char('|')).toStdString());
        // Written before the window is built, because the captions are read while the tabs are
        // made.
        WriteRegInt(u"Setup_plugins_show_small_names", c.smallNames, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegInt(u"Setup_plugins_dont_show_ver", c.noVersion, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        PluginTest::ClearCalls();
        // The five enabled files are counted, the one that is no library too; the calendar is not.
        EXPECT_EQ(LoadPlugins(c.calendar), 5);
        // Alpha, Beta, Empty and Named give four pages, and the calendar makes the fifth.
        EXPECT_EQ(ThePluginCollection().GetCount(), c.calendar ? 5 : 4);
        {
            Program program;
            EXPECT_EQ(program.Tabs(), c.tabs);
            // One plug-in page stands in front in every case, be it the calendar or Alpha, so
            // e-mail is at 1 and About at 2 throughout.
            EXPECT_EQ(program.sheet.EmailPageIndex(), 1);
            EXPECT_EQ(program.sheet.AboutPageIndex(), 2);
            // Tab 3 is Alpha with the calendar and Beta without it. GetPluginIcon falls back to
            // the program's icon, so an icon is expected either way.
            EXPECT_FALSE(program.sheet.GetTabControl()->tabIcon(3).isNull());
            EXPECT_TRUE(PluginTest::Calls(QStringLiteral("Gamma")).isEmpty());
            program.sheet.Shutdown();
        }
        // The end of the window has unloaded the plug-ins, so the next case starts from an empty
        // collection without a call to UnloadAll.
        EXPECT_EQ(ThePluginCollection().GetCount(), 0);
    }
}

// Compares a plug-in that puts its window on the page with one that exports nothing the page can
// show. The host's part is the same for both up to CreatePP.
TEST_F(PluginHost, PageShowsThePluginOrTheFailureTexts)
{
    PluginTest::Install(ALPHA_PLUGIN);
    PluginTest::Install(EMPTY_PLUGIN);
    PluginTest::Enable(QStringLiteral("Alpha.dll"));
    PluginTest::Enable(QStringLiteral("Empty.dll"));
    LoadPlugins(false);
    Program program;
    // The window has to be shown first: isVisible() is true only when all the parents of a widget
    // are visible too.
    program.sheet.ShowMainWindow();
    for (const char* tab : {"Alpha plug-in v1.5", "???"}) {
        SCOPED_TRACE(tab);
        const int index = program.TabOf(QString::fromLatin1(tab));
        ASSERT_GE(index, 0);
        // Activation comes before the searches below, since the page makes its texts and calls
        // CreatePP only on its first activation.
        ASSERT_TRUE(program.sheet.SetActivePage(index));
        QWidget* page = program.sheet.GetPage(index);
        auto* window = page->findChild<QLabel*>(QStringLiteral("Alpha-window"));
        const bool covered = window != nullptr;
        EXPECT_EQ(covered, QLatin1String(tab) != QLatin1String("???"));
        // The object names of the two labels, equal to ID_FAILURE_TEXT and ID_FAILURE_ADVICE.
        for (const char* id : {"1029", "1030"}) {
            auto* failure = page->findChild<QLabel*>(QLatin1String(id));
            ASSERT_NE(failure, nullptr);
            // CPluginPP shows both texts and never hides them again, so hidden texts are the work
            // of the plug-in.
            EXPECT_EQ(failure->isVisible(), !covered) << id;
        }
        if (covered) {
            EXPECT_EQ(window->size(), page->size()) << "the plug-in's window fills the page";
        }
    }
    program.sheet.Shutdown();
}

// Follows one plug-in from loading to exit in two stretches: the calls while the window is built,
// then those caused by the user's actions. The log is cleared between them.
TEST_F(PluginHost, CallsThroughTheWindowsLife)
{
    PluginTest::Install(ALPHA_PLUGIN);
    PluginTest::Enable(QStringLiteral("Alpha.dll"));
    EXPECT_EQ(LoadPlugins(true), 1);
    EXPECT_TRUE(PluginTest::Calls().isEmpty()) << "binding the exports calls none";
    QStringList expected;
    {
        Program program;
        // The menu asks for the settings caption before the window is published.
        expected << QStringLiteral("OnStartYourBackgroundActivityPP") << QStringLiteral("OnGetConfigurationDlg")
                 << QStringLiteral("OnParentDialogCreated sheet") << QStringLiteral("OnGetYourName_LineInTxtFile")
                 << QStringLiteral("OnGetYour_Version") << QStringLiteral("OnGetYourIconPP");
        // The name line and then the version come from GetPluginDisplayName with both settings at
        // 0; with small names on, the short name's export would stand here instead.
        EXPECT_EQ(PluginTest::Calls(QStringLiteral("Alpha")), expected);
        EXPECT_EQ(PluginTest::Calls(QStringLiteral("Calendar")).value(0), QStringLiteral("OnStartYourBackgroundActivityPP"));

        const int alpha = program.TabOf(QStringLiteral("Alpha plug-in v1.5"));
        // The calendar has tab 0, e-mail 1 and About 2, which leaves 3 for Alpha.
        ASSERT_EQ(alpha, 3);
        program.sheet.ShowMainWindow();
        PluginTest::ClearCalls();
        // The first activation gives CreatePP and OnSetActivatePP. Leaving for the e-mail tab
        // gives OnKillActivatePP, and coming back gives OnSetActivatePP alone, as the page is
        // already set up.
        program.sheet.SetActivePage(alpha);
        program.sheet.resize(program.sheet.width() + 40, program.sheet.height() + 30);
        program.sheet.SetActivePage(program.sheet.EmailPageIndex());
        program.sheet.SetActivePage(alpha);
        // OnOK takes the activation from the page and ShowFromTray gives it back, which accounts
        // for the third OnSetActivatePP.
        program.sheet.OnOK();
        program.sheet.ShowFromTray();
        // The same command twice: the first pauses the plug-ins and the second resumes them.
        program.sheet.Tray()->HandleTrayCommand(CTrayArea::ID_PAUSE);
        program.sheet.Tray()->HandleTrayCommand(CTrayArea::ID_PAUSE);
        program.sheet.move(program.sheet.pos() + QPoint(15, 10));
        program.sheet.Shutdown();
    }
    // Read after the block, when the window is gone, so that the exit call is in the log as well.
    QStringList calls = PluginTest::Calls(QStringLiteral("Alpha"));
    // Sizes and moves come as often as the window system reports them; each kind is checked
    // once, the order of the rest exactly.
    EXPECT_GE(calls.count(QStringLiteral("OnSizePP")), 1);
    // OnInitDialog alone accounts for one size call, right after CreatePP; how many follow is left
    // open.
    calls.removeAll(QStringLiteral("OnSizePP"));
    calls.removeAll(QStringLiteral("OnMovePP"));
    // OnParentDialogCreated is absent although OnInitDialog passes through
    // CallParentDialogCreated: the call was made while the window was built, and it happens once
    // per page.
    expected = QStringList{QStringLiteral("CreatePP page"),       QStringLiteral("OnSetActivatePP"),
                           QStringLiteral("OnKillActivatePP"),    QStringLiteral("OnSetActivatePP"),
                           QStringLiteral("OnKillActivatePP"),    QStringLiteral("OnSetActivatePP"),
                           QStringLiteral("OnPauseAllBackgroundActivityPP"),
                           QStringLiteral("OnResumeAllBackgroundActivityPP"),
                           QStringLiteral("OnKillActivatePP"),    QStringLiteral("OnExitPP")};
    EXPECT_EQ(calls, expected);
}

// The libraries lie in the folder, but only a registry value enables them. The calendar needs no
// value.
TEST_F(PluginHost, WithoutValuesOnlyTheCalendarLoads)
{
    PluginTest::Install(ALPHA_PLUGIN);
    PluginTest::Install(BETA_PLUGIN);
    EXPECT_EQ(LoadPlugins(true), 0);
    ASSERT_EQ(ThePluginCollection().GetCount(), 1);
    EXPECT_EQ(ThePluginCollection().GetPage(0)->GetTabCaption(), QStringLiteral("Calendar"));
    // Takes the calendar's page away, so the second load shows what the collection holds without
    // it.
    ThePluginCollection().UnloadAll();
    EXPECT_EQ(LoadPlugins(false), 0);
    EXPECT_EQ(ThePluginCollection().GetCount(), 0);

    // No plug-in page at all: the tray's About command finds the page where it is now.
    Program program;
    ASSERT_EQ(program.Tabs(), QStringList({QStringLiteral("E-mail checker"), QStringLiteral("About")}));
    program.sheet.Tray()->HandleTrayCommand(CTrayArea::ID_ABOUT);
    // About is at 1 here and at 2 when a plug-in page stands in front, so a fixed index would open
    // the wrong page.
    EXPECT_EQ(program.sheet.GetActiveIndex(), 1);
    program.sheet.Shutdown();
}

// Two numberings are at work: the place in the collection and the tab index, which also counts
// e-mail and About. Unloading has to keep both in step.
TEST_F(PluginHost, UnloadingRenumbersAndLoadingAgainWorks)
{
    const QString alpha = PluginTest::Install(ALPHA_PLUGIN);
    const QString beta = PluginTest::Install(BETA_PLUGIN);
    const QString gamma = PluginTest::Install(GAMMA_PLUGIN);
    for (const char* name : {"Alpha.dll", "Beta.dll", "Gamma.dll"})
        PluginTest::Enable(QString::fromLatin1(name));
    ASSERT_EQ(LoadPlugins(false), 3);
    Program program;
    CPluginCollection& plugins = ThePluginCollection();
    ASSERT_EQ(program.Tabs(), QStringList({QStringLiteral("Alpha plug-in v1.5"), QStringLiteral("E-mail checker"),
                                           QStringLiteral("About"), QStringLiteral("Beta plug-in v1.5"),
                                           QStringLiteral("Gamma plug-in v1.5")}));
    PluginTest::ClearCalls();

    // Paths compare without regard to case; the third page takes the second's place.
    EXPECT_TRUE(plugins.UnloadPlugin(beta.toUpper()));
    // The path is no longer in the collection, so a second unload finds nothing.
    EXPECT_FALSE(plugins.UnloadPlugin(beta));
    // Without a name, Calls() lists all plug-ins and puts the plug-in's name before each call.
    // Alpha and Gamma must notice nothing of the unloading.
    EXPECT_EQ(PluginTest::Calls(), QStringList({QStringLiteral("Beta OnExitPP")}));
    ASSERT_EQ(plugins.GetCount(), 2);
    EXPECT_EQ(plugins.GetPage(1)->GetDllPath(), gamma);
    // Gamma's tab moves from 4 to 3 when Beta's goes, while Alpha, in front of the gap, keeps 0.
    EXPECT_EQ(plugins.GetPage(1)->PageIndex(), 3);
    EXPECT_EQ(plugins.GetPage(0)->PageIndex(), 0);
    EXPECT_EQ(program.sheet.GetTabControl()->tabText(3), QStringLiteral("Gamma plug-in v1.5"));
    EXPECT_TRUE(plugins.SetActivePage(3));
    // Four tabs are left, 0 to 3, so 4 is out of range.
    EXPECT_FALSE(plugins.SetActivePage(4));

    // The same library again in the same run, twice: a fresh start each time.
    for (int round = 0; round < 2; ++round) {
        // The second round would reveal anything that unloading in the first had left behind.
        SCOPED_TRACE(round);
        PluginTest::ClearCalls();
        ASSERT_TRUE(plugins.LoadPlugin(beta, TRUE));
        // A plug-in loaded while the program runs goes to the end: tab 4, third in the collection,
        // and not back to its old place before Gamma.
        EXPECT_EQ(program.Tabs().value(4), QStringLiteral("Beta plug-in v1.5"));
        EXPECT_EQ(plugins.GetPage(2)->PageIndex(), 4);
        ASSERT_TRUE(program.sheet.SetActivePage(4));
        EXPECT_NE(program.sheet.GetPage(4)->findChild<QLabel*>(QStringLiteral("Beta-window")), nullptr);
        // Only the first two calls are compared: the start comes before the caption is asked for.
        // Later ones, such as those of the activation, are left open.
        EXPECT_EQ(PluginTest::Calls(QStringLiteral("Beta")).mid(0, 2),
                  QStringList({QStringLiteral("OnStartYourBackgroundActivityPP"), QStringLiteral("OnGetYourName_LineInTxtFile")}));
        EXPECT_TRUE(plugins.UnloadPlugin(beta));
        EXPECT_EQ(program.sheet.GetPageCount(), 4);
    }
    EXPECT_FALSE(plugins.LoadPlugin(QString::fromUtf16(GetPluginsFolder(FALSE)) + QStringLiteral("/Missing.dll"), TRUE));
    (void)alpha;
    program.sheet.Shutdown();
}

// Tests the guard's functions first by themselves, then through LoadPlugins, and last the
// clearing.
TEST_F(PluginHost, GuardAsksAboutAPluginThatEndedTheProgram)
{
    const QString alpha = PluginTest::Install(ALPHA_PLUGIN);
    PluginTest::Enable(QStringLiteral("Alpha.dll"));
    const QString caption = QStringLiteral("Calvoro - bug in plugin found last time!");

    // Another path is not asked about; the one named is, whatever its case.
    SetLastFailedPlugin(alpha.toUpper());
    // The longer path begins with the noted one, which shows that whole paths are compared.
    EXPECT_TRUE(AskSkipFailedPlugin(alpha + QStringLiteral("x")));
    EXPECT_TRUE(presenter.Shown().isEmpty());
    // The answer is laid ready before the call that brings up the box.
    presenter.AnswerNextBox(IDYES);
    EXPECT_FALSE(AskSkipFailedPlugin(alpha));
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].startsWith(QStringLiteral("box|") + caption + QStringLiteral("|Calvoro encoured an fatal error")));
    // The box names the path handed to it, not the upper-case one from the registry; the check
    // accepts either.
    EXPECT_TRUE(presenter.Shown()[0].contains(alpha.toUpper()) || presenter.Shown()[0].contains(alpha));

    // Yes at start skips it and the guard stays; No loads it and the guard goes.
    presenter.AnswerNextBox(IDYES);
    // The skipped file still counts as enabled, but it gets no page.
    EXPECT_EQ(LoadPlugins(false), 1);
    EXPECT_EQ(ThePluginCollection().GetCount(), 0);
    // Having skipped it once, the program would ask again at the next start.
    EXPECT_TRUE(IsLastFailedPlugin(alpha));
    presenter.AnswerNextBox(IDNO);
    EXPECT_EQ(LoadPlugins(false), 1);
    EXPECT_EQ(ThePluginCollection().GetCount(), 1);
    // The load came to its end this time, so the note was removed.
    EXPECT_FALSE(IsLastFailedPlugin(alpha));
    // No box appeared for which the test had not laid out an answer.
    EXPECT_EQ(presenter.Unscripted(), 0);

    // Clearing another path keeps the guard.
    SetLastFailedPlugin(alpha);
    ClearLastFailedPlugin(alpha + QStringLiteral("x"));
    EXPECT_TRUE(IsLastFailedPlugin(alpha));
    ClearLastFailedPlugin(alpha.toUpper());
    EXPECT_FALSE(IsLastFailedPlugin(alpha));
}

// Checks the plug-in entries of the configuration menu and that choosing one opens the settings
// window at that plug-in's page.
TEST_F(PluginHost, ConfigurationMenuOpensAPluginsSettings)
{
    PluginTest::Install(ALPHA_PLUGIN);
    PluginTest::Install(BETA_PLUGIN);
    PluginTest::Enable(QStringLiteral("Alpha.dll"));
    PluginTest::Enable(QStringLiteral("Beta.dll"));
    LoadPlugins(true);
    PluginConfigurations configurations;
    // Set before the window is built, since the menu asks the plug-ins for their captions at that
    // time.
    SetPluginConfigurationSource(&configurations);
    Program program;
    QMenu* configuration = program.sheet.findChild<QMenuBar*>()->actions()[1]->menu();
    QStringList entries;
    QList<int> commands;
    for (QAction* action : configuration->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : Plain(action->text()));
        // A separator carries no number of its own, so the comparison below starts behind it, at
        // entry 6.
        commands << action->data().toInt();
    }
    // The calendar, first, has its own entry among the settings.
    EXPECT_EQ(entries.mid(5), QStringList({QStringLiteral("-"), QStringLiteral("Alpha settings"), QStringLiteral("Beta settings")}));
    // The numbers rise by one per plug-in entry: 33048 for Alpha, 33049 for Beta.
    EXPECT_EQ(commands.mid(6), QList<int>({33048, 33049}));

    QString shown;
    // The first function stays inside trigger() while the window is open, so the second one does
    // the looking and closes it.
    DialogTest::WhileModal(
        [&] {
            // Entry 5 is the separator and 6 is Alpha, which makes 7 Beta.
            configuration->actions()[7]->trigger();
            return 0;
        },
        [&](QWidget* dialog) {
            auto* window = qobject_cast<CSetupPagePopUp*>(dialog);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->Category(), SETTINGS_EVENT_REMINDERS);
            // The widget's name tells whose settings are shown; the window and its category would
            // not tell Beta from Alpha.
            if (window->findChild<QWidget*>(QStringLiteral("Beta-settings")) != nullptr)
                shown = QStringLiteral("Beta");
            // Ends the modal window; without it trigger() would not return.
            window->reject();
        });
    // Stays empty if the window never came or showed other settings, so this check also covers a
    // dialog that did not open.
    EXPECT_EQ(shown, QStringLiteral("Beta"));
    // The source is a local object, so the pointer to it is withdrawn before the test ends.
    SetPluginConfigurationSource(nullptr);
    program.sheet.Shutdown();
}
