// "Calendar.dll" as the program uses it: the real program offscreen loads it from its own
// folder and it keeps its settings on exit; the real main window in this process shows it
// as its first tab, with the stored view and its button pressed; a main program older
// than 4.9 (or none named) gets the warning, whose Yes opens the download page in the
// browser; the page stays hidden until the host places it; the settings page is made anew
// for each request and shows in the settings window's category 5; a change of records
// rewrites the layer file and the exit does not.
// The program runs once more under a German locale.
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/controls/GuiDialogPresenter.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/CPluginPP.h"
#include "plugins/host/PluginExports.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/MainSheetPages.h"
#include "shell/PluginConfigurations.h"
#include "settings/CSetupPagePopUp.h"
#include "settings/SettingsWindow.h"
#include "shell/tests/ProgramRun.h"
#include "shell/tests/RecordingPrograms.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/LanguageHostWindow.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTabWidget>

#include <clocale>
#include <dlfcn.h>

namespace {
// The plug-in's own key. The names of its values are a section and an entry joined by two
// underscores, as in "GLOBAL__ActiveView".
constexpr const char16_t* kCalendarKey = u"Software\\VelmoHarnellSoft\\Calvoro\\Plugins\\Calendar_";
constexpr int kStartMs = 60000;

QString CalendarValue(LPCWSTR name)
{
    return GetRegString(name, kCalendarKey, HKEY_CURRENT_USER);
}

// The layer file the calendar makes when it finds none, so its appearance is used below as the
// sign that the plug-in is running.
QString DefaultLayer()
{
    return QString::fromUtf16(GetCalendarFolder()) + QStringLiteral("/default.cal");
}

// A null version leaves the value out altogether, which stands for a main program that does not
// name its version.
void SetHostVersion(const char* version)
{
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    CRegistryKey key;
    // The old value is deleted in either case, or the null case would still find the version set
    // by an earlier call.
    if (key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS))
        key.DeleteValue(u"CURRENT_VERSION");
    if (version != nullptr)
        WriteRegString(u"CURRENT_VERSION", QString::fromLatin1(version), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void SavePicture(QWidget* window, const QString& name)
{
    // Saving an image does not create folders, so the folder has to be there first.
    QDir().mkpath(QStringLiteral(CALVORO_SCREENSHOT_DIR));
    window->grab().save(QStringLiteral(CALVORO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

// A browser and the desktop's opener that write down what they were asked to open.
QString InstallRecordingBrowser()
{
    const QString tools = QString::fromStdString(TestHome::Root()) + QStringLiteral("/tools");
    const QString record = tools + QStringLiteral("/started.txt");
    QDir().mkpath(tools);
    for (const char* name : {"xdg-open", "browser"})
        WriteRecordingProgram(tools + u'/' + QLatin1String(name), record);
    // The tools folder goes to the front of PATH, so that "xdg-open" is found here before the
    // desktop's own.
    qputenv("PATH", (tools + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    // The registered commands for http and https lead to the recording program as well, so an
    // address ends up in the same file whichever way it is opened.
    CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command");
    WriteRegString(u"", QLatin1Char('"') + tools + QStringLiteral("/browser\" \"%1\""), u"http\\shell\\open\\command",
                   HKEY_CLASSES_ROOT);
    CreateRegKey(HKEY_CLASSES_ROOT, u"https\\shell\\open\\command");
    WriteRegString(u"", QLatin1Char('"') + tools + QStringLiteral("/browser\" \"%1\""), u"https\\shell\\open\\command",
                   HKEY_CLASSES_ROOT);
    return record;
}

// Runs the built program as a separate process and compares the registry and the layer file before
// and after its exit: the settings must be written then, the records must not.
TEST(RealProgram, LoadsTheCalendarAndKeepsItsSettingsOnExit)
{
    CreateRegKey(HKEY_CURRENT_USER, kCalendarKey);
    // Stored before the start, so the program has to read this view and write the same one back on
    // exit.
    WriteRegString(u"GLOBAL__ActiveView", QStringLiteral("3"), kCalendarKey, HKEY_CURRENT_USER);
    {
        ProgramRun program({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM));
        // Two signs are awaited: the main window has made itself known, and the plug-in has made
        // its layer file. The first alone would not show that the calendar was loaded.
        ASSERT_TRUE(RunEventsUntil([] { return MainWindowPublished() && QFileInfo::exists(DefaultLayer()); }, kStartMs))
            << program.Errors().toStdString();
        EXPECT_EQ(MainValue(u"CURRENT_VERSION"), QStringLiteral("5.2"));
        // The bytes are kept now, to be compared with the file after the exit.
        const QByteArray layer = [] {
            QFile file(DefaultLayer());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        EXPECT_TRUE(CalendarValue(u"CATEGORIES__Count").isEmpty()) << "nothing saved before the exit";
        // This asks the process to end and does not force it (SIGTERM on Unix); the program has to
        // turn it into an ordinary exit with code 0, because the settings are written on that
        // path.
        program.Process().terminate();
        ASSERT_TRUE(program.Process().waitForFinished(kStartMs));
        EXPECT_EQ(program.Process().exitCode(), 0) << program.Errors().toStdString();
        EXPECT_EQ(CalendarValue(u"GLOBAL__ActiveView"), QStringLiteral("3"));
        EXPECT_FALSE(CalendarValue(u"CATEGORIES__Count").isEmpty()) << "the exit writes the settings";
        EXPECT_EQ(CalendarValue(u"LAYERS__Count"), QStringLiteral("1"));
        QFile file(DefaultLayer());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), layer) << "the exit leaves the layer file alone";
    }
    // The next test's main window is this process's.
    QFile::remove(DefaultLayer());
    // The stored view and the saved settings go too, so the tests that follow do not start from
    // what the program left.
    DeleteRegKey(HKEY_CURRENT_USER, kCalendarKey);
}

// The tests in this process share one language window and one recording browser, set up once,
// while each test gets its own scripted boxes.
class CalendarInHost : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        // The program's window answers the plug-in's language lines until the real one is up.
        static LanguageHostWindow* host = new LanguageHostWindow(QStringLiteral(CALVORO_ENGLISH_LAN));
        (void)host;
        // Otherwise a password question could stand between the test and the main window.
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        s_record = InstallRecordingBrowser();
    }
    void SetUp() override { DialogService::SetPresenter(&m_boxes); }
    // The presenter is a member of the test object, so the service must let go of it before the
    // object is destroyed.
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    static QString s_record;
    ScriptedDialogPresenter m_boxes;
};
QString CalendarInHost::s_record;

// Calls the library's exported functions directly, in the order a host does, with version texts on
// both sides of the limit.
TEST_F(CalendarInHost, AnOlderProgramIsWarnedAndThePageWaitsForTheHost)
{
    // Names the number locale in a failure: under a German one the decimal sign is a comma, and
    // "4.9" must still be read as 4.9.
    SCOPED_TRACE(std::setlocale(LC_NUMERIC, nullptr));
    // RTLD_NOW resolves the library's functions at once, so a missing one makes the load fail here
    // and not in the middle of a later call.
    void* library = dlopen(CALENDAR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto parentCreated = reinterpret_cast<OnParentDialogCreatedFn>(dlsym(library, "OnParentDialogCreated"));
    const auto create = reinterpret_cast<CreatePPFn>(dlsym(library, "CreatePP"));
    const auto name = reinterpret_cast<OnGetYourNamePPFn>(dlsym(library, "OnGetYourNamePP"));
    ASSERT_TRUE(parentCreated && create && name);
    EXPECT_STREQ(name(), "Calendar");
    for (const char* exported : {"OnGetYourName_LineInTxtFile", "OnGetYourShortName_LineInTxtFile", "OnGetYour_Version",
                                 "OnGetYourIconPP", "OnStartYourBackgroundActivityPP", "OnSizePP", "OnSetActivatePP",
                                 "OnGetConfigurationDlg", "OnPauseAllBackgroundActivityPP",
                                 "OnResumeAllBackgroundActivityPP", "OnExitPP"})
        EXPECT_NE(dlsym(library, exported), nullptr) << exported;
    for (const char* missing : {"OnMovePP", "OnKillActivatePP"})
        EXPECT_EQ(dlsym(library, missing), nullptr) << missing;

    // Until a host places it the page has no parent, so it is looked for among the top-level
    // windows; null means that it was not made.
    const auto calendarPage = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QStringLiteral("8000"))
                return window;
        return static_cast<QWidget*>(nullptr);
    };
    struct Case {
        const char* version;
        int answer;
    };
    // "4.8" is just below the limit and a missing version reads as 0, so both get the warning. One
    // is answered with No and the other with Yes, to tell the two answers apart.
    for (const Case& c : {Case{"4.8", IDNO}, Case{nullptr, IDYES}}) {
        SCOPED_TRACE(c.version != nullptr ? c.version : "none");
        SetHostVersion(c.version);
        EXPECT_EQ(parentCreated(0), 0);
        EXPECT_EQ(calendarPage(), nullptr) << "nothing is made for an older program";
        // The box is shown inside create, so its answer has to be ready before the call.
        m_boxes.AnswerNextBox(c.answer);
        HWND none = 0;
        create(0, 0, &none);
        ASSERT_FALSE(m_boxes.Shown().isEmpty());
        EXPECT_TRUE(m_boxes.Shown().last().contains(QStringLiteral("This plugin requires CV 4.9 or above to work.\n\n"
                                                                   "Please download new version form WWW page.")))
            << m_boxes.Shown().last().toStdString();
        EXPECT_TRUE(m_boxes.Shown().last().contains(QStringLiteral("WARNING")));
    }
    // The warning as the user sees it.
    {
        GuiDialogPresenter gui;
        DialogService::SetPresenter(&gui);
        HWND none = 0;
        // create does not return while the box is open; the second function gets the open box,
        // photographs it and closes it, which lets the call end.
        DialogTest::WhileModal([&] {
            create(0, 0, &none);
            return 0;
        }, [](QWidget* box) {
            SavePicture(box, QStringLiteral("cal_version_warning"));
            box->close();
        });
        // Put back before the block ends, as the service would otherwise point to a presenter that
        // no longer exists.
        DialogService::SetPresenter(&m_boxes);
    }
    const QStringList opened = WaitForRecordedLines(s_record, 1);
    // Three warnings were shown, but just one address may be recorded: the No and the closed box
    // must open nothing.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().contains(QStringLiteral("https://www.calvoro.com/download/"))) << opened.first().toStdString();

    // 4.9 is new enough: the page is made, and stays hidden until the host places it.
    SetHostVersion("4.9");
    EXPECT_EQ(parentCreated(0), 0);
    QWidget* made = calendarPage();
    ASSERT_NE(made, nullptr);
    // An explicit show must have no effect yet. It is checked at once and again after the queued
    // events have run, since a window could still appear through one of those.
    made->show();
    EXPECT_FALSE(made->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(made->isVisible());
    // The library stays loaded for the host's page, which finds the page made already.
    SetHostVersion("5.2");
}

// Takes the calendar through a whole session in the real main window: loading, the four views, the
// settings page, a change of records and the exit.
TEST_F(CalendarInHost, TheMainWindowShowsTheCalendarFirst)
{
    SetHostVersion("5.2");
    CreateRegKey(HKEY_CURRENT_USER, kCalendarKey);
    CPluginCollection& plugins = ThePluginCollection();
    // The library lies in the program's folder and the folder given to LoadPlugins is empty, so
    // the one plug-in counted below was found beside the program.
    plugins.SetProgramFolder(QFileInfo(QStringLiteral(CALENDAR_LIBRARY)).absolutePath());
    const QString empty = QString::fromStdString(TestHome::Root()) + QStringLiteral("/no-plugins");
    QDir().mkpath(empty);
    plugins.LoadPlugins(empty, QStringLiteral("*.dll"));
    ASSERT_EQ(plugins.GetCount(), 1);
    auto sheet = std::make_unique<CPropertyAPPLICATION>(CQuillonApp::WindowTitle());
    sheet->SetTrayAvailable(true);
    AddMainSheetPages(*sheet, plugins, nullptr);
    sheet->OnInitDialog();
    sheet->resize(1100, 760);
    sheet->ShowMainWindow();
    QCoreApplication::processEvents();
    sheet->SetActivePage(0);
    QCoreApplication::processEvents();

    EXPECT_EQ(sheet->GetTabControl()->tabText(0), QStringLiteral("Calendar"));
    QWidget* tab = sheet->GetPage(0);
    auto* page = tab->findChild<QWidget*>(QStringLiteral("8000"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    // The page that began as a window of its own is now a child of the tab, at its top left
    // corner.
    EXPECT_EQ(page->parentWidget(), tab);
    EXPECT_EQ(page->pos(), QPoint(0, 0));
    // Either text may be missing from the tab; if it is there, it must not be showing.
    for (const char* failure : {"1029", "1030"})
        if (auto* text = tab->findChild<QWidget*>(QLatin1String(failure), Qt::FindDirectChildrenOnly)) {
            EXPECT_FALSE(text->isVisible()) << failure;
        }
    // Restricted to direct children, because the object names are bare numbers that a widget
    // deeper down could carry too.
    auto* main = page->findChild<QWidget*>(QStringLiteral("101"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(main, nullptr);
    const auto view = [main](int id) { return main->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly); };
    const auto button = [page](int id) { return qobject_cast<CTrackLookButton*>(page->findChild<QWidget*>(QString::number(id))); };

    // Each view through its button, photographed; the week view (the stored one) last.
    struct Shot {
        int button;
        int view;
        const char* name;
    };
    const Shot shots[] = {{8007, 105, "cal_tab_day"}, {8009, 103, "cal_tab_multiweek"}, {8010, 102, "cal_tab_month"},
                          {8008, 104, "cal_tab_week"}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        // The week button is left alone when its view is already showing; the other three are
        // always clicked.
        if (shot.view != 104 || !view(104)->isVisible())
            button(shot.button)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view(shot.view)->isVisible());
        // Exactly one of the four buttons may stay pressed, the one whose view is showing.
        for (int id = 8007; id <= 8010; ++id)
            EXPECT_EQ(button(id)->IsLatched(), id == shot.button) << id;
        SavePicture(sheet.get(), QString::fromLatin1(shot.name));
    }

    // The settings page: a new window for each request, the old one gone.
    CPluginPP* plugin = plugins.GetPage(0);
    EXPECT_EQ(plugin->GetConfigurationCaption(), QStringLiteral("XXX Configuration of Calendar"));
    // A QPointer turns null when its widget is deleted, which is how the test sees that the second
    // request removed the first page.
    QPointer<QWidget> first = qobject_cast<QWidget*>(WindowObject(plugin->GetConfigurationDialog()));
    ASSERT_FALSE(first.isNull());
    QPointer<QWidget> second = qobject_cast<QWidget*>(WindowObject(plugin->GetConfigurationDialog()));
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    delete second.data();

    // Category 5 of the settings window shows the calendar's page in its frame.
    PluginConfigurations configurations;
    // The source has to outlive the window that asks it for pages; the window therefore lives in
    // the inner block, and the source is taken out again before it goes out of scope.
    SetPluginConfigurationSource(&configurations);
    {
        CSetupPagePopUp window(SETTINGS_EVENT_REMINDERS);
        window.resize(900, 600);
        window.show();
        ASSERT_NE(window.HostedPage(), nullptr);
        EXPECT_TRUE(window.IsPluginPage());
        auto* firstDay = window.findChild<QWidget*>(QStringLiteral("3068"));
        ASSERT_NE(firstDay, nullptr);
        EXPECT_TRUE(firstDay->isVisible());
        SavePicture(&window, QStringLiteral("cal_settings_in_window"));
    }
    SetPluginConfigurationSource(nullptr);

    // A change of records (code 15 from the event list) rewrites the layer file.
    const HWND mainHandle = HWND(main->property("hwnd").toUInt());
    // Removed first, so that finding the file afterwards proves that it was written by this
    // message.
    ASSERT_TRUE(QFile::remove(DefaultLayer()));
    // The upper 16 bits carry the code and the lower ones the sender's number: 15 * 65536 + 106 =
    // 983146.
    SendMessage(mainHandle, WM_COMMAND, WPARAM(15) << 16 | 106, 0);
    EXPECT_TRUE(QFileInfo::exists(DefaultLayer()));

    // The exit writes the settings and leaves the layer files.
    ASSERT_TRUE(QFile::remove(DefaultLayer()));
    // A different view is put into the registry on purpose: the 3 read at the end can then come
    // from nothing but the exit, which stores the week view shown last.
    WriteRegString(u"GLOBAL__ActiveView", QStringLiteral("1"), kCalendarKey, HKEY_CURRENT_USER);
    // The window goes before the plug-ins are unloaded, because its tab holds widgets whose code
    // lies in the library.
    sheet.reset();
    plugins.UnloadAll();
    EXPECT_EQ(CalendarValue(u"GLOBAL__ActiveView"), QStringLiteral("3"));
    EXPECT_FALSE(QFileInfo::exists(DefaultLayer()));
}
} // namespace
