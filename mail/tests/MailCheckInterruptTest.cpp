// A mail check that ends early: killed in the middle (a child process checks a real
// dovecot and is killed at random moments; the next run lists every message exactly once)
// and cancelled or shut down while a slow server trickles a message.
#include "mail/worker/CMailCheckWorker.h"

#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/tests/StoreTestInstall.h"
#include "platform/DialogService.h"
#include "platform/WindowHandle.h"
#include "ScriptedPop3Peer.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace {

constexpr int kMessages = 300;
constexpr const char* kChildPort = "CALVORO_CHECK_CHILD_PORT";

TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;
int g_argc = 1;
char g_arg0[] = "mail_check_interrupt_test";
char* g_argv[] = {g_arg0, nullptr};

bool IsChild()
{
    return std::getenv(kChildPort) != nullptr;
}

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        m_app = std::make_unique<QApplication>(g_argc, g_argv);
        StoreTestInstall::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
        if (IsChild())
            return;
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot);
    }
    void TearDown() override
    {
        delete g_dovecot;
        m_app.reset();
    }

private:
    std::unique_ptr<QApplication> m_app;
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

void SaveAccount(uint16_t port)
{
    EmailAccountSettings account;
    account.sEmail = "alice@example.org";
    account.sShortName = "Alice";
    account.sPOP3server = "127.0.0.1";
    account.iPort = port;
    account.sLogin = "alice";
    account.POP3_passwd = "pop-secret";
    account.iCoIleSekund = 3600;
    account.sTypeOfCustomSoundNotification = 1;
    ASSERT_TRUE(account.SaveAccountSettings(0));
    ASSERT_EQ(TheAccountList().Reload(), 1);
}

// The main window as the worker sees it: counts the ends of account checks.
struct MainWindow {
    std::atomic<int> checksDone{0};
    WindowHandle window{[this](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_MAILCHECK_PROGRESS && int(wParam) == -1)
            ++checksDone;
        return LRESULT(0);
    }};
};

// RETR and TOP commands dovecot counted, over every session it logged so far.
int FetchesInDovecotLog()
{
    std::ifstream in(g_dovecot->Folder() + "/dovecot.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::regex counts(R"(top=(\d+)/\d+, retr=(\d+)/\d+)");
    int total = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), counts); it != std::sregex_iterator(); ++it)
        total += std::stoi((*it)[1]) + std::stoi((*it)[2]);
    return total;
}

int SessionsInDovecotLog()
{
    std::ifstream in(g_dovecot->Folder() + "/dovecot.log");
    std::string line;
    int sessions = 0;
    while (std::getline(in, line))
        sessions += line.find("retr=") != std::string::npos ? 1 : 0;
    return sessions;
}

// The list cache's size and modification time: a new value is a new save.
using CacheStamp = std::pair<qint64, qint64>;
CacheStamp StampOfCache()
{
    struct stat status{};
    if (stat(EMAILDATA::CachePath().toLocal8Bit().constData(), &status) != 0)
        return {-1, -1};
    return {qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// The child: one check of the account with the cache of the runs before, then a clean end.
TEST(KillChild, RunCheck)
{
    if (!IsChild())
        GTEST_SKIP() << "runs only as the child of KilledCheck";
    TheAccountList().Reload();
    TheEmailData().Load();
    MainWindow main;
    CMailCheckWorker worker;
    worker.Start(main.window.Handle());
    ASSERT_TRUE(RunEventsUntil([&] { return main.checksDone.load() >= 1; }, 300000));
    worker.Stop();
    ASSERT_TRUE(worker.WaitForEnd(5000));
}

TEST(KilledCheck, NextRunListsEveryMessageOnceAndFetchesNoneAgain)
{
    if (IsChild())
        GTEST_SKIP();
    g_dovecot->ClearMailbox("alice");
    for (int n = 1; n <= kMessages; ++n) {
        std::ostringstream message;
        message << "From: Sender " << n << " <s" << n << "@example.org>\r\nTo: alice@example.org\r\nSubject: Message "
                << n << "\r\nMessage-ID: <" << n << "@kill.example>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n"
                << std::string(400, char('a' + n % 26)) << "\r\n";
        g_dovecot->Deliver("alice", message.str());
    }
    SaveAccount(g_dovecot->Pop3Port());

    std::random_device seeder;
    const unsigned seed = seeder();
    std::mt19937 random(seed);
    // A kill comes after a random number of saves of the list cache, never after a time:
    // a fast build may finish a whole check within any fixed delay, and the kill would then
    // find nothing to interrupt.
    std::uniform_int_distribution<int> saves(1, 25);
    auto runChild = [](QProcess& child) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildPort), QString::number(g_dovecot->Pop3Port()));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KillChild.RunCheck")});
        return child.waitForStarted(10000);
    };
    constexpr int kKills = 5;
    int killed = 0;
    for (int round = 0; round < kKills; ++round) {
        QProcess child;
        ASSERT_TRUE(runChild(child));
        int savesLeft = saves(random);
        CacheStamp stamp = StampOfCache();
        while (child.state() != QProcess::NotRunning && savesLeft > 0) {
            child.waitForFinished(1);
            const CacheStamp now = StampOfCache();
            if (now != stamp) {
                stamp = now;
                --savesLeft;
            }
        }
        // waitForFinished answers false for a child that has already ended: only a running
        // one is killed and waited for.
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            ASSERT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(10000));
            ++killed;
        }
    }
    EXPECT_GE(killed, 3) << "seed " << seed;
    QProcess last;
    ASSERT_TRUE(runChild(last));
    ASSERT_TRUE(last.waitForFinished(300000));
    ASSERT_EQ(last.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(last.exitCode(), 0);

    // dovecot logs a session when it sees it end; every run had one.
    ASSERT_TRUE(RunEventsUntil([] { return SessionsInDovecotLog() >= kKills + 1; }, 10000)) << g_dovecot->LogText();
    ASSERT_EQ(TheEmailData().Load(), EMAILDATA::CacheLoaded);
    std::multiset<QString> subjects;
    {
        EMAILDATA& data = TheEmailData();
        std::lock_guard lock(data.Lock());
        for (const MAILDETAILS& record : data.lists[0])
            subjects.insert(record.sSubject);
    }
    EXPECT_EQ(subjects.size(), size_t(kMessages)) << "seed " << seed;
    for (int n = 1; n <= kMessages; ++n)
        EXPECT_EQ(subjects.count(QStringLiteral("Message %1").arg(n)), 1u) << "message " << n << ", seed " << seed;
    // Each message is fetched once; a kill may cost only the one message in flight, whose
    // bytes were never stored.
    const int fetches = FetchesInDovecotLog();
    EXPECT_GE(fetches, kMessages);
    EXPECT_LE(fetches, kMessages + killed) << "seed " << seed << ", killed " << killed;
}

// A server that answers slowly: one message whose body comes a line at a time until the
// client goes or the test says so.
class SlowServer {
public:
    std::atomic<bool> fetching{false};
    std::atomic<bool> done{false};
    void Serve()
    {
        m_peer.Serve([this](ScriptedPop3Peer& p) {
            p.Send("+OK ready\r\n");
            for (;;) {
                const std::string line = p.ReadLine();
                const std::string command = line.substr(0, line.find(' '));
                if (line.empty() || command == "QUIT") {
                    p.Send("+OK bye\r\n");
                    return;
                }
                if (command == "STAT")
                    p.Send("+OK 1 50000000\r\n");
                else if (command == "UIDL")
                    p.Send("+OK\r\n1 slow-message-1\r\n.\r\n");
                else if (command == "LIST")
                    p.Send(line == "LIST" ? "+OK\r\n1 50000000\r\n.\r\n" : "+OK 1 50000000\r\n");
                else if (command == "RETR" || command == "TOP") {
                    p.Send("+OK\r\nSubject: slow\r\n\r\n");
                    fetching = true;
                    QElapsedTimer trickle;
                    trickle.start();
                    while (!done && trickle.elapsed() < 60000) {
                        p.Send("a slow line of the body\r\n");
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                    return;
                } else if (command == "USER" || command == "PASS" || command == "NOOP")
                    p.Send("+OK\r\n");
                else
                    p.Send("-ERR unknown\r\n");
            }
        });
    }
    uint16_t Port() const { return m_peer.Port(); }
    void End()
    {
        done = true;
        m_peer.Join();
    }

private:
    ScriptedPop3Peer m_peer;
};

TEST(CancelledCheck, CancelAndShutdownStopARunningFetchWithinFiveSeconds)
{
    if (IsChild())
        GTEST_SKIP();
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    MainWindow main;
    CMailCheckWorker worker;

    // Cancel: the account's check ends without an error box; the worker goes on.
    SlowServer first;
    first.Serve();
    SaveAccount(first.Port());
    worker.Start(main.window.Handle());
    ASSERT_TRUE(RunEventsUntil([&] { return first.fetching.load(); }, 30000));
    QElapsedTimer cancel;
    cancel.start();
    worker.Cancel();
    ASSERT_TRUE(RunEventsUntil([&] { return main.checksDone.load() >= 1; }, 10000));
    EXPECT_LT(cancel.elapsed(), 5000);
    EXPECT_FALSE(worker.IsCheckRunning());
    EXPECT_EQ(presenter.Unscripted(), 0) << presenter.Shown().join("\n").toStdString();
    first.End();

    // Shut-down during the next check: the thread ends.
    SlowServer second;
    second.Serve();
    SaveAccount(second.Port());
    TheEmailData().nCheckRequest = 1;
    ASSERT_TRUE(RunEventsUntil([&] { return second.fetching.load(); }, 30000));
    QElapsedTimer stop;
    stop.start();
    SetShuttingDown(TRUE);
    worker.Stop();
    EXPECT_TRUE(worker.WaitForEnd(5000));
    EXPECT_LT(stop.elapsed(), 5000);
    second.End();
    SetShuttingDown(FALSE);
    DialogService::SetPresenter(nullptr);
}

} // namespace
