// Window handles and messages: posts and sends across threads, timers, the thread queue,
// the per-user socket between processes, and the dialog service.
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/RuntimeFolder.h"
#include "platform/SharedMemoryBlock.h"
#include "platform/ThreadMessageQueue.h"
#include "platform/WindowMessageWire.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr UINT WM_TEST_VALUE = WM_USER + 7;
constexpr UINT WM_TEST_ECHO = WM_USER + 8;
// WM_WAKE_UP and WM_COMPOSE are on the list that the CrossProcess window accepts from other
// processes; the two test messages above are only used between threads of this process.
constexpr UINT WM_WAKE_UP = 0x400;
constexpr UINT WM_COMPOSE = 0x40D;
const QString kMainTitle = QStringLiteral("Calvoro 5.2");
const QString kBlockName = QStringLiteral("CV-EMAIL-6F9E-45fa-897C-D392F73A0F2F");

// Guards g_log, because Qt calls the message handler on whichever thread writes the log line.
QMutex g_logMutex;
QStringList g_log;

void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_logMutex);
    g_log.append(text);
}

// Searches everything logged since the handler was installed. Nothing here empties g_log, so a
// match may also come from an earlier test; pick text that only the case at hand produces.
bool LogContains(const QString& part)
{
    QMutexLocker lock(&g_logMutex);
    return std::any_of(g_log.begin(), g_log.end(), [&](const QString& line) { return line.contains(part); });
}

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // QCoreApplication keeps references to argc and argv for its whole life, so they are
        // static and outlast this call.
        static int argc = 1;
        static char name[] = "messaging_test";
        static char* argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
        qInstallMessageHandler(CaptureLog);
    }
    void TearDown() override
    {
        delete m_app;
    }

private:
    QCoreApplication* m_app = nullptr;
};
// Registers the environment during static initialisation, before the tests run, so no main
// function is needed here. GoogleTest takes ownership of the object; the constant exists only to
// make the call happen.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the calling thread's event loop until the condition holds; FALSE after the time-out.
bool SpinUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    // The condition is checked before the clock, so one that already holds succeeds without
    // running the loop. With a condition that is always false this serves as a timed pump:
    // SpinUntil([] { return false; }, 50) handles events for about 50 ms, which is how tests show
    // that nothing more arrives.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the short sleep keeps the wait
        // from taking a whole core.
        QThread::msleep(1);
    }
    return true;
}

// A worker thread with a window of its own, running its message loop until WM_QUIT.
class WindowThread {
public:
    explicit WindowThread(WindowProcedure procedure)
    {
        // The window is made inside the thread so that this thread owns it and its loop serves it.
        // The thread starts in the constructor body, not in the initialiser list, because m_thread
        // is declared before m_hwnd and m_exitCode, which must be initialised before the thread
        // writes them.
        m_thread = std::thread([this, procedure] {
            WindowHandle window(procedure);
            m_hwnd = window.Handle();
            m_exitCode = RunMessageLoop();
        });
        // Waits until the worker has published its handle, so Handle() is never 0 for a
        // constructed object.
        while (m_hwnd == 0)
            std::this_thread::yield();
    }
    ~WindowThread()
    {
        // After Join() the thread is no longer joinable, so nothing is posted to the ended loop
        // and the thread is not joined twice.
        if (m_thread.joinable()) {
            PostMessage(m_hwnd, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }
    // Does not ask the loop to end: the caller must have posted WM_QUIT first, or this waits for
    // ever. May be called once only, as joining a second time throws.
    int Join()
    {
        m_thread.join();
        return m_exitCode;
    }
    HWND Handle() const { return m_hwnd; }

private:
    std::thread m_thread;
    // Written by the worker while the constructor polls it, hence atomic; 0 means the window does
    // not exist yet. m_exitCode can be a plain int because it is read only after the join.
    std::atomic<HWND> m_hwnd {0};
    int m_exitCode = -1;
};
} // namespace

TEST(Messaging, WorkerPostsReachTheWindowOnItsThreadInOrder)
{
    std::vector<WPARAM> received;
    bool allOnMainThread = true;
    const auto mainThread = std::this_thread::get_id();
    WindowHandle window([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_TEST_VALUE) {
            received.push_back(wParam);
            allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
        }
        return 0;
    });
    const HWND hwnd = window.Handle();
    ASSERT_NE(hwnd, 0u);
    EXPECT_TRUE(IsWindow(hwnd));

    // The worker is joined before the main thread runs its loop, so all five posts are already
    // waiting when SpinUntil starts. The vector needs no lock as long as the procedure runs on the
    // main thread, which the test checks too.
    std::thread worker([hwnd] {
        for (WPARAM i = 1; i <= 5; ++i)
            EXPECT_TRUE(PostMessage(hwnd, WM_TEST_VALUE, i, 0));
    });
    worker.join();
    ASSERT_TRUE(SpinUntil([&] { return received.size() == 5; }));
    EXPECT_EQ(received, (std::vector<WPARAM> {1, 2, 3, 4, 5}));
    EXPECT_TRUE(allOnMainThread);
}

TEST(Messaging, SendReturnsTheValueComputedOnTheWindowsThread)
{
    std::thread::id handledOn;
    WindowThread worker([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        handledOn = std::this_thread::get_id();
        return message == WM_TEST_VALUE ? static_cast<LRESULT>(wParam) * 1000 + lParam : -1;
    });
    // 42 * 1000 + 7 gives 42007, so both parameters must have reached the procedure and its result
    // must have come back.
    EXPECT_EQ(SendMessage(worker.Handle(), WM_TEST_VALUE, 42, 7), 42007);
    EXPECT_NE(handledOn, std::this_thread::get_id());

    // On the window's own thread the procedure is called at once.
    WindowHandle local([](UINT, WPARAM wParam, LPARAM) -> LRESULT { return static_cast<LRESULT>(wParam) + 1; });
    EXPECT_EQ(SendMessage(local.Handle(), WM_TEST_VALUE, 9, 0), 10);
}

TEST(Messaging, TwoThreadsSendingToEachOtherDoNotLockUp)
{
    // The main window answers the echo; the worker's window sends to the main window while
    // the main thread is itself waiting for the worker's answer.
    WindowHandle mainWindow([](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        return message == WM_TEST_ECHO ? static_cast<LRESULT>(wParam) * 2 : 0;
    });
    const HWND mainHwnd = mainWindow.Handle();
    WindowThread worker([mainHwnd](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message != WM_TEST_VALUE)
            return 0;
        return SendMessage(mainHwnd, WM_TEST_ECHO, wParam, 0) + 1;
    });
    // The nested sends give 20 * 2 = 40 from the main window, and the worker adds 1. The main
    // thread must answer the inner send while blocked in this outer one, or both would wait on
    // each other.
    EXPECT_EQ(SendMessage(worker.Handle(), WM_TEST_VALUE, 20, 0), 41);
}

TEST(Messaging, DeadHandlesAnswerZeroAndDoNothing)
{
    // Both counting windows below share this counter; it must still be 0 once the queued post has
    // had its chance to arrive.
    int calls = 0;
    HWND dead = 0;
    {
        WindowHandle window([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; });
        dead = window.Handle();
    }
    EXPECT_FALSE(IsWindow(dead));
    EXPECT_EQ(SendMessage(dead, WM_TEST_VALUE, 1, 1), 0);
    EXPECT_FALSE(PostMessage(dead, WM_TEST_VALUE, 1, 1));
    EXPECT_FALSE(IsWindow(0));
    EXPECT_EQ(SendMessage(0, WM_TEST_VALUE, 0, 0), 0);

    // A post that was queued before the window went away is dropped.
    {
        WindowHandle window([&](UINT, WPARAM, LPARAM) -> LRESULT { return ++calls; });
        EXPECT_TRUE(PostMessage(window.Handle(), WM_TEST_VALUE, 0, 0));
    }
    // Gives the post made just before its window was destroyed a chance to be delivered; without
    // this the check on calls would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);

    // A send waiting for a thread that ended without answering gets 0 instead of hanging.
    // The owner ends only once the send is queued for it.
    std::atomic<HWND> orphan {0};
    std::thread owner([&] {
        WindowHandle window([](UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
        orphan = window.Handle();
        // Watches the queue without serving it, so the send is still unanswered when the window
        // and then the thread go away. The procedure would have returned 5, so a result of 0 shows
        // that it was not called.
        while (!ThreadMessageQueue::Current()->HasWaitingSends())
            std::this_thread::yield();
    });
    while (orphan == 0)
        std::this_thread::yield();
    std::thread sender([&] { EXPECT_EQ(SendMessage(orphan, WM_TEST_VALUE, 0, 0), 0); });
    // The owner ends only after it has seen the sender's message, so the sender has to be started
    // before this join.
    owner.join();
    sender.join();
}

TEST(Messaging, TimersFireUntilKilled)
{
    int ticks = 0;
    // Declared before the window because the procedure needs the handle to kill its own timer,
    // while the handle is known only after the window has been constructed.
    HWND hwnd = 0;
    WindowHandle window([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_TIMER && wParam == 3 && ++ticks == 3)
            KillTimer(hwnd, 3);
        return 0;
    });
    hwnd = window.Handle();
    EXPECT_EQ(SetTimer(hwnd, 3, 20), 3u);
    ASSERT_TRUE(SpinUntil([&] { return ticks == 3; }));
    // 120 ms is room for six more periods of 20 ms, so a timer that outlived KillTimer would push
    // ticks past 3.
    SpinUntil([] { return false; }, 120);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(KillTimer(hwnd, 3));

    // Only the window's own thread may arm its timers.
    UINT_PTR fromWorker = 1;
    // fromWorker starts at 1, so the 0 expected next can only have come from SetTimer.
    std::thread([&] { fromWorker = SetTimer(hwnd, 4, 20); }).join();
    EXPECT_EQ(fromWorker, 0u);

    // A window that goes away takes its timers with it.
    int orphanTicks = 0;
    {
        WindowHandle shortLived([&](UINT message, WPARAM, LPARAM) -> LRESULT {
            orphanTicks += message == WM_TIMER;
            return 0;
        });
        SetTimer(shortLived.Handle(), 1, 10);
    }
    // The window died before the loop ran again. Sixty milliseconds would hold several 10 ms ticks
    // if its timer were still alive.
    SpinUntil([] { return false; }, 60);
    EXPECT_EQ(orphanTicks, 0);
}

TEST(Messaging, QuitEndsTheWorkersLoopAndPeekFilters)
{
    WindowThread worker([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // The wParam of WM_QUIT becomes the result of RunMessageLoop, which the thread stores as its
    // exit code; so 17 comes back from Join().
    EXPECT_TRUE(PostMessage(worker.Handle(), WM_QUIT, 17, 0));
    EXPECT_EQ(worker.Join(), 17);

    WindowHandle first([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    WindowHandle second([](UINT, WPARAM wParam, LPARAM) -> LRESULT { return static_cast<LRESULT>(wParam); });
    PostMessage(first.Handle(), WM_TEST_VALUE, 1, 0);
    PostMessage(second.Handle(), WM_TEST_ECHO, 2, 0);
    MSG message;
    // The handle filter picks the second window's message although the first window's was posted
    // earlier. A message range of 0 to 0 means no filter by message.
    ASSERT_TRUE(PeekMessage(&message, second.Handle(), 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TEST_ECHO);
    // PeekMessage only takes the message out of the queue; the procedure runs here, and its
    // result, the wParam 2, is handed back.
    EXPECT_EQ(DispatchMessage(&message), 2);
    EXPECT_FALSE(PeekMessage(&message, second.Handle(), 0, 0, PM_REMOVE));
    // PM_NOREMOVE leaves the message queued, so the unfiltered peek after it still finds it and
    // the last one finds the queue empty.
    ASSERT_TRUE(PeekMessage(&message, 0, WM_TEST_VALUE, WM_TEST_VALUE, PM_NOREMOVE));
    EXPECT_EQ(message.hwnd, first.Handle());
    ASSERT_TRUE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&message, 0, 0, 0, PM_REMOVE));
}

TEST(Messaging, GuiWaitAnswersAWorkersSend)
{
    // The GUI thread waits for a worker that needs the GUI window's answer to finish.
    std::atomic<bool> finished {false};
    WindowHandle status([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    const HWND hwnd = status.Handle();
    std::thread worker([&] {
        SendMessage(hwnd, WM_TEST_VALUE, 50, 0);
        finished = true;
    });
    // A plain join here would hang: the worker cannot finish before this thread has answered its
    // send. The wait answers sends while it checks the condition.
    EXPECT_TRUE(WaitAnsweringSends([&] { return finished.load(); }, 5000));
    worker.join();
    // A condition that never holds ends the wait with FALSE after 30 ms.
    EXPECT_FALSE(WaitAnsweringSends([] { return false; }, 30));
}

TEST(Messaging, WaitConditionMayPostAndSendToItsOwnThread)
{
    // A condition that reaches this thread's own windows, as a character does when its
    // requests complete while it is being put away.
    int sent = 0;
    WindowHandle page([&sent](UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_TEST_ECHO)
            ++sent;
        return 0;
    });
    int looks = 0;
    EXPECT_TRUE(WaitAnsweringSends(
        [&] {
            PostMessage(page.Handle(), WM_TEST_VALUE, 0, 0);
            SendMessage(page.Handle(), WM_TEST_ECHO, 0, 0);
            // The condition holds on its third call, so there are three posts and three sends.
            // Each send runs the procedure at once on this thread, which makes sent 3 by the time
            // the wait returns.
            return ++looks == 3;
        },
        5000));
    EXPECT_EQ(sent, 3);
    int posted = 0;
    MSG message;
    // The wait must leave posted messages queued instead of dispatching them, so all three are
    // still here to be taken out and counted.
    while (PeekMessage(&message, page.Handle(), WM_TEST_VALUE, WM_TEST_VALUE, PM_REMOVE))
        ++posted;
    EXPECT_EQ(posted, 3);
}

TEST(Messaging, HandleLeadsBackToItsObjectOnItsOwnThreadOnly)
{
    auto widget = std::make_unique<QObject>();
    WindowHandle named([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    WindowHandle unnamed([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    named.SetObject(widget.get());
    EXPECT_EQ(WindowObject(named.Handle()), widget.get());
    EXPECT_EQ(WindowObject(unnamed.Handle()), nullptr);
    EXPECT_EQ(WindowObject(0), nullptr);
    // The exclusive-or flips the upper 12 bits and keeps the lower 20, so the rest of the number
    // still matches a live window here, and the lookup must nevertheless refuse it.
    EXPECT_EQ(WindowObject(named.Handle() ^ 0xFFF00000u), nullptr) << "another process's handle";
    // Starts non-null, so the nullptr checked after the join must have been returned by the lookup
    // on the other thread.
    QObject* seenElsewhere = widget.get();
    std::thread([&] { seenElsewhere = WindowObject(named.Handle()); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
    // The object goes first and the window stays: the lookup must then give nullptr and not a
    // dangling pointer.
    widget.reset();
    EXPECT_EQ(WindowObject(named.Handle()), nullptr) << "the object is gone";
}

TEST(Messaging, SharedMemoryBlockIsSharedAndNamesAreChecked)
{
    SharedMemoryBlock writer;
    SharedMemoryBlock reader;
    ASSERT_TRUE(writer.CreateOrOpen(kBlockName, 1040));
    ASSERT_TRUE(reader.CreateOrOpen(kBlockName, 1040));
    std::strcpy(reinterpret_cast<char*>(writer.Data()), "mailto:a@example.org");
    EXPECT_STREQ(reinterpret_cast<const char*>(reader.Data()), "mailto:a@example.org");
    SharedMemoryBlock bad;
    EXPECT_FALSE(bad.CreateOrOpen(QStringLiteral("../escape"), 16));
    EXPECT_FALSE(bad.CreateOrOpen(QStringLiteral("a/b"), 16));
    EXPECT_FALSE(bad.CreateOrOpen(QStringLiteral("ok"), 0));
}

// The second process of the cross-process tests; it runs only when started by them.
TEST(CrossProcessChild, Run)
{
    // RunChild sets this variable. In an ordinary run it is empty and the test skips itself; in a
    // child, a failed check gives a non-zero exit code, which the parent test sees.
    const QByteArray mode = qgetenv("CALVORO_MSG_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "started only as a child";
    const HWND target = FindWindow(kMainTitle);
    ASSERT_NE(target, 0u);
    ASSERT_TRUE(IsWindow(target));
    ASSERT_FALSE(IsWindowOfThisProcess(target));
    if (mode == "wake") {
        EXPECT_TRUE(PostMessage(target, WM_WAKE_UP, static_cast<WPARAM>(-1), 513));
    } else if (mode == "compose") {
        SharedMemoryBlock block;
        ASSERT_TRUE(block.CreateOrOpen(kBlockName, 1040));
        // The text is written before the post, because the receiving procedure reads the block as
        // soon as WM_COMPOSE is delivered.
        std::strcpy(reinterpret_cast<char*>(block.Data()), "mailto:someone@example.org?subject=Hi");
        EXPECT_TRUE(PostMessage(target, WM_COMPOSE, 0, 0));
    } else if (mode == "pointer") {
        // A message the window does not take from other processes.
        EXPECT_FALSE(PostMessage(target, 0x41A, 1, 0x1234));
        // WM_WAKE_UP is on the accept list, but that lets in posts, not sends from another
        // process. The window's procedure also returns 0, so it is the parent's check for an empty
        // received list that shows the send did not get through.
        EXPECT_EQ(SendMessage(target, WM_WAKE_UP, 0, 0), 0);
    } else if (mode == "quit") {
        EXPECT_TRUE(PostMessage(target, WM_QUIT, 3, 0));
    }
}

class CrossProcess : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<WindowHandle>(
            [this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                received.push_back({message, wParam, lParam});
                if (message == WM_COMPOSE) {
                    SharedMemoryBlock block;
                    // The length is capped at 1039, one less than the block, so the copy stops at
                    // the terminator or at the last usable byte if there is none.
                    if (block.CreateOrOpen(kBlockName, 1040))
                        composeText = QByteArray(reinterpret_cast<const char*>(block.Data()),
                                                 qstrnlen(reinterpret_cast<const char*>(block.Data()), 1039));
                }
                return 0;
            },
            kMainTitle);
        // Messages outside this list are refused when they come from another process. WM_QUIT has
        // to be named as well for the quit test to work.
        window->AcceptFromOtherProcesses({WM_WAKE_UP, WM_COMPOSE, WM_QUIT});
    }

    int RunChild(const char* mode)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CALVORO_MSG_CHILD"), QString::fromLatin1(mode));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same executable again, limited to the child test, with the mode passed in
        // the environment.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrossProcessChild.Run")});
        // A result of -1 covers both a child still running after 30 seconds and one that crashed,
        // so callers only compare with 0.
        if (!child.waitForFinished(30000))
            return -1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }

    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::unique_ptr<WindowHandle> window;
    std::vector<Received> received;
    QByteArray composeText;
};

TEST_F(CrossProcess, SecondCopyWakesTheFirstAndHandsOverAComposeRequest)
{
    ASSERT_EQ(RunChild("wake"), 0);
    ASSERT_TRUE(SpinUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].message, WM_WAKE_UP);
    // The child sent -1 converted to WPARAM; the cast looks at the low 32 bits as a signed number,
    // so the check does not depend on the upper half.
    EXPECT_EQ(static_cast<int32_t>(received[0].wParam), -1);
    EXPECT_EQ(received[0].lParam, 513);

    ASSERT_EQ(RunChild("compose"), 0);
    ASSERT_TRUE(SpinUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1].message, WM_COMPOSE);
    EXPECT_EQ(composeText, "mailto:someone@example.org?subject=Hi");
}

TEST_F(CrossProcess, MessagesTheWindowDoesNotTakeAreRefused)
{
    ASSERT_EQ(RunChild("pointer"), 0);
    SpinUntil([] { return false; }, 50);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(LogContains(QStringLiteral("refused message")));
}

TEST_F(CrossProcess, QuitRequestEndsTheMainLoop)
{
    // Queued with no delay so that the child starts only once exec() is running and there is a
    // main loop for the quit to end.
    QTimer::singleShot(0, [this] { EXPECT_EQ(RunChild("quit"), 0); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(-1);
    });
    // Ends the loop with -1 if no quit arrives. The expected 3 is the wParam the child posts with
    // WM_QUIT, so the two outcomes cannot be confused.
    watchdog.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 3);
    EXPECT_FALSE(timedOut);
}

TEST_F(CrossProcess, MalformedRequestsAndForeignUsersAreRefused)
{
    const QString folder = RuntimeFolder::Path();
    // Sockets are listed by QDir only with the System filter. Exactly one is expected, the one
    // serving this process.
    const QStringList sockets = QDir(folder).entryList({QStringLiteral("windows-*.sock")}, QDir::System);
    ASSERT_EQ(sockets.size(), 1);
    const QByteArray path = QFile::encodeName(folder + u'/' + sockets.first());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The structure was zeroed, which supplies the terminator after the copied bytes; the path has
    // to be shorter than sun_path.
    std::memcpy(address.sun_path, path.constData(), path.size());

    // Connects, sends the bytes and gives the number of bytes that came back (-1 when the
    // connection failed).
    auto exchange = [&](const QByteArray& bytes) -> int {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            return -1;
        }
        send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
        // Closing the sending side marks the end of the request, so the server can tell a
        // truncated one from one whose rest is still on its way.
        shutdown(fd, SHUT_WR);
        char reply[64];
        // A refusing server closes without reading, which may reset the connection.
        const int got = static_cast<int>(recv(fd, reply, sizeof(reply), MSG_WAITALL));
        close(fd);
        // A reset counts as 0 bytes, the same as a plain close without an answer. That leaves -1
        // to mean only that the connection could not be made.
        return std::max(got, 0);
    };

    WireRequest post {};
    post.magic = WIRE_MAGIC;
    post.version = WIRE_VERSION;
    post.kind = 1;
    post.hwnd = window->Handle();
    post.message = WM_WAKE_UP;
    const QByteArray good(reinterpret_cast<const char*>(&post), sizeof(post));

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    WireRequest badKind = post;
    badKind.kind = 9;
    WireRequest longTitle = post;
    longTitle.kind = 3;
    // Announces a title of 1 GiB with no bytes behind it; the server must reject the length
    // instead of waiting for the data or reserving room for it.
    longTitle.titleBytes = 1u << 30;
    const std::vector<Case> malformed = {
        {"garbage", QByteArray(40, 'x')},
        {"short", good.left(12)},
        {"kind", QByteArray(reinterpret_cast<const char*>(&badKind), sizeof(badKind))},
        {"title", QByteArray(reinterpret_cast<const char*>(&longTitle), sizeof(longTitle))},
    };
    for (const auto& c : malformed)
        EXPECT_EQ(exchange(c.bytes), 0) << c.name;
    EXPECT_TRUE(LogContains(QStringLiteral("malformed message request")));
    // A valid request after the four malformed ones must still get a full reply, so a bad request
    // does not stop the server. The single entry in received then shows that none of the bad ones
    // was delivered.
    EXPECT_EQ(exchange(good), static_cast<int>(sizeof(WireReply)));
    ASSERT_TRUE(SpinUntil([&] { return received.size() == 1; }));

    if (geteuid() != 0)
        GTEST_SKIP() << "a foreign user needs root to be played";
    // Open the folders to everyone for a moment, as a careless set-up might.
    const QByteArray home = QFile::encodeName(QFileInfo(QFileInfo(folder).path()).path());
    const QByteArray runtime = QFile::encodeName(QFileInfo(folder).path());
    const QByteArray own = QFile::encodeName(folder);
    // Mode 0711 lets other users pass through a folder without listing it, and connecting needs
    // write permission on the socket itself. Without these changes the file system would stop the
    // child, and the server's own check of the user would not be reached.
    chmod(home.constData(), 0711);
    chmod(runtime.constData(), 0711);
    chmod(own.constData(), 0711);
    chmod(path.constData(), 0666);
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed first, since after setuid the process no longer has the right to do
        // it.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const int got = exchange(good);
        // Leaves with _exit so that the copied process does not run the parent's test and Qt
        // clean-up. Exit code 0 means connected but not answered, 1 means answered, 2 that the
        // user could not be changed and 3 that the connection failed.
        _exit(got == 0 ? 0 : got < 0 ? 3 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The modes are put back before the assertions, because a failing ASSERT returns from the test
    // at once.
    chmod(path.constData(), 0600);
    chmod(own.constData(), 0700);
    chmod(runtime.constData(), 0700);
    chmod(home.constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(LogContains(QStringLiteral("refused a message socket connection from user 65534")));
    SpinUntil([] { return false; }, 50);
    EXPECT_EQ(received.size(), 1u);
}

TEST(DialogService, AWorkerWaitsForTheScriptedAnswers)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    presenter.AnswerNextBox(IDYES);
    presenter.AnswerNextPassword(QStringLiteral("s3cret"));
    // No value stands for a cancelled prompt: AskPassword then returns false and leaves the
    // caller's string as it was.
    presenter.AnswerNextPassword(std::nullopt);
    presenter.CancelProgressAt(60);

    std::atomic<bool> done {false};
    int box = 0;
    QString password;
    bool firstPrompt = false;
    bool secondPrompt = true;
    std::vector<bool> cancelled;
    std::thread worker([&] {
        box = DialogService::MessageBox(QStringLiteral("Forward?"), QStringLiteral("QUESTION"), MB_YESNO | MB_ICONQUESTION);
        firstPrompt = DialogService::AskPassword(QStringLiteral("Password for a@b"), QStringLiteral("Login"), password);
        QString untouched = QStringLiteral("keep");
        secondPrompt = DialogService::AskPassword(QStringLiteral("Again"), QStringLiteral("Login"), untouched);
        EXPECT_EQ(untouched, QStringLiteral("keep"));
        const int id = DialogService::OpenProgress(QStringLiteral("Sending"), QStringLiteral("Connecting"));
        for (int percent : {0, 30, 60, 90})
            cancelled.push_back(DialogService::UpdateProgress(id, QStringLiteral("step"), percent));
        DialogService::CloseProgress(id);
        done = true;
    });
    // The loop must run here, since the presenter is called on this thread while the worker waits
    // for each answer; joining straight away would leave both waiting.
    ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
    worker.join();
    DialogService::SetPresenter(nullptr);

    EXPECT_EQ(box, IDYES);
    EXPECT_TRUE(firstPrompt);
    EXPECT_EQ(password, QStringLiteral("s3cret"));
    EXPECT_FALSE(secondPrompt);
    // The cancel set at 60 percent holds from then on: 0 and 30 go through, 60 and 90 both report
    // it.
    EXPECT_EQ(cancelled, (std::vector<bool> {false, false, true, true}));
    EXPECT_TRUE(presenter.AllOnOwnThread());
    EXPECT_EQ(presenter.Unscripted(), 0);
    // The last field is the style value: MB_YESNO (4) plus MB_ICONQUESTION (32) gives 36.
    EXPECT_EQ(presenter.Shown().first(), QStringLiteral("box|QUESTION|Forward?|36"));
    EXPECT_EQ(presenter.Shown().last(), QStringLiteral("progress-close|1"));

    // Without a presenter nothing is shown and nothing waits.
    EXPECT_EQ(DialogService::MessageBox(QStringLiteral("x"), QStringLiteral("y"), MB_OK), 0);
    EXPECT_EQ(DialogService::OpenProgress(QStringLiteral("x"), QStringLiteral("y")), 0);
}

TEST(DialogService, ClosingReleasesAWorkerWhoseBoxIsStillOpen)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    presenter.HoldNextBox();

    std::atomic<bool> done {false};
    int answer = -1;
    std::thread worker([&] {
        answer = DialogService::MessageBox(QStringLiteral("Delete?"), QStringLiteral("Q"), MB_YESNO);
        done = true;
    });
    // Shut-down begins inside the open box's loop and waits there for the worker, as the
    // main window does when the user quits with a box open.
    bool shutDown = false;
    BOOL workerEnded = FALSE;
    QTimer poll;
    // Fires inside the loop of the open box, as SpinUntil is what let the box open. The timer is
    // stopped first so that the nested wait does not start the shut-down a second time.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!presenter.IsHoldingBox())
            return;
        poll.stop();
        DialogService::SetClosing(true);
        // SetClosing has to come first: it releases the worker from its box, and only then can
        // done become true during this wait.
        workerEnded = WaitAnsweringSends([&] { return done.load(); }, 5000);
        shutDown = true;
    });
    poll.start(10);
    // Both parts are needed, because shutDown is set while still inside the box's loop, which has
    // yet to unwind. The limit of 10 seconds leaves room for the inner wait of up to 5.
    ASSERT_TRUE(SpinUntil([&] { return shutDown && !presenter.IsHoldingBox(); }, 10000));
    worker.join();
    EXPECT_TRUE(workerEnded);
    // 0 is neither IDYES nor IDNO, so a caller can tell a box closed by shut-down from a real
    // answer.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(presenter.Shown(), (QStringList {"box|Q|Delete?|4", "close-all"}));

    // While closing nothing more is shown, from any thread; progress reports a cancel.
    presenter.AnswerNextBox(IDYES);
    EXPECT_EQ(DialogService::MessageBox(QStringLiteral("x"), QStringLiteral("y"), MB_YESNO), 0);
    std::thread late([] {
        QString password;
        EXPECT_EQ(DialogService::MessageBox(QStringLiteral("x"), QStringLiteral("y"), MB_YESNO), 0);
        EXPECT_FALSE(DialogService::AskPassword(QStringLiteral("p"), QStringLiteral("c"), password));
        EXPECT_EQ(DialogService::OpenProgress(QStringLiteral("x"), QStringLiteral("y")), 0);
        EXPECT_TRUE(DialogService::UpdateProgress(1, QStringLiteral("x"), 10));
    });
    late.join();
    EXPECT_EQ(presenter.Shown().size(), 2);

    // A program that starts again shows its boxes.
    DialogService::SetClosing(false);
    EXPECT_EQ(DialogService::MessageBox(QStringLiteral("x"), QStringLiteral("y"), MB_YESNO), IDYES);
    DialogService::SetPresenter(nullptr);
}
