// The settings window and the real mail-check worker: showing the account or auto-responder
// pages stops a running check and holds every new one, a check asked for meanwhile
// included, until the window closes; the other pages leave the check alone.
#include "settings/CSetupPagePopUp.h"

#include "mail/accounts/EMAILDATA.h"
#include "mail/tests/WorkerTestProgram.h"
#include "mail/worker/CMailCheckWorker.h"
#include "mail/accounts/ApplicationServices.h"
#include "platform/DialogService.h"
#include "settings/SettingsWindow.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const auto* const g_environment = testing::AddGlobalTestEnvironment(new WorkerTestProgram);

// A mail server that takes connections and never greets: a check against it runs until
// it is cancelled. Counts the connections.
class SilentServer {
public:
    SilentServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(m_listener, 4) == 0 &&
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                pollfd waiting{m_listener, POLLIN, 0};
                if (poll(&waiting, 1, 50) == 1) {
                    const int connection = accept(m_listener, nullptr, nullptr);
                    if (connection >= 0) {
                        m_connections.push_back(connection);
                        ++m_accepted;
                    }
                }
            }
        });
    }
    ~SilentServer()
    {
        m_stop = true;
        m_thread.join();
        for (int connection : m_connections)
            close(connection);
        close(m_listener);
    }
    uint16_t Port() const { return m_port; }
    int Accepted() const { return m_accepted.load(); }

private:
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::vector<int> m_connections;
    std::thread m_thread;
};

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(SettingsPause, AccountPagesStopTheCheckAndHoldTheWorkerUntilClosing)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    SilentServer server;
    SaveTestAccount(server.Port());
    CheckEndCounter main;
    CMailCheckWorker worker;
    SetSettingsMailCheckWorker(&worker);
    EMAILDATA& data = TheEmailData();
    worker.Start(main.window.Handle());
    data.nCheckRequest = 1;
    ASSERT_TRUE(RunEventsUntil([&] { return server.Accepted() == 1 && data.bCheckRunning.load() != 0; }, 30000));

    // The general pages leave the running check alone.
    {
        CSetupPagePopUp window(0);
        window.show();
        EXPECT_FALSE(RunEventsUntil([&] { return main.checksDone.load() > 0; }, 1000));
        EXPECT_NE(data.bCheckRunning.load(), 0);
        EXPECT_EQ(data.bPauseChecks.load(), 0);
    }

    for (int category : {6, 11}) {
        SCOPED_TRACE(category);
        const int connections = server.Accepted();
        {
            CSetupPagePopUp window(category);
            window.show();
            ASSERT_TRUE(RunEventsUntil([&] { return data.bCheckRunning.load() == 0; }, 10000));
            EXPECT_NE(data.bPauseChecks.load(), 0);
            // A check asked for while the window is open waits, and the worker with it: over
            // a second and a half in which this thread sleeps, the process stays all but idle.
            data.nCheckRequest = 1;
            const double cpuBefore = ProcessCpuSeconds();
            QEventLoop idle;
            QTimer::singleShot(1500, &idle, &QEventLoop::quit);
            idle.exec();
            EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.75);
            EXPECT_EQ(server.Accepted(), connections);
            EXPECT_EQ(data.bCheckRunning.load(), 0);
        }
        EXPECT_EQ(data.bPauseChecks.load(), 0);
        // Closed: the check asked for runs.
        ASSERT_TRUE(RunEventsUntil([&] { return server.Accepted() == connections + 1 && data.bCheckRunning.load() != 0; },
                                   30000));
    }

    SetSettingsMailCheckWorker(nullptr);
    SetShuttingDown(TRUE);
    worker.Stop();
    EXPECT_TRUE(worker.WaitForEnd(5000));
    SetShuttingDown(FALSE);
    DialogService::SetPresenter(nullptr);
}

} // namespace
