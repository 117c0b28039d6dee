// The lock guard, the log file, the combo history and the balloon queue.
#include "foundation/BalloonQueue.h"
#include "foundation/CComboHistory.h"
#include "foundation/CLogFile.h"
#include "foundation/CSafeCriticalSection.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/CodePage.h"
#include "platform/Messaging.h"
#include "testsupport/TestHome.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// The marker text tells a file that cannot be opened from an empty one.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString TestPath(const char* name)
{
    return QString::fromStdString(TestHome::Root()) + u'/' + QLatin1String(name);
}
} // namespace

TEST(CSafeCriticalSection, GuardLocksOnceAndUnlocksWhatItHolds)
{
    CCriticalSection section;
    // Tries the section from a second thread, because the owning thread can enter a critical
    // section again and would find it free. The thread releases what it took and is joined before
    // the result is read.
    auto freeForOthers = [&] {
        bool free = false;
        std::thread([&] {
            free = section.TryLock();
            if (free)
                section.Unlock();
        }).join();
        return free;
    };
    {
        CSafeCriticalSection guard(section, TRUE);
        // The constructor has already locked because of TRUE. These two calls must not enter
        // again, or the single Unlock below would leave the section taken.
        guard.Lock();
        guard.Lock(5000);
        EXPECT_FALSE(freeForOthers());
        guard.Unlock();
        EXPECT_TRUE(freeForOthers());
        // A second Unlock has nothing to release and must leave the section's count alone.
        guard.Unlock();
        EXPECT_TRUE(freeForOthers());
        // Locked once more so that the destructor has something to release at the end of the
        // block.
        guard.Lock();
    }
    EXPECT_TRUE(freeForOthers());
    {
        // With FALSE the guard is just tied to the section, and locking is left to a later call.
        CSafeCriticalSection idle(section, FALSE);
        EXPECT_FALSE(idle.IsHeld());
    }
    // The hold state is the guard's: a second guard on the same thread enters as well and
    // the section stays taken until both have left.
    CSafeCriticalSection outer(section);
    {
        CSafeCriticalSection inner(section);
        EXPECT_TRUE(inner.IsHeld());
    }
    // The inner guard has undone its own entry, which leaves the outer one's.
    EXPECT_FALSE(freeForOthers());
    outer.Unlock();
    EXPECT_TRUE(freeForOthers());
}

TEST(CSafeCriticalSection, GuiWaitDoesNotLockUpWithAWorkerHoldingALock)
{
    // The worker holds the shared structure's lock while it sends progress to a status
    // window on the GUI thread; the GUI thread waits for the worker without the lock and
    // keeps answering sends, so both finish.
    int argc = 1;
    char name[] = "lock_log_history_test";
    char* argv[] = {name, nullptr};
    // Needs argc and argv for its whole life, so they are declared before it and destroyed after
    // it.
    QCoreApplication app(argc, argv);
    CCriticalSection accounts;
    int lastProgress = -1;
    // The handler runs on this thread, inside the wait below, so lastProgress can be a plain int
    // while finished, which the worker sets, has to be atomic.
    WindowHandle status([&](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == WM_WAIT_PROGRESS)
            lastProgress = static_cast<int>(lParam);
        return 0;
    });
    const HWND hwnd = status.Handle();
    std::atomic<bool> finished {false};
    std::thread worker([&] {
        CSafeCriticalSection guard(accounts);
        // Sends 0, 25, 50, 75 and 100. SendMessage returns after the handler has run, so the
        // worker holds the lock through five round trips to this thread.
        for (int percent = 0; percent <= 100; percent += 25)
            SendMessage(hwnd, WM_WAIT_PROGRESS, 0, percent);
        guard.Unlock();
        finished = true;
    });
    // A plain join here would leave the sends unanswered and stop both threads for good. The
    // waiting function answers them until the flag is set or ten seconds are over.
    EXPECT_TRUE(WaitAnsweringSends([&] { return finished.load(); }, 10000));
    worker.join();
    EXPECT_EQ(lastProgress, 100);
    // Taken after the worker has gone, to show that the section was given back.
    CSafeCriticalSection after(accounts);
    EXPECT_TRUE(after.IsHeld());
}

TEST(CLogFile, OpensOnlyWritableFilesAndCreatesOnRequest)
{
    const QString missing = TestPath("missing.log");
    CLogFile log;
    // With FALSE a missing file is an error and must not be created as a side effect. The write
    // after it fails too, as no file is open.
    EXPECT_FALSE(log.Open(Wide(missing), FALSE));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(log.Write(u"x", TRUE));
    ASSERT_TRUE(log.Open(Wide(missing), TRUE));
    EXPECT_TRUE(log.Write(u"first", TRUE));
    log.Close();

    const QString readOnly = TestPath("readonly.log");
    {
        QFile file(readOnly);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    // TRUE allows creating a file, not replacing one that cannot be written; the old content must
    // survive the failed call.
    EXPECT_FALSE(log.Open(Wide(readOnly), TRUE));
    EXPECT_EQ(ReadFile(readOnly), "old");

    // Backslashes in the path are folder separators.
    QString windowsStyle = missing;
    windowsStyle.replace(u'/', u'\\');
    // Reopening an existing file appends, so "first" is still there at the end.
    ASSERT_TRUE(log.Open(Wide(windowsStyle), FALSE));
    // FALSE leaves the line open and TRUE ends it with CR LF, so the two writes form one line. The
    // file is read back without a Close before it, so the text has to reach the disk by then.
    EXPECT_TRUE(log.Write(u"second", FALSE));
    EXPECT_TRUE(log.Write(u" part", TRUE));
    EXPECT_EQ(ReadFile(missing), "first\r\nsecond part\r\n");
}

TEST(CLogFile, WritesTheWholeConvertedText)
{
    // The code page is a setting for the whole process, so it is put back to 1252 at the end for
    // the tests that follow.
    SetSystemCodePage(1250);
    const QString path = TestPath("codepage.log");
    CLogFile log;
    ASSERT_TRUE(log.Open(Wide(path), TRUE));
    // Polish letters are one byte each in 1250; characters the page lacks become '?'.
    EXPECT_TRUE(log.Write(u"Zażółć gęślą jaźń", TRUE));
    EXPECT_TRUE(log.Write(u"日本 ok", FALSE));
    log.Close();
    const QByteArray expected = QByteArray::fromStdString(WideToCodePage(u"Zażółć gęślą jaźń", 1250)) + "\r\n?? ok";
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ReadFile(path).size(), 17 + 2 + 5);
    SetSystemCodePage(1252);
}

TEST(CComboHistory, SavesTheNewestEntriesAndMovesRepeatsToTheFront)
{
    const QString subKey = QStringLiteral("Software\\VelmoHarnellSoft\\Calvoro\\SendMail");
    {
        CComboHistory history(QStringLiteral("History_"), subKey, 3);
        EXPECT_TRUE(history.Entries().isEmpty());
        // Added from oldest to newest, so "a@x" ends up in front. The return value is true for an
        // entry the list did not hold yet.
        for (const char* entry : {"e@x", "d@x", "c@x", "b@x", "a@x"})
            EXPECT_TRUE(history.AddCurrent(QString::fromLatin1(entry)));
        EXPECT_FALSE(history.AddCurrent(QString()));
        // The limit of 3 applies to saving, not to the list in memory: five entries stay, and
        // History_0 to History_2 are written.
        EXPECT_EQ(history.Entries().size(), 5);
        ASSERT_TRUE(history.Save());
    }
    const std::u16string key = Wide(subKey);
    EXPECT_EQ(GetRegString(u"History_0", key.c_str(), HKEY_CURRENT_USER), QStringLiteral("a@x"));
    EXPECT_EQ(GetRegString(u"History_2", key.c_str(), HKEY_CURRENT_USER), QStringLiteral("c@x"));
    QString absent;
    EXPECT_FALSE(ReadRegString(u"History_3", absent, key.c_str(), HKEY_CURRENT_USER));

    CComboHistory reloaded(QStringLiteral("History_"), subKey, 3);
    EXPECT_EQ(reloaded.Entries(), (QStringList {"a@x", "b@x", "c@x"}));
    // The third entry moves to the front and is not new to the drop-down list.
    EXPECT_FALSE(reloaded.AddCurrent(QStringLiteral("c@x")));
    EXPECT_EQ(reloaded.Entries(), (QStringList {"c@x", "a@x", "b@x"}));
}

TEST(CComboHistory, LoadSkipsEmptyAndRepeatedValuesAndSortsByCharacterCode)
{
    const std::u16string key = u"Software\\VelmoHarnellSoft\\Calvoro\\Find";
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, key.c_str()));
    WriteRegString(u"F_0", QStringLiteral("beta"), key.c_str(), HKEY_CURRENT_USER);
    WriteRegString(u"F_1", QString(), key.c_str(), HKEY_CURRENT_USER);
    WriteRegString(u"F_2", QStringLiteral("Alpha"), key.c_str(), HKEY_CURRENT_USER);
    WriteRegString(u"F_3", QStringLiteral("beta"), key.c_str(), HKEY_CURRENT_USER);
    WriteRegString(u"F_5", QStringLiteral("alpha"), key.c_str(), HKEY_CURRENT_USER);
    WriteRegString(u"F_6", QStringLiteral("beyond"), key.c_str(), HKEY_CURRENT_USER);
    // The limit of 6 means F_0 to F_5 are looked at. The empty F_1, the repeated F_3 and the
    // missing F_4 are passed over without ending the load, and F_6 is out of range.
    CComboHistory history(QStringLiteral("F_"), QString::fromStdU16String(key), 6);
    EXPECT_EQ(history.Entries(), (QStringList {"beta", "Alpha", "alpha"}));
    // Case counts: "Alpha" and "alpha" are two entries, and the capital sorts first because its
    // code, 65, is below 97.
    EXPECT_EQ(history.SortedEntries(), (QStringList {"Alpha", "alpha", "beta"}));

    // A key that does not exist is not created by loading.
    CComboHistory none(QStringLiteral("H_"), QStringLiteral("Software\\VelmoHarnellSoft\\Calvoro\\Nowhere"), 5);
    EXPECT_TRUE(none.Entries().isEmpty());
    // The open is expected to fail, so there is no handle to close afterwards.
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VelmoHarnellSoft\\Calvoro\\Nowhere", 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND);
}

TEST(BalloonQueue, KindOneReplacesKindZeroStaysAndTheQueueIsBounded)
{
    // The queue is shared by the whole process, so leftovers of another test have to go first.
    ClearBalloonQueue();
    const POINT at {10, 20};
    QueueBalloon("a", "first", 1, nullptr, 20000, 32515, 0x1C00, 0, "");
    QueueBalloon("b", "mail", 0, &at, 5000, 32516, 0x1C00, 0, "http://x");
    // Kind 1 replaces the waiting kind-1 request and goes to the end: "a" is dropped, and the
    // order becomes "b", "c", "d".
    QueueBalloon("c", "second", 1, nullptr, 20000, 32515, 0x1C00, 0, "");
    QueueBalloon("d", "mail 2", 0, nullptr, 20000, 32515, 0x1C00, 0, "");

    auto first = TakeQueuedBalloon();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "b");
    EXPECT_EQ(first->x, 10);
    EXPECT_EQ(first->y, 20);
    EXPECT_EQ(first->timeoutMs, 5000);
    EXPECT_EQ(first->icon, 32516);
    EXPECT_EQ(first->url, "http://x");
    EXPECT_EQ(TakeQueuedBalloon()->title, "c");
    EXPECT_EQ(TakeQueuedBalloon()->title, "d");
    EXPECT_FALSE(TakeQueuedBalloon());

    // Nobody takes them: the oldest kind-0 requests give way, the kind-1 one stays.
    QueueBalloon("keep", "", 1, nullptr, 20000, 32515, 0x1C00, 0, "");
    // Ten more kind-0 requests than the limit are queued, so "0" to "9" are dropped and "10" is
    // the oldest left. The kind-1 request does not count towards the limit.
    for (size_t i = 0; i < MAX_QUEUED_BALLOONS + 10; ++i)
        QueueBalloon(QString::number(i), "", 0, nullptr, 20000, 32515, 0x1C00, 0, "");
    EXPECT_EQ(TakeQueuedBalloon()->title, "keep");
    EXPECT_EQ(TakeQueuedBalloon()->title, "10");
    size_t left = 0;
    while (TakeQueuedBalloon())
        ++left;
    // The limit's worth of kind-0 requests was kept and "10" has been taken, which leaves one
    // less.
    EXPECT_EQ(left, MAX_QUEUED_BALLOONS - 1);
}

TEST(BalloonQueue, TrayAnchorCanBeMovedBySettings)
{
    ClearBalloonQueue();
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    // With this switch on, a balloon without a point of its own takes its position from the
    // settings. Just the x value is written here, so x is 800 and y is 0.
    WriteRegInt(u"_SETUP_OGOLNE_BALLOON_DONT_USE_STANDARD_TRICKS", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"_SETUP_OGOLNE_BALLOON_cX", 800, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    QueueBalloon("t", "", 0, nullptr, 20000, 32515, 0x1C00, 0, "");
    const POINT at {5, 6};
    QueueBalloon("u", "", 0, &at, 20000, 32515, 0x1C00, 0, "");
    auto tray = TakeQueuedBalloon();
    EXPECT_EQ(tray->x, 800);
    EXPECT_EQ(tray->y, 0);
    // A point given by the caller wins over the settings, so x is 5 and not 800.
    EXPECT_EQ(TakeQueuedBalloon()->x, 5);
    // Switched off again so that the stored 800 does not move balloons queued by later code in
    // this process.
    WriteRegInt(u"_SETUP_OGOLNE_BALLOON_DONT_USE_STANDARD_TRICKS", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
