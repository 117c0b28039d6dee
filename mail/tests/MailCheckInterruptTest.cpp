// A mail check that ends early: cancelled or shut down while a slow server trickles a
// message. (Checks killed midway are the message-list kill test's.)
#include "mail/worker/CMailCheckWorker.h"

#include "foundation/HostMessages.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/tests/WorkerTestProgram.h"
#include "platform/DialogService.h"
#include "ScriptedPop3Peer.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const auto* const g_environment = testing::AddGlobalTestEnvironment(new WorkerTestProgram);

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
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    CheckEndCounter main;
    CMailCheckWorker worker;

    // Cancel: the account's check ends without an error box; the worker goes on.
    SlowServer first;
    first.Serve();
    SaveTestAccount(first.Port());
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
    SaveTestAccount(second.Port());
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
