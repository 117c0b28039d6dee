// Real copies of the main program, started the way the user's session starts them: one copy
// per user, a second start wakes the first, wrong command lines are refused, the window
// handle is published while the program runs, the end of the session shuts it down in
// order, and a fatal signal leaves the crash file.
#include "foundation/RegistryAccess.h"
#include "shell/CQuillonApp.h"
#include "platform/SingleInstanceLock.h"
#include "shell/tests/ProgramRun.h"
#include "testsupport/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>
#include <memory>

namespace {
int g_argc = 1;
char g_name[] = "main-process-test";
char* g_argv[] = {g_name, nullptr};
constexpr int kStartMs = 30000;

class MainProcess : public testing::Test {
protected:
    static void SetUpTestSuite() { s_app = std::make_unique<QCoreApplication>(g_argc, g_argv); }
    static void TearDownTestSuite() { s_app.reset(); }
    static std::unique_ptr<QCoreApplication> s_app;
};
std::unique_ptr<QCoreApplication> MainProcess::s_app;
} // namespace

TEST_F(MainProcess, SecondCopyWakesTheFirstAndEnds)
{
    ProgramRun first({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM));
    ASSERT_TRUE(RunEventsUntil(MainWindowPublished, kStartMs)) << first.Errors().toStdString();
    const QString handle = MainValue(u"HWND");
    EXPECT_EQ(MainValue(u"Application_closed_properly"), QString()) << "empty while the program runs";
    EXPECT_FALSE(MainValue(u"szLanguagePath").isEmpty()) << "the installed English file";

    ProgramRun second({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM));
    ASSERT_TRUE(second.Process().waitForFinished(kStartMs));
    EXPECT_EQ(second.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_TRUE(first.WaitForError(QStringLiteral("shown at the request of another start"), kStartMs))
        << first.Errors().toStdString();
    EXPECT_EQ(MainValue(u"HWND"), handle) << "the second copy never published a window";
    EXPECT_EQ(first.Process().state(), QProcess::Running);

    // The suite's start-up program reaches the running copy the same way.
    ProgramRun launch({}, QStringLiteral(LAUNCH_PROGRAM));
    ASSERT_TRUE(launch.Process().waitForFinished(kStartMs));
    EXPECT_EQ(launch.Process().exitCode(), 0);
    EXPECT_TRUE(RunEventsUntil([&] {
        first.Process().waitForReadyRead(50);
        return first.Errors().count(QStringLiteral("shown at the request of another start")) == 2;
    }, kStartMs)) << first.Errors().toStdString();

    // The end of the session shuts the first copy down in order.
    const double before = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    first.Process().terminate();
    ASSERT_TRUE(first.Process().waitForFinished(kStartMs));
    EXPECT_EQ(first.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.Process().exitCode(), 0);
    EXPECT_EQ(MainValue(u"HWND"), QStringLiteral("0"));
    EXPECT_EQ(MainValue(u"Application_closed_properly"), QStringLiteral("1"));
    bool parsed = false;
    const double lastRun = MainValue(u"LAST_RUN").toDouble(&parsed);
    ASSERT_TRUE(parsed) << MainValue(u"LAST_RUN").toStdString();
    // Days since 1899-12-30 in local time: within a day of now.
    const double nowDays = before / 86400.0 + 25569.0;
    EXPECT_NEAR(lastRun, nowDays, 1.0);
}

TEST_F(MainProcess, WrongCommandLineIsRefused)
{
    struct Case {
        QStringList arguments;
        QString message;
    };
    const Case cases[] = {
        {{}, QStringLiteral("XXX calvoro.exe file can't be used to start Calvoro application.")},
        {{QStringLiteral("--start")}, QStringLiteral("XXX Installation of Calvoro was not fully complete.")},
        {{QStringLiteral("--start3")}, QStringLiteral("Please use Launch.exe file to do it.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        ProgramRun refused(c.arguments, QStringLiteral(CALVORO_PROGRAM));
        // The refusal is a box for the user (it waits for OK) and a line on stderr.
        EXPECT_TRUE(refused.WaitForError(c.message, kStartMs)) << refused.Errors().toStdString();
        EXPECT_EQ(refused.Process().state(), QProcess::Running) << "the box waits for the user";
        EXPECT_FALSE(MainWindowPublished()) << "no window for a refused start";
    }
}

TEST_F(MainProcess, UnreachableFirstCopyIsNotJoinedBySecond)
{
    // A copy holds the lock but has no window (it is still starting, or hangs).
    SingleInstanceLock held(QString::fromLatin1(CQuillonApp::INSTANCE_LOCK_NAME));
    ASSERT_TRUE(held.Acquire());
    ProgramRun second({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM));
    ASSERT_TRUE(second.Process().waitForFinished(kStartMs));
    EXPECT_EQ(second.Process().exitCode(), 0);
    EXPECT_TRUE(second.Errors().contains(QStringLiteral("not starting a second one"))) << second.Errors().toStdString();
    EXPECT_FALSE(MainWindowPublished());
}

TEST_F(MainProcess, FatalSignalLeavesTheCrashFile)
{
    const QString crashFile = CQuillonApp::CrashFilePath();
    QFile::remove(crashFile);
    ProgramRun running({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM));
    ASSERT_TRUE(RunEventsUntil(MainWindowPublished, kStartMs)) << running.Errors().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(running.Process().processId()), SIGSEGV), 0);
    ASSERT_TRUE(running.Process().waitForFinished(kStartMs));
    EXPECT_EQ(running.Process().exitStatus(), QProcess::CrashExit);
    QFile file(crashFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << crashFile.toStdString();
    const QByteArray record = file.readAll();
    EXPECT_TRUE(record.contains("SIGSEGV")) << record.toStdString();
    EXPECT_TRUE(record.contains("Call stack:"));
    // The next start is told that the last run did not end properly.
    EXPECT_EQ(MainValue(u"Application_closed_properly"), QString());
    WriteRegString(u"HWND", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // A later start would open the crash report for it.
    file.close();
    QFile::remove(crashFile);
}
