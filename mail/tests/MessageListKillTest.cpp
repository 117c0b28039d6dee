// The message lists and their cache survive a kill at any moment. Child processes of this
// program are killed at random points while they check a real dovecot mailbox (which gains
// and loses messages between the runs) or while they list, change, drop and save records;
// afterwards every message is listed exactly once, every body reads back whole, no swap
// file is left over or missing, and a kill costs at most the one message in flight.
#include "mail/worker/CMailCheckWorker.h"

#include "foundation/DataFolders.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/tests/WorkerTestProgram.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/TestCertificates.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Set in a child: "check" or the first record number of a list-changing child.
constexpr const char* kChildRole = "CALVORO_LIST_KILL_CHILD";
constexpr int kCheckKills = 60;
constexpr int kListKills = 60;

TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;

const char* ChildRole()
{
    return std::getenv(kChildRole);
}

class Servers : public WorkerTestProgram {
public:
    void SetUp() override
    {
        WorkerTestProgram::SetUp();
        if (ChildRole())
            return;
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot);
    }
    void TearDown() override
    {
        delete g_dovecot;
        WorkerTestProgram::TearDown();
    }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

// Every third body is large enough to live in a swap file.
std::string Body(int id, int generation)
{
    const size_t lines = id % 3 == 0 ? 220 + size_t(id % 60) : 4 + size_t(id % 5);
    std::string body = std::to_string(id) + " " + std::to_string(generation);
    for (size_t line = 0; line < lines; ++line)
        body += "\r\n" + std::string(70, char('a' + (id + generation + int(line)) % 26));
    return body;
}

// A child started from this program with role, killed by the test or left to end.
class Child {
public:
    explicit Child(const QString& role)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildRole), role);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=%1").arg(role == u"check" ? u"KillChild.Check"_qs
                                                                                   : u"KillChild.ChangeLists"_qs)});
    }
    bool Started() { return m_process.waitForStarted(10000); }
    bool Ended(int ms) { return m_process.waitForFinished(ms); }
    // Waits for a line of output that starts with prefix; false when the child ended first.
    bool WaitFor(const QByteArray& prefix)
    {
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine();
                m_output.push_back(line.trimmed());
                if (line.startsWith(prefix))
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(30000))
                return false;
        }
    }
    // Lets it run up to ms more, then kills it; true when it was killed.
    bool KillAfter(int ms)
    {
        // waitForFinished answers false for a child that has already ended, so the state
        // decides whether there is anything to kill.
        m_process.waitForFinished(ms);
        const bool ended = m_process.state() == QProcess::NotRunning;
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
        while (m_process.canReadLine() || m_process.bytesAvailable() > 0)
            m_output.push_back(m_process.readLine().trimmed());
        return !ended;
    }
    bool EndedCleanly()
    {
        return m_process.waitForFinished(300000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }
    const std::vector<QByteArray>& Output() const { return m_output; }

private:
    QProcess m_process;
    std::vector<QByteArray> m_output;
};

// What the lists hold after a start: record number to the body generation of its subject.
struct Listed {
    std::map<int, int> generation;
    std::vector<std::string> faults;
};

// Loads the lists as a start of the program does and checks every record: listed once,
// its body whole, its swap file present; and no other swap file left in "Temp Files".
Listed LoadAndCheck()
{
    Listed listed;
    EMAILDATA& data = TheEmailData();
    // A child killed before its first save leaves no cache, only the journal.
    EXPECT_NE(data.Load(), EMAILDATA::CacheDamaged);
    std::set<QString> swapFiles;
    std::lock_guard lock(data.Lock());
    for (MAILDETAILS& record : data.lists[0]) {
        const QStringList words = record.sSubject.split(u' ');
        const int id = words.value(0).toInt();
        const int generation = words.value(1).toInt();
        if (!listed.generation.emplace(id, generation).second)
            listed.faults.push_back("listed twice: " + std::to_string(id));
        if (record.Body.GetText() != Body(id, generation))
            listed.faults.push_back("body lost or damaged: " + std::to_string(id) + ", " +
                                    std::to_string(record.Body.GetLength()) + " bytes [" +
                                    record.Body.GetText().substr(0, 80) + "]");
        if (!record.Body.GetSwapPath().isEmpty())
            swapFiles.insert(QFileInfo(record.Body.GetSwapPath()).fileName());
    }
    const QStringList present =
        QDir(QString::fromUtf16(GetTempFilesFolder())).entryList({QStringLiteral("T##*")}, QDir::Files);
    if (std::set<QString>(present.begin(), present.end()) != swapFiles)
        listed.faults.push_back("swap files do not match the records: " + std::to_string(present.size()) + " on disk, " +
                                std::to_string(swapFiles.size()) + " named");
    return listed;
}

// RETR commands over every session dovecot logged so far.
int FetchesInDovecotLog()
{
    std::ifstream in(g_dovecot->Folder() + "/dovecot.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::regex counts(R"(retr=(\d+)/\d+)");
    int total = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), counts); it != std::sregex_iterator(); ++it)
        total += std::stoi((*it)[1]);
    return total;
}

// Sessions dovecot saw log in, and those it logged as ended (with their counts).
std::pair<int, int> SessionsInDovecotLog()
{
    std::ifstream in(g_dovecot->Folder() + "/dovecot.log");
    std::string line;
    std::pair<int, int> sessions;
    while (std::getline(in, line)) {
        sessions.first += line.find("Login: user=<alice>") != std::string::npos ? 1 : 0;
        sessions.second += line.find("retr=") != std::string::npos ? 1 : 0;
    }
    return sessions;
}

// The child of KilledCheck: one check with the lists of the runs before, then a clean end.
TEST(KillChild, Check)
{
    if (!ChildRole() || std::string(ChildRole()) != "check")
        GTEST_SKIP() << "runs only as a child of KilledCheck";
    TheAccountList().Reload();
    TheEmailData().Load();
    CheckEndCounter main;
    CMailCheckWorker worker;
    worker.Start(main.window.Handle());
    ASSERT_TRUE(RunEventsUntil([&] { return main.checksDone.load() >= 1; }, 300000));
    worker.Stop();
    ASSERT_TRUE(worker.WaitForEnd(5000));
}

// The child of KilledListChanges: lists new records, replaces bodies, changes flags, drops
// records and saves, without end. It reports "listed <n>" once a record is in the journal,
// "dropping <n>" before a record leaves and "saved" after each save.
TEST(KillChild, ChangeLists)
{
    if (!ChildRole() || std::string(ChildRole()) == "check")
        GTEST_SKIP() << "runs only as a child of KilledListChanges";
    TheAccountList().Reload();
    EMAILDATA& data = TheEmailData();
    data.Load();
    std::printf("ready\n");
    std::fflush(stdout);
    std::mt19937 random(unsigned(std::atoi(ChildRole())));
    auto& list = data.lists[0];
    for (int id = std::atoi(ChildRole());; ++id) {
        MAILDETAILS record;
        record.sUid = QString::number(id);
        record.sSubject = QStringLiteral("%1 0").arg(id);
        record.SetBody(Body(id, 0).c_str());
        data.AppendRecord(0, record);
        std::printf("listed %d\n", id);
        std::fflush(stdout);
        std::lock_guard lock(data.Lock());
        MAILDETAILS& changed = list[random() % list.size()];
        if (id % 3 == 0) {
            const int changedId = changed.sSubject.section(u' ', 0, 0).toInt();
            const int generation = changed.sSubject.section(u' ', 1, 1).toInt() + 1;
            changed.sSubject = QStringLiteral("%1 %2").arg(changedId).arg(generation);
            changed.SetBody(Body(changedId, generation).c_str());
        } else {
            changed.bRead = !changed.bRead;
        }
        if (list.size() > 40) {
            const size_t gone = random() % list.size();
            std::printf("dropping %d\n", list[gone].sSubject.section(u' ', 0, 0).toInt());
            std::fflush(stdout);
            list.erase(list.begin() + std::ptrdiff_t(gone));
        }
        if (id % 4 == 0) {
            if (id % 8 == 0)
                data.SwapOutAndSave(TRUE);
            else
                data.Save(FALSE);
            std::printf("saved\n");
            std::fflush(stdout);
        }
    }
}

TEST(KilledListChanges, EveryListedRecordStaysOnceWithItsBody)
{
    if (ChildRole())
        GTEST_SKIP();
    SaveTestAccount(110);
    QFile::remove(EMAILDATA::CachePath());
    QFile::remove(EMAILDATA::JournalPath());
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 300);
    std::set<int> listed;   // reported in the journal, not dropped since
    std::set<int> dropping; // dropped but perhaps not saved
    int killed = 0;
    for (int round = 0; round < kListKills; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const int firstId = 1 + round * 100000;
        Child child(QString::number(firstId));
        ASSERT_TRUE(child.Started());
        ASSERT_TRUE(child.WaitFor("ready"));
        killed += child.KillAfter(delay(random)) ? 1 : 0;
        // The record in flight may or may not have reached the journal.
        int inFlight = firstId;
        for (const QByteArray& line : child.Output()) {
            if (line.startsWith("listed ")) {
                listed.insert(line.mid(7).toInt());
                inFlight = line.mid(7).toInt() + 1;
            }
            else if (line.startsWith("dropping ")) {
                listed.erase(line.mid(9).toInt());
                dropping.insert(line.mid(9).toInt());
            } else if (line == "saved")
                dropping.clear();
        }
        const Listed after = LoadAndCheck();
        EXPECT_TRUE(after.faults.empty()) << after.faults.front();
        for (int id : listed)
            EXPECT_TRUE(after.generation.count(id)) << "lost record " << id;
        for (const auto& [id, generation] : after.generation)
            EXPECT_TRUE(listed.count(id) || dropping.count(id) || id == inFlight) << "dropped record came back: " << id;
        // What a kill left undecided is settled by the load.
        for (int id : dropping)
            if (after.generation.count(id))
                listed.insert(id);
        if (after.generation.count(inFlight))
            listed.insert(inFlight);
        dropping.clear();
        if (testing::Test::HasFailure())
            return;
    }
    EXPECT_GE(killed, kListKills * 9 / 10) << "seed " << seed;
}

TEST(KilledCheck, NextRunListsEveryMessageOnceAndFetchesOnlyTheOneInFlightAgain)
{
    if (ChildRole())
        GTEST_SKIP();
    g_dovecot->ClearMailbox("alice");
    SaveTestAccount(g_dovecot->Pop3Port());
    QFile::remove(EMAILDATA::CachePath());
    QFile::remove(EMAILDATA::JournalPath());
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 150);
    std::map<int, std::string> onServer; // message number to its file in the mailbox
    int delivered = 0;
    auto deliver = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const int n = ++delivered;
            std::ostringstream message;
            message << "From: Sender " << n << " <s" << n << "@example.org>\r\nTo: alice@example.org\r\nSubject: " << n
                    << " 0\r\nMessage-ID: <" << n << "@kill.example>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n"
                    << Body(n, 0) << "\r\n";
            onServer[n] = std::filesystem::path(g_dovecot->Deliver("alice", message.str())).filename().string();
        }
    };
    // A message leaves the server as a mail program elsewhere deletes it.
    auto removeOne = [&] {
        auto it = std::next(onServer.begin(), std::ptrdiff_t(random() % onServer.size()));
        for (const char* sub : {"/new", "/cur"})
            for (const auto& entry : std::filesystem::directory_iterator(g_dovecot->Maildir("alice") + sub))
                if (entry.path().filename().string().rfind(it->second, 0) == 0)
                    std::filesystem::remove(entry.path());
        onServer.erase(it);
    };
    deliver(80);
    int killed = 0;
    for (int round = 0; round < kCheckKills; ++round) {
        deliver(12);
        removeOne();
        // Killed at a random moment once it has listed something new (or has ended).
        const auto listedBytes = [] {
            return QFileInfo(EMAILDATA::CachePath()).size() + QFileInfo(EMAILDATA::JournalPath()).size();
        };
        const qint64 before = listedBytes();
        Child child(QStringLiteral("check"));
        ASSERT_TRUE(child.Started());
        while (!child.Ended(5) && listedBytes() <= before) {
        }
        killed += child.KillAfter(delay(random)) ? 1 : 0;
    }
    Child last(QStringLiteral("check"));
    ASSERT_TRUE(last.Started());
    ASSERT_TRUE(last.EndedCleanly());

    // dovecot logs a session's counts when it sees the session end.
    ASSERT_TRUE(RunEventsUntil(
        [] {
            const auto [loggedIn, ended] = SessionsInDovecotLog();
            return loggedIn == ended;
        },
        10000));
    const Listed after = LoadAndCheck();
    EXPECT_TRUE(after.faults.empty()) << after.faults.front() << ", seed " << seed;
    std::set<int> expected;
    for (const auto& [n, file] : onServer)
        expected.insert(n);
    std::set<int> found;
    for (const auto& [n, generation] : after.generation)
        found.insert(n);
    EXPECT_EQ(found, expected) << "seed " << seed;
    const int fetches = FetchesInDovecotLog();
    std::printf("%d of %d checks killed; %d messages fetched %d times\n", killed, kCheckKills, delivered, fetches);
    EXPECT_LE(fetches, delivered + killed) << "seed " << seed << ", killed " << killed;
    EXPECT_GE(killed, kCheckKills / 2) << "seed " << seed;
}

} // namespace
