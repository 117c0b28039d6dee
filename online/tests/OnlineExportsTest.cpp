// The exports that the program calls, against the online service: read reports, the raw
// list, tracking a sent message and crash reports, with every text handed back freed.
#include "OnlineServiceFixture.h"

#include "platform/Bstr.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/LoopbackPort.h"

#include <QJsonArray>
#include <QJsonObject>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// Calls the library's exports as the program would and accounts for the BSTR texts that cross the
// border. SetUp brings up the shared fixture and then starts the checking; ExpectAllTextsFreed
// ends it, so it belongs at the very end of a test, after the accounts have gone out of scope.
// Ownership runs both ways: reports filled by the library are freed here with FreeReports, while
// texts given to the library for tracking or a crash report are freed by the library.
class OnlineExports : public OnlineServiceTest {
protected:
    void SetUp() override
    {
        OnlineServiceTest::SetUp();
        BstrCheckingBegin();
    }
    // Every text the library handed out was freed here, and none twice.
    void ExpectAllTextsFreed()
    {
        const BstrCheckReport report = BstrCheckingEnd();
        EXPECT_EQ(report.leaked, 0u);
        EXPECT_EQ(report.badFrees, 0u);
    }
};

void FreeReports(std::vector<READ_REPORT_INFO>& reports)
{
    // Works through pointers to the members so that each can be cleared after it is freed. The
    // same records can then be filled or freed again, and slots that were never filled do no harm,
    // since SysFreeString accepts null.
    for (READ_REPORT_INFO& report : reports)
        for (BSTR* text : {&report.reserved4, &report.recipient, &report.subject, &report.reserved7, &report.reserved9,
                           &report.trackingKey, &report.firstRead, &report.lastRead}) {
            SysFreeString(*text);
            *text = nullptr;
        }
}

QString Text(BSTR text)
{
    // The length comes from the BSTR itself and not from a search for the terminator.
    return text ? QString::fromUtf16(text, SysStringLen(text)) : QString();
}

TEST_F(OnlineExports, NewReadReportsFillAtMostFifty)
{
    // More than fit: 70 readings for a limit of 50.
    ASSERT_TRUE(Service().SeedTracked(QStringLiteral("ann"), 70, true));
    ASSERT_TRUE(Service().SetPollInterval(300));
    {
        OnlineAccount account(u"ann", u"secret");
        // One record more than the library may fill, to see that it stays untouched.
        std::vector<READ_REPORT_INFO> reports(kMaxNewReadReports + 1);
        int count = 0;
        int interval = 0;
        Library().CheckForNewReadMessages(account.Session(), reports.data(), &count, &interval);
        EXPECT_EQ(count, 50);
        EXPECT_EQ(interval, 300);
        EXPECT_EQ(Text(reports[0].recipient), QStringLiteral("to0@example.org"));
        EXPECT_EQ(Text(reports[49].subject), QStringLiteral("Subject 49"));
        EXPECT_FALSE(Text(reports[49].firstRead).isEmpty());
        // This export leaves the key empty and sets reserved8 to -1; the recipient and subject are
        // what it fills in.
        EXPECT_EQ(reports[0].trackingKey, nullptr);
        EXPECT_EQ(reports[0].reserved8, -1);
        // Index 50 is the extra record, one past the last that may be filled.
        EXPECT_EQ(reports[50].recipient, nullptr);
        // Needed before the next call, which gets the same records; texts overwritten there could
        // no longer be freed.
        FreeReports(reports);

        // The service reports each reading once.
        Library().CheckForNewReadMessages(account.Session(), reports.data(), &count, &interval);
        // The 20 readings that found no room the first time are not offered again either.
        EXPECT_EQ(count, 0);
        FreeReports(reports);
    }
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    // Stands outside the block so that the account is gone and holds no text when the checking
    // ends.
    ExpectAllTextsFreed();
}

TEST_F(OnlineExports, ARefusedPollReportsFailureAndTheNextInterval)
{
    // Failure is told by a count of -1, and the service's reason by the interval: 2700 after
    // status 8, 14400 after status 1. Both differ from the 60 put in, so the library must have
    // written them.
    struct Case {
        const char* name;
        const char16_t* login;
        const char16_t* password;
        int interval;
    } const cases[] = {
        {"inactive account (8)", u"idle", u"secret", 2700},
        {"wrong password (1)", u"ann", u"wrong", 14400},
    };
    for (const Case& test : cases) {
        OnlineAccount account(test.login, test.password);
        std::vector<READ_REPORT_INFO> reports(kMaxNewReadReports);
        int count = 0;
        int interval = 60;
        Library().CheckForNewReadMessages(account.Session(), reports.data(), &count, &interval);
        EXPECT_EQ(count, -1) << test.name;
        EXPECT_EQ(interval, test.interval) << test.name;
    }
    {
        // Another failure leaves the interval as it was.
        const uint16_t closed = FreeLoopbackPort();
        // With both ports closed no service is reached, so there is no status to derive an
        // interval from. The 77 below is an unlikely default, which shows that the value was
        // really left alone.
        PublishServicePorts(closed, closed);
        OnlineAccount account(u"ann", u"secret");
        std::vector<READ_REPORT_INFO> reports(kMaxNewReadReports);
        int count = 0;
        int interval = 77;
        Library().CheckForNewReadMessages(account.Session(), reports.data(), &count, &interval);
        EXPECT_EQ(count, -1);
        EXPECT_EQ(interval, 77);
    }
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    ExpectAllTextsFreed();
}

TEST_F(OnlineExports, TheRawListStopsAtTheCapacity)
{
    // Three read messages and two unread ones; only the read ones may be listed. The expected
    // count is the smaller of capacity and 3, so 250 still gives 3.
    ASSERT_TRUE(Service().SeedTracked(QStringLiteral("ann"), 3, true));
    ASSERT_TRUE(Service().SeedTracked(QStringLiteral("ann"), 2, false));
    for (const unsigned capacity : {0u, 2u, 3u, 250u}) {
        OnlineAccount account(u"ann", u"secret");
        // The extra slot shows that nothing is written past the capacity, and it gives the call a
        // real array even when the capacity is 0.
        std::vector<READ_REPORT_INFO> reports(capacity + 1);
        // Neither a count nor the -1 of a failure, so a call that never sets it is noticed.
        int count = -5;
        Library().GetRawListOfAllReadTrackedMessages(account.Session(), reports.data(), capacity, &count, FALSE);
        EXPECT_EQ(count, int(std::min(capacity, 3u))) << capacity;
        for (int index = 0; index < count; ++index) {
            EXPECT_EQ(Text(reports[size_t(index)].trackingKey), QStringLiteral("key%1").arg(index)) << capacity;
            EXPECT_EQ(reports[size_t(index)].timesRead, 1);
            EXPECT_FALSE(Text(reports[size_t(index)].lastRead).isEmpty());
            // The raw list fills the key and the last reading but no recipient, the reverse of the
            // new read reports.
            EXPECT_EQ(reports[size_t(index)].recipient, nullptr);
        }
        EXPECT_EQ(reports[size_t(count)].trackingKey, nullptr) << capacity;
        FreeReports(reports);
    }
    {
        OnlineAccount wrong(u"ann", u"wrong");
        int count = 0;
        // With a capacity of 0 no record is written, so the array may be null.
        Library().GetRawListOfAllReadTrackedMessages(wrong.Session(), nullptr, 0, &count, FALSE);
        EXPECT_EQ(count, -1);
    }
    ExpectAllTextsFreed();
}

TEST_F(OnlineExports, TrackingASentMessageCutsItsTextsAndFreesThem)
{
    {
        OnlineAccount account(u"ann", u"secret");
        // Six groups of ten characters, 60 in all. The service is to receive the first 40, which
        // end with the d group.
        const std::u16string recipient = u"a123456789b123456789c123456789d123456789e123456789f123456789";
        TRACK_EMAIL_INFO track;
        track.session = *account.Session();
        track.sender = SysAllocString(u"me@example.org");
        track.recipient = SysAllocString(recipient.c_str());
        track.subject = SysAllocString(u"Report");
        track.fileName = SysAllocString(u"0001.eml");
        track.notificationType = 1;
        track.notificationAddress = SysAllocString(u"me@example.org");
        track.trackingKey = SysAllocString(u"KEY-1");
        track.trackingType = 1;
        Library().AddEmailToTrack(&track);
        // The call clears the pointers in the caller's own structure, so a freed text cannot be
        // used or freed again through it.
        for (BSTR text : {track.sender, track.recipient, track.subject, track.fileName, track.notificationAddress,
                          track.trackingKey})
            EXPECT_EQ(text, nullptr);
        const QJsonArray tracked = Service().Tracked(QStringLiteral("ann"));
        ASSERT_EQ(tracked.size(), 1);
        EXPECT_EQ(tracked[0].toObject()["recipient"].toString(), QString::fromStdU16String(recipient.substr(0, 40)));
        EXPECT_EQ(tracked[0].toObject()["key"].toString(), QStringLiteral("KEY-1"));
        EXPECT_EQ(tracked[0].toObject()["file"].toString(), QStringLiteral("0001.eml"));
    }
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    ExpectAllTextsFreed();
}

TEST_F(OnlineExports, ACancelledLogInSendsNothingButStillFreesTheTexts)
{
    const int logged = int(Service().ConnectionLog().size());
    {
        // Without a login and password nothing may reach the service, which the unchanged
        // connection log confirms at the end.
        OnlineAccount account(u"", u"");
        TRACK_EMAIL_INFO track;
        track.session = *account.Session();
        track.recipient = SysAllocString(u"to@example.org");
        track.subject = SysAllocString(u"Report");
        track.trackingKey = SysAllocString(u"KEY-2");
        Library().AddEmailToTrack(&track);
        // Ownership does not depend on success: the texts are gone even though nothing was sent.
        EXPECT_EQ(track.recipient, nullptr);
        EXPECT_EQ(track.trackingKey, nullptr);

        std::vector<READ_REPORT_INFO> reports(kMaxNewReadReports);
        int count = 0;
        int interval = 60;
        Library().CheckForNewReadMessages(account.Session(), reports.data(), &count, &interval);
        EXPECT_EQ(count, -1);
        // No status came from the service, so the interval stays as it was, as it does when no
        // connection is made.
        EXPECT_EQ(interval, 60);
    }
    EXPECT_EQ(Service().ConnectionLog().size(), logged);
    ExpectAllTextsFreed();
}

TEST_F(OnlineExports, ACrashReportGoesOutWithoutALogIn)
{
    // 7 and 600 characters make 607, enough to pass the 400 bytes at which automatic compression
    // begins.
    const QString report = QStringLiteral("Stack:\n") + QString(600, u'x');
    const int logged = int(Service().ConnectionLog().size());
    BSTR reportText = SysAllocString(reinterpret_cast<const char16_t*>(report.utf16()));
    // The texts are handed over for good. Two of them are not even kept in a variable, so only the
    // library can free them.
    EXPECT_TRUE(Library().CrashReport(reportText, SysAllocString(u"It closed"), SysAllocString(u"ann@example.org"), 0));
    const QJsonArray reports = Service().CrashReports();
    ASSERT_FALSE(reports.isEmpty());
    // The report arrives whole; it is not cut as the recipient of a tracked message is.
    EXPECT_EQ(reports.last().toObject()["report"].toString(), report);
    EXPECT_EQ(reports.last().toObject()["description"].toString(), QStringLiteral("It closed"));
    EXPECT_EQ(reports.last().toObject()["email"].toString(), QStringLiteral("ann@example.org"));
    const QStringList log = Service().ConnectionLog();
    ASSERT_EQ(log.size(), logged + 1);
    // No account and, being over 400 bytes, compressed.
    EXPECT_TRUE(log.last().endsWith(QStringLiteral("type=21 login= compressed=1"))) << log.last().toStdString();
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    ExpectAllTextsFreed();
}

TEST_F(OnlineExports, ConcurrentCallsKeepTheirOwnAccounts)
{
    ASSERT_TRUE(Service().SeedTracked(QStringLiteral("ann"), 5, true));
    std::atomic<int> wrongCounts{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> callers;
    // Each thread gets its number by value, because the loop variable changes while the threads
    // run. Six threads with five rounds make 30 calls.
    for (int thread = 0; thread < 6; ++thread)
        callers.emplace_back([&, thread] {
            for (int round = 0; round < 5; ++round) {
                // In every round three threads use the right password and three the wrong one, and
                // each thread alternates. If calls shared an account, a 5 would turn up where -1
                // is due, or the reverse.
                const bool good = (thread + round) % 2 == 0;
                OnlineAccount account(u"ann", good ? u"secret" : u"wrong");
                std::vector<READ_REPORT_INFO> reports(10);
                int count = 0;
                Library().GetRawListOfAllReadTrackedMessages(account.Session(), reports.data(), 10, &count, FALSE);
                if (count != (good ? 5 : -1))
                    ++wrongCounts;
                // Also right after a refused call, whose records are still null.
                FreeReports(reports);
            }
            ++finished;
        });
    // The callers ask this thread's main window for their texts meanwhile.
    EXPECT_TRUE(RunEventsUntil([&] { return finished == 6; }, 120000));
    // The threads use locals of this test by reference, so they must end before it does.
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(wrongCounts, 0);
    ExpectAllTextsFreed();
}
} // namespace
