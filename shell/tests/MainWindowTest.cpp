// The main window and the start-up checks in-process: command lines, the last-run date, the
// activity log, the published handle, the hidden start and the order of the shut-down.
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/DialogTestSupport.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "mail/worker/IMailCheckWorker.h"
#include "mail/accounts/IMessageListStore.h"
#include "shell/SecurityLock.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "shell/CTrayArea.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Reads the registry and not the window object, so a check sees what another program looking for
// the main window would find.
QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// The presenter is a member, so it outlives the windows that a test body creates, and TearDown
// unhooks it before the fixture itself goes. The start-up password is switched off because the
// tests decide for themselves which boxes come up.
class MainWindow : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        DialogService::SetPresenter(&m_presenter);
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    void TearDown() override
    {
        DialogService::SetPresenter(nullptr);
        // The closing state belongs to the whole process, so a test that ran a shut-down could
        // otherwise pass it on to the next one.
        DialogService::SetClosing(false);
    }

    ScriptedDialogPresenter m_presenter;
};

// The shut-down's view of the worker and the lists, recording what it is asked to do.
struct Recorder {
    // The worker and the store write into this one list, which makes the order of calls between
    // the two checkable, not just the order within each.
    std::vector<std::string> events;
};

class RecordingWorker : public IMailCheckWorker {
public:
    RecordingWorker(Recorder& recorder, bool endsInTime) : m_recorder(recorder), m_endsInTime(endsInTime) {}
    void Start(HWND mainWindow) override { m_recorder.events.push_back(mainWindow != 0 ? "start" : "start-without-window"); }
    void Cancel() override
    {
        // The entry tells whether the shut-down flag was already up when the cancel arrived. A
        // worker that reacts to the cancel by asking for the flag must find it set.
        m_recorder.events.push_back(CPropertyAPPLICATION::IsShuttingDown() ? "cancel-after-flag" : "cancel");
    }
    bool WaitForEnd(DWORD timeoutMs) override
    {
        // Returns at once whatever the timeout; the time asked for is only noted. With
        // m_endsInTime false this plays a worker that outlasts the wait, without costing the test
        // five seconds.
        m_recorder.events.push_back("wait " + std::to_string(timeoutMs));
        return m_endsInTime;
    }

private:
    Recorder& m_recorder;
    bool m_endsInTime;
};

class RecordingLists : public IMessageListStore {
public:
    explicit RecordingLists(Recorder& recorder) : m_recorder(recorder) {}
    CCriticalSection& ListLock() override { return m_lock; }
    void Save() override
    {
        // Another thread (a worker still running) must not get at the lists meanwhile.
        bool otherThreadGotIn = false;
        // The probe needs a thread of its own, since a critical section lets its owner enter again
        // and a TryLock from here would prove nothing. The join keeps Save from returning before
        // the probe is done and makes the plain bool readable afterwards.
        std::thread([&] {
            otherThreadGotIn = m_lock.TryLock() != FALSE;
            if (otherThreadGotIn)
                m_lock.Unlock();
        }).join();
        m_recorder.events.push_back(otherThreadGotIn ? "save-unlocked" : "save-locked");
    }
    BOOL SwapOutAndSave(BOOL bForce) override
    {
        m_recorder.events.push_back(bForce ? "swap-out-forced" : "swap-out");
        return TRUE;
    }

private:
    Recorder& m_recorder;
    CCriticalSection m_lock;
};
} // namespace

TEST(StartUp, CommandLines)
{
    EXPECT_EQ(CQuillonApp::JoinCommandLine({QStringLiteral("--start2")}), QStringLiteral("--start2"));
    // An argument with a space is put in quotes so that it stays one piece in the joined line;
    // StoredMessagePath takes the quotes off again.
    EXPECT_EQ(CQuillonApp::JoinCommandLine({QStringLiteral("/m/a b.cv_mail")}), QStringLiteral("\"/m/a b.cv_mail\""));
    EXPECT_TRUE(CQuillonApp::CommandLineRefusal(QStringLiteral("--start2")).isEmpty());
    const QString notThisWay = QStringLiteral(
        "XXX calvoro.exe file can't be used to start Calvoro application.\nPlease use Launch.exe file to do it.");
    // The accepted switch is compared exactly: an extra argument, other letter case or a single
    // dash gets the same refusal as an empty line.
    for (const char* line : {"", "--start2 x", "--START2", "-start2"})
        EXPECT_EQ(CQuillonApp::CommandLineRefusal(QString::fromLatin1(line)), notThisWay) << line;
    EXPECT_EQ(CQuillonApp::CommandLineRefusal(QStringLiteral("--start")),
              QStringLiteral("XXX Installation of Calvoro was not fully complete. Make sure that Calvoro is shut down, "
                             "go to www.calvoro.com and download full instalation package and install it over again."));

    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"--start2", ""},
        {"\"/home/u/my mail.cv_mail\"", "/home/u/my mail.cv_mail"},
        {"/home/u/mail.cv_mail", "/home/u/mail.cv_mail"}, // no quotes: nothing is cut
        {"\"/home/u/mail.cv_mail", "/home/u/mail.cv_mail"},
    };
    // A closing quote may be missing: the fourth case loses its opening quote and keeps the whole
    // path. The start switch is no path and gives an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(CQuillonApp::StoredMessagePath(QString::fromLatin1(c.line)), QString::fromLatin1(c.path)) << c.line;
}

TEST(StartUp, LastRunDateWarning)
{
    const double now = 45000.5; // noon
    struct Case {
        QString lastRun;
        bool warns;
    };
    // The two sides differ by design of the check: 90 days back (44910.5) warns, 90 days ahead
    // (45090.5) does not and 91 does. Zero, negative, empty and unreadable values count as no date
    // at all, so -5000 stays quiet although it lies far in the past.
    const Case cases[] = {
        {QString::number(now - 89, 'f', 6), false}, {QString::number(now - 90, 'f', 6), true},
        {QString::number(now + 90, 'f', 6), false}, {QString::number(now + 91, 'f', 6), true},
        {QStringLiteral("0"), false},               {QStringLiteral("-5000"), false},
        {QString(), false},                         {QStringLiteral("garbage"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQuillonApp::LastRunNeedsWarning(c.lastRun, now), c.warns) << c.lastRun.toStdString();
}

TEST(ActivityLog, NewestFirstAndTrimmed)
{
    ClearActivityLog();
    AddActivityLogLine(u"first");
    const QString one = GetActivityLogText();
    ASSERT_TRUE(one.endsWith(QStringLiteral("  first\r\n")));
    // What an entry adds to its text: the time stamp, two spaces and the line break. The 5 is the
    // length of "first". Measuring it lets the next entries be built to an exact size.
    const qsizetype overhead = one.size() - 5;

    ClearActivityLog();
    // The temporary QString lives until the end of the full expression, so the pointer from
    // utf16() holds for the duration of the call.
    AddActivityLogLine(reinterpret_cast<LPCWSTR>(QString(6990 - overhead, QLatin1Char('a')).utf16()));
    ASSERT_EQ(GetActivityLogText().size(), 6990);
    AddActivityLogLine(reinterpret_cast<LPCWSTR>(QString(20 - overhead, QLatin1Char('b')).utf16()));
    const QString log = GetActivityLogText();
    // The log stands at 6990 characters, still uncut, and the new entry has 20. Those 7010 bring
    // on the trimming: 6000 characters stay and the five of "[...]" follow. The oldest text is
    // lost, as new entries go in front.
    EXPECT_EQ(log.size(), 6005);
    EXPECT_TRUE(log.endsWith(QStringLiteral("aaa[...]")));
    EXPECT_TRUE(log.left(20).endsWith(QStringLiteral("b\r\n")));

    ClearActivityLog();
    AddActivityLogLine(u"");
    AddActivityLogLine(nullptr);
    // Empty and null texts give a bare line break without a time stamp.
    EXPECT_EQ(GetActivityLogText(), QStringLiteral("\r\n\r\n"));

    // Lines come from several threads at once; the log stays whole and bounded.
    ClearActivityLog();
    // 1200 lines of at least 20 characters make 24000 or more, so trimming happens many times
    // while the threads compete.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 300; ++i)
                AddActivityLogLine(u"checking account 1");
        });
    for (auto& thread : threads)
        thread.join();
    const QString busy = GetActivityLogText();
    EXPECT_LE(busy.size(), 7000);
    EXPECT_TRUE(busy.endsWith(QStringLiteral("[...]")));
    // Equal counts mean that each line break directly follows a complete text, so no two entries
    // ran into each other. The piece cut off at the end has no line break and does not disturb the
    // count.
    EXPECT_EQ(busy.count(QStringLiteral("checking account 1\r\n")), busy.count(QStringLiteral("\r\n")));
}

TEST_F(MainWindow, PublishesHandleAndStaysHiddenUnlessAsked)
{
    WriteRegInt(u"APPLICATION_DONT_HIDE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    HWND handle = 0;
    Recorder recorder;
    // Declared outside the inner block because the window keeps a pointer to it. The block ends
    // the window's life, and the checks after it see what its destructor did to the published
    // handle.
    RecordingLists lists(recorder);
    {
        CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
        sheet.SetTrayAvailable(true);
        sheet.SetMessageListStore(&lists);
        sheet.OnInitDialog();
        handle = sheet.GetSafeHwnd();
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(MainValue(u"HWND"), QString::number(handle));
        EXPECT_EQ(CPropertyAPPLICATION::MainWindowHandle(), handle);
        sheet.show();
        EXPECT_FALSE(sheet.isVisible()) << "the window starts in the tray, whoever shows it";
        sheet.ShowFromTray();
        EXPECT_TRUE(sheet.isVisible());
        // OK hides the window and does not end it; the handle remains valid until the block
        // closes.
        sheet.OnOK();
        EXPECT_FALSE(sheet.isVisible());
        // Hiding moves every large body out of memory at once.
        EXPECT_EQ(recorder.events, std::vector<std::string>{"swap-out-forced"});
    }
    EXPECT_EQ(MainValue(u"HWND"), QStringLiteral("0"));
    EXPECT_EQ(CPropertyAPPLICATION::MainWindowHandle(), 0u);
}

TEST_F(MainWindow, ShutdownStopsTheWorkerBeforeSavingUnderTheListLock)
{
    const QString temp = QString::fromUtf16(GetTempFilesFolder());
    // A folder that is not empty and a file, both starting with the temporary prefix, must go. The
    // third file has the same marker in the middle of its name and must stay, so the clean-up has
    // to match the start of the name.
    ASSERT_TRUE(QDir(temp).mkpath(QStringLiteral("_cv_tmp_##_1/inner")));
    QFile leftover(temp + QStringLiteral("/_cv_tmp_##_2.htm"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    QFile kept(temp + QStringLiteral("/keep_cv_tmp_##_.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    // Both rounds expect the same calls: a worker that hangs does not keep the lists from being
    // saved, which is why the save has to hold the lock.
    for (bool endsInTime : {true, false}) {
        SCOPED_TRACE(endsInTime ? "worker ends in time" : "worker hangs");
        Recorder recorder;
        RecordingWorker worker(recorder, endsInTime);
        RecordingLists lists(recorder);
        CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
        sheet.SetMailCheckWorker(&worker);
        sheet.SetMessageListStore(&lists);
        sheet.OnInitDialog();
        // The flag is static and the first round left it set, so in the second round this shows
        // that a new window starts with it cleared.
        EXPECT_FALSE(CPropertyAPPLICATION::IsShuttingDown());
        sheet.Shutdown();
        EXPECT_TRUE(CPropertyAPPLICATION::IsShuttingDown());
        const std::vector<std::string> expected = {"start", "cancel-after-flag", "wait 5000", "save-locked"};
        EXPECT_EQ(recorder.events, expected);
    }
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/_cv_tmp_##_1")));
    EXPECT_FALSE(QFileInfo::exists(leftover.fileName()));
    EXPECT_TRUE(QFileInfo::exists(kept.fileName()));
}

// A worker thread that asks one question and ends when it has its answer.
class AskingWorker : public IMailCheckWorker {
public:
    // Destroying a std::thread that is still joinable would terminate the process.
    ~AskingWorker() override
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    void Start(HWND) override
    {
        m_thread = std::thread([this] {
            answer = DialogService::MessageBox(QStringLiteral("Delete it from the server ?"), QString(), MB_YESNO);
            // Set after the answer is stored, so whoever sees the end can also read the answer.
            m_ended = true;
        });
    }
    void Cancel() override {}
    bool WaitForEnd(DWORD timeoutMs) override
    {
        // The box is shown by the thread that waits here. It must go on serving calls from the
        // worker while waiting, or each thread would wait for the other until the timeout.
        return WaitAnsweringSends([this] { return m_ended.load(); }, timeoutMs) != FALSE;
    }
    // -1 stands for no answer yet, which keeps it apart from the 0 checked at the end.
    std::atomic<int> answer {-1};

private:
    std::thread m_thread;
    std::atomic<bool> m_ended {false};
};

TEST_F(MainWindow, ShutdownWithTheWorkersBoxOpenDoesNotHang)
{
    AskingWorker worker;
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.SetMailCheckWorker(&worker);
    m_presenter.HoldNextBox();
    sheet.OnInitDialog();
    // The user quits while the worker's box is open: the shut-down runs inside the box's loop.
    QElapsedTimer shutdownTime;
    bool shutDown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!m_presenter.IsHoldingBox())
            return;
        // Stopped before the shut-down, which may run events itself; another tick would start it a
        // second time.
        poll.stop();
        shutdownTime.start();
        sheet.Shutdown();
        shutDown = true;
    });
    poll.start(10);
    QElapsedTimer limit;
    limit.start();
    // Both ends are awaited, the shut-down and the box it runs inside. The limit turns a hang into
    // a failed check.
    while (!(shutDown && !m_presenter.IsHoldingBox()) && limit.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(shutDown);
    EXPECT_FALSE(m_presenter.IsHoldingBox());
    // The worker had its answer at once instead of the whole wait of the shut-down.
    EXPECT_LT(shutdownTime.elapsed(), CPropertyAPPLICATION::WORKER_WAIT_MS);
    // 0 is neither IDYES nor IDNO, so a box closed by the shut-down cannot pass for consent to
    // delete.
    EXPECT_EQ(worker.answer.load(), 0);
    EXPECT_TRUE(m_presenter.Shown().contains(QStringLiteral("close-all")));
}

TEST_F(MainWindow, WorkerShowsTheNewMailIconWithTheUnreadCount)
{
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.OnInitDialog();
    {
        std::vector<MAILDETAILS>& list = TheEmailData().lists[0];
        // Three messages with one read: two unread, three in all, and none in the slot next to it.
        list.assign(3, MAILDETAILS());
        list[0].bRead = TRUE;
    }
    EmailDataMailCounts counts;
    EXPECT_EQ(counts.SlotMessages(0, true), 2);
    EXPECT_EQ(counts.SlotMessages(0, false), 3);
    EXPECT_EQ(counts.SlotMessages(1, false), 0);

    // The worker calls from its own thread; the icon changes on the window's thread.
    std::thread worker([&sheet] { sheet.ShowNewMailIcon(QStringLiteral("New: 2"), true); });
    worker.join();
    // The call from the worker has only queued the change, so the join could return without this
    // thread handling events. The icon appears once the queue is processed.
    EXPECT_FALSE(sheet.Tray()->IsNewMailIconShown());
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.Tray()->IsNewMailIconShown());
    EXPECT_EQ(sheet.Tray()->NewMailIcon().toolTip(), QStringLiteral("New: 2"));
    // The mail lists are global and would carry these messages into later tests.
    TheEmailData().lists[0].clear();
    sheet.OnOK();
}

TEST_F(MainWindow, Screenshot)
{
    WriteRegInt(u"APPLICATION_DONT_HIDE", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.OnInitDialog();
    EXPECT_TRUE(sheet.isVisible()) << "asked to show at start, with no password to ask";
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Calvoro 5.2"));
    // Translated from the language file (with an accelerator letter).
    EXPECT_EQ(sheet.findChild<QWidget*>(QStringLiteral("1"))->property("text").toString().remove(QLatin1Char('&')),
              QStringLiteral("Minimize to system tray"));
    DialogTest::SaveScreenshot(&sheet, QStringLiteral("main_window"));
    sheet.OnOK();
    // The setting outlasts the window, and a later test in this process would start with a visible
    // one.
    WriteRegInt(u"APPLICATION_DONT_HIDE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
