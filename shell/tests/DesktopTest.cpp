// The real program on a real X desktop (Xvfb with openbox, and trayer as the notification
// area), used as a new user would: "Exit application" chosen from the tray icon's menu
// ends the program cleanly; without a notification area the window is on the desktop; a
// killed copy's message socket is gone after the next start while live ones stay; a
// stored message on the command line gets a plain answer; the end of the session ends the
// program even while the wizard of the first restore is open, a wizard that is painted
// although a posted message opened it. Screenshots of the desktop go to screenshots/ in the
// test's build folder.
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "mail/store/CEmailFile.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowHandle.h"
#include "platform/WindowMessageServer.h"
#include "platform/WindowTable.h"
#include "shell/tests/ProgramRun.h"
#include "testsupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kStartMs = 30000;
const QString kWizardTitle = QStringLiteral("Configuration wizard of Calvoro");
int g_argc = 1;
char g_name[] = "desktop-test";
char* g_argv[] = {g_name, nullptr};

// Output of a desktop tool, trimmed; empty when it fails.
QString Tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The visible windows of the program, by X id.
QStringList VisibleProgramWindows()
{
    return Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--classname"), QStringLiteral("calvoro")})
        .split(u'\n', Qt::SkipEmptyParts);
}

// Where a window is on the screen, by its X id.
QRect WindowGeometry(const QString& window)
{
    const QString shell = Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QRect geometry;
    for (const QString& line : shell.split(u'\n')) {
        const QString value = line.section(u'=', 1);
        if (line.startsWith(QStringLiteral("X=")))
            geometry.moveLeft(value.toInt());
        if (line.startsWith(QStringLiteral("Y=")))
            geometry.moveTop(value.toInt());
        if (line.startsWith(QStringLiteral("WIDTH=")))
            geometry.setWidth(value.toInt());
        if (line.startsWith(QStringLiteral("HEIGHT=")))
            geometry.setHeight(value.toInt());
    }
    return geometry;
}

QSize WindowSize(const QString& window)
{
    return WindowGeometry(window).size();
}

// A window that was never painted shows the black of the bare X window.
bool AllBlack(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) != Qt::black)
                return false;
    return true;
}

void SaveScreenshot(const QString& name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral("screenshots/%1.png").arg(name)));
}

// One copy of the program on the desktop, or offscreen.
class Program : public ProgramRun {
public:
    explicit Program(const QStringList& arguments, const QString& platform = QStringLiteral("xcb"))
        : ProgramRun(Unpublished(arguments), QStringLiteral(CALVORO_PROGRAM), Platform(platform))
    {
    }

private:
    // Clears "HWND" before the start, so that it tells when this copy's window exists.
    static QStringList Unpublished(const QStringList& arguments)
    {
        WriteRegString(u"HWND", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        return arguments;
    }
    static QProcessEnvironment Platform(const QString& platform)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        return environment;
    }
};

// Xvfb with openbox for the whole program; trayer on demand. The test process shows
// nothing itself: it only takes screenshots of the display.
class Desktop : public testing::Environment {
public:
    void SetUp() override
    {
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        m_xvfb.start();
        ASSERT_TRUE(m_xvfb.waitForReadyRead(kStartMs)) << "Xvfb did not start";
        const QString display = QStringLiteral(":") + QString::fromLatin1(m_xvfb.readLine()).trimmed();
        qputenv("DISPLAY", display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_openbox.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_openbox.waitForStarted());
        m_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
    }
    void TearDown() override
    {
        StopTray();
        m_app.reset();
        for (QProcess* process : {&m_openbox, &m_xvfb}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    static Desktop* Instance() { return s_instance; }
    Desktop() { s_instance = this; }

    void StartTray()
    {
        if (m_trayer.state() == QProcess::Running)
            return;
        m_trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                                  QStringLiteral("left"), QStringLiteral("--widthtype"),
                                                  QStringLiteral("request"), QStringLiteral("--height"),
                                                  QStringLiteral("32"), QStringLiteral("--SetDockType"),
                                                  QStringLiteral("true"), QStringLiteral("--expand"),
                                                  QStringLiteral("true")});
        ASSERT_TRUE(RunEventsUntil([] {
            return !Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--classname"),
                                                     QStringLiteral("trayer")})
                        .isEmpty();
        }, kStartMs)) << "the notification area did not come up";
    }
    void StopTray()
    {
        if (m_trayer.state() == QProcess::NotRunning)
            return;
        m_trayer.terminate();
        m_trayer.waitForFinished(5000);
    }

private:
    static inline Desktop* s_instance = nullptr;
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcess m_trayer;
    std::unique_ptr<QGuiApplication> m_app;
};
const auto* const g_desktop = testing::AddGlobalTestEnvironment(new Desktop);

QStringList MessageSockets()
{
    return QDir(RuntimeFolder::Path()).entryList({QStringLiteral("windows-*.sock")}, QDir::System, QDir::Name);
}
} // namespace

TEST(Desktop, ExitFromTheTrayMenuEndsCleanly)
{
    Desktop::Instance()->StartTray();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    WriteRegString(u"LAST_RUN", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Program program({QStringLiteral("--start2")});
    ASSERT_TRUE(RunEventsUntil(MainWindowPublished, kStartMs)) << program.Errors().toStdString();
    // The main icon is the program's only visible window, embedded in the notification area.
    QStringList windows;
    ASSERT_TRUE(RunEventsUntil([&] { return (windows = VisibleProgramWindows()).size() == 1; }, kStartMs))
        << windows.join(u' ').toStdString() << program.Errors().toStdString();
    QString icon = windows.first();
    EXPECT_LE(WindowSize(icon).width(), 64) << "the visible window is the tray icon, not the main window";
    EXPECT_FALSE(program.Errors().contains(QStringLiteral("no notification area")));

    // The icon is added again on the first tick of its timer (a new X window, the old one
    // visible for a moment beside it): the click is repeated on the icon of the moment until
    // a window wider than an icon, the menu, is up.
    QString menu;
    const auto findMenu = [&menu] {
        for (const QString& window : VisibleProgramWindows())
            if (WindowSize(window).width() > 64)
                menu = window;
        return !menu.isEmpty();
    };
    bool menuShown = false;
    for (int attempt = 0; attempt < 10 && !menuShown; ++attempt) {
        if (const QStringList now = VisibleProgramWindows(); now.size() == 1)
            icon = now.first();
        Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                                         QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                                         QStringLiteral("3")});
        menuShown = RunEventsUntil(findMenu, 3000);
    }
    ASSERT_TRUE(menuShown) << "no tray menu";
    EXPECT_GE(WindowSize(menu).height(), 150) << "every item of the menu is shown";
    SaveScreenshot(QStringLiteral("tray_menu"));

    // The last item is "Exit application"; the question that follows is answered Yes.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up")});
    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QString box;
    ASSERT_TRUE(RunEventsUntil([&] {
        for (const QString& window : VisibleProgramWindows())
            if (window != menu && WindowSize(window).width() > 64)
                box = window;
        return !box.isEmpty();
    }, kStartMs)) << "no exit question";
    SaveScreenshot(QStringLiteral("tray_exit_question"));
    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    ASSERT_TRUE(program.Process().waitForFinished(kStartMs)) << program.Errors().toStdString();
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit) << program.Errors().toStdString();
    EXPECT_EQ(program.Process().exitCode(), 0) << program.Errors().toStdString();
    EXPECT_FALSE(MainValue(u"LAST_RUN").isEmpty());
    EXPECT_EQ(MainValue(u"Application_closed_properly"), QStringLiteral("1"));
}

TEST(Desktop, TheEndOfTheSessionClosesTheWizardOfTheFirstRestore)
{
    Desktop::Instance()->StartTray();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    WriteRegInt(u"Show_cfg_wizard", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"Dont_show_tips_on_startup", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Program program({QStringLiteral("--start2")});
    ASSERT_TRUE(RunEventsUntil(MainWindowPublished, kStartMs)) << program.Errors().toStdString();

    // A click on the tray icon brings the window up, and the first restore opens the wizard
    // over it. The icon is added again on the first tick of its timer, so the click is
    // repeated on the icon of the moment.
    bool wizardShown = false;
    for (int attempt = 0; attempt < 10 && !wizardShown; ++attempt) {
        if (const QStringList now = VisibleProgramWindows(); now.size() == 1)
            Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), now.first(),
                                             QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                                             QStringLiteral("1")});
        wizardShown = RunEventsUntil([] { return VisibleProgramWindows().size() >= 3; }, 3000);
    }
    ASSERT_TRUE(wizardShown) << "icon, window and wizard: " << VisibleProgramWindows().join(u' ').toStdString();
    // The wizard, opened from a posted message, paints its pages: its client area does not
    // stay black.
    const QString wizard = Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--name"), QStringLiteral("^%1$").arg(kWizardTitle)});
    ASSERT_FALSE(wizard.isEmpty()) << "no window titled " << kWizardTitle.toStdString();
    const QRect geometry = WindowGeometry(wizard.section(u'\n', 0, 0));
    ASSERT_TRUE(geometry.isValid());
    // The middle, clear of the frame and title bar whatever the window manager draws.
    const QRect middle = geometry.adjusted(geometry.width() / 4, geometry.height() / 4, -geometry.width() / 4,
                                           -geometry.height() / 4);
    EXPECT_TRUE(RunEventsUntil([&] {
        return !AllBlack(QGuiApplication::primaryScreen()->grabWindow(0, middle.x(), middle.y(), middle.width(), middle.height()).toImage());
    }, kStartMs)) << "the wizard's client area stays black";
    SaveScreenshot(QStringLiteral("wizard_at_session_end"));

    program.Process().terminate();
    ASSERT_TRUE(program.Process().waitForFinished(kStartMs)) << "the wizard held the program open";
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit) << program.Errors().toStdString();
    EXPECT_EQ(program.Process().exitCode(), 0) << program.Errors().toStdString();
    EXPECT_EQ(MainValue(u"Application_closed_properly"), QStringLiteral("1"));
    EXPECT_EQ(ReadRegInt(u"Show_cfg_wizard", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0);
}

TEST(Desktop, WithoutANotificationAreaTheWindowIsOnTheDesktop)
{
    Desktop::Instance()->StopTray();
    Program program({QStringLiteral("--start2")});
    EXPECT_TRUE(program.WaitForError(QStringLiteral("the desktop has no notification area"), kStartMs))
        << program.Errors().toStdString();
    QString window;
    ASSERT_TRUE(RunEventsUntil([&] {
        for (const QString& candidate : VisibleProgramWindows())
            if (WindowSize(candidate).width() >= 400)
                window = candidate;
        return !window.isEmpty();
    }, kStartMs)) << program.Errors().toStdString();
    EXPECT_EQ(Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}), QStringLiteral("Calvoro 5.2"));
    SaveScreenshot(QStringLiteral("no_tray_window"));
}

TEST(Desktop, AKilledCopysSocketIsRemovedAtTheNextStartAndLiveOnesStay)
{
    // This process serves a socket of its own, alive for the whole test.
    WindowHandle live([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    const QString liveSocket = QFileInfo(WindowMessageServer::SocketPath(WindowTable::TagOf(live.Handle()))).fileName();
    ASSERT_TRUE(MessageSockets().contains(liveSocket));

    // Another user's socket, left by a process that ended, is not ours to remove.
    const QString foreign = QStringLiteral("windows-ffe.sock");
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(RuntimeFolder::FilePath(foreign));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        close(fd);
        ASSERT_EQ(chown(path.constData(), 65534, 65534), 0);
    }

    QStringList killedSockets;
    {
        const QStringList before = MessageSockets();
        Program killed({QStringLiteral("--start2")}, QStringLiteral("offscreen"));
        ASSERT_TRUE(RunEventsUntil(MainWindowPublished, kStartMs)) << killed.Errors().toStdString();
        for (const QString& name : MessageSockets())
            if (!before.contains(name))
                killedSockets << name;
        ASSERT_EQ(killedSockets.size(), 1);
        killed.Process().kill();
        ASSERT_TRUE(killed.Process().waitForFinished(kStartMs));
    }
    ASSERT_TRUE(MessageSockets().contains(killedSockets.first())) << "a killed process leaves its socket";

    Program next({QStringLiteral("--start2")}, QStringLiteral("offscreen"));
    ASSERT_TRUE(RunEventsUntil(MainWindowPublished, kStartMs)) << next.Errors().toStdString();
    const QStringList after = MessageSockets();
    EXPECT_FALSE(after.contains(killedSockets.first())) << after.join(u' ').toStdString();
    EXPECT_TRUE(after.contains(liveSocket)) << after.join(u' ').toStdString();
    if (asRoot) {
        EXPECT_TRUE(after.contains(foreign));
        QFile::remove(RuntimeFolder::FilePath(foreign));
    }
}

// The reader's preview of a stored message, once one was written anywhere in the data folder.
static QByteArray ShownPreviewText()
{
    QDirIterator it(qEnvironmentVariable("XDG_DATA_HOME"), {QStringLiteral("email_preview.*")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

TEST(Desktop, AStoredMessageArgumentOpensTheReaderOrIsAnsweredPlainly)
{
    const QString folder = QDir::homePath() + QStringLiteral("/stored");
    QDir().mkpath(folder);
    CEmailFile message;
    message.m_sText = "From: Carol <carol@example.org>\r\nSubject: Lunch\r\n\r\nSee you at noon.\r\n";
    const QString readable = folder + QStringLiteral("/lunch.cv_mail");
    ASSERT_TRUE(message.WriteFile(readable));
    // The online server's address is known without a download.
    QFile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[COMMON]\r\nCVO_SERVER=127.0.0.1\r\n");
    list.close();
    {
        Program program({readable}, QStringLiteral("offscreen"));
        EXPECT_TRUE(RunEventsUntil([] { return ShownPreviewText().contains("See you at noon."); }, kStartMs))
            << program.Errors().toStdString();
        EXPECT_FALSE(MainWindowPublished()) << "the reader alone, never the main window";
    }

    QFile damaged(folder + QStringLiteral("/damaged.cv_mail"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a stored message");
    damaged.close();
    for (const QString& path : {damaged.fileName(), folder + QStringLiteral("/missing.cv_mail")}) {
        SCOPED_TRACE(path.toStdString());
        Program program({path}, QStringLiteral("offscreen"));
        EXPECT_TRUE(program.WaitForError(QStringLiteral("The stored message %1 could not be read").arg(path), kStartMs))
            << program.Errors().toStdString();
        EXPECT_FALSE(MainWindowPublished()) << "only the answer, never the main window";
    }
}
