// A mail check that finds nothing new: log in, STAT, UIDL and look every remembered
// identifier up, then QUIT, against a dovecot mailbox of 10,000 messages. The same check by
// mpop (every message already in its UIDL file) runs in the same run as the reference; the
// same check of a 1,000-message mailbox shows how the time grows.
//
// The first check of a mailbox of 10,000 new messages of about 20 KB: the mail-check
// worker fetches them all into the message lists and their cache; mpop fetches the same
// mailbox into a new Maildir as the reference. A first check of 1,000 such messages shows
// how the time grows.
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/CPop3Connection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/tests/StoreTestInstall.h"
#include "mail/worker/CMailCheckWorker.h"
#include "platform/WindowHandle.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"
#include "MedianTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;

void Fill(DovecotServer& dovecot, const std::string& user, int messages)
{
    for (int n = 1; n <= messages; ++n)
        dovecot.Deliver(user, "From: a@example.org\r\nSubject: message " + std::to_string(n) + "\r\nMessage-ID: <" +
                                  std::to_string(n) + "@example.org>\r\n\r\nbody\r\n");
}

template <typename Check>
double Time(Check check)
{
    std::vector<double> runs;
    // The server builds its index and cache of the mailbox over the first accesses.
    for (int i = 0; i < 3; ++i)
        check();
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!check())
            return -1;
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(runs);
}

EmailAccountSettings Account(uint16_t port, const std::string& user)
{
    EmailAccountSettings account;
    account.sPOP3server = "127.0.0.1";
    account.iPort = port;
    account.sLogin = QString::fromStdString(user);
    account.POP3_passwd = "secret";
    return account;
}

// Our check: every identifier we remember is still on the server, nothing is new.
bool OurCheck(uint16_t port, const std::string& user, const std::vector<std::string>& known)
{
    CPop3Connection pop(30000);
    const EmailAccountSettings account = Account(port, user);
    int count = 0, size = 0;
    if (!pop.ConnectAndLogin(account) || !pop.Stat(&count, &size) || !pop.ListUids())
        return false;
    size_t found = 0;
    for (const std::string& uid : known)
        found += pop.FindMessageByUid(uid) != 0;
    return pop.Disconnect(TRUE, FALSE) && found == known.size() && count == int(known.size());
}

std::vector<std::string> KnownUids(uint16_t port, const std::string& user)
{
    CPop3Connection pop(30000);
    const EmailAccountSettings account = Account(port, user);
    std::vector<std::string> uids;
    int count = 0;
    if (!pop.ConnectAndLogin(account) || !pop.Stat(&count, nullptr))
        return uids;
    for (int n = 1; n <= count; ++n) {
        std::string uid;
        if (pop.GetMessageUid(n, uid) == 1)
            uids.push_back(uid);
    }
    return uids;
}

// mpop fetching what its UIDL file in state does not list into a Maildir in state.
bool MpopCheck(uint16_t port, const std::string& user, const std::string& state)
{
    const std::string maildir = state + "/mpop-" + user;
    for (const char* sub : {"/new", "/cur", "/tmp"})
        std::filesystem::create_directories(maildir + sub);
    return ChildProcess::Run({"mpop", "--host=127.0.0.1", "--port=" + std::to_string(port), "--tls=off",
                              "--auth=user", "--user=" + user, "--passwordeval=echo secret", "--keep=on",
                              "--only-new=on", "--quiet", "--uidls-file=" + state + "/uidls-" + user,
                              "--delivery=maildir," + maildir},
                             state + "/mpop-" + user + ".log") == 0;
}

void FillLarge(DovecotServer& dovecot, const std::string& user, int messages)
{
    std::string body;
    for (int line = 0; line < 260; ++line)
        body += std::string(76, char('a' + line % 26)) + "\r\n";
    for (int n = 1; n <= messages; ++n)
        dovecot.Deliver(user, "From: Sender <s@example.org>\r\nTo: " + user + "@example.org\r\nSubject: message " +
                                  std::to_string(n) + "\r\nMessage-ID: <" + std::to_string(n) +
                                  "@large.example>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n" + body);
}

// Each first check writes into folders that no earlier run used, and the files of the
// earlier runs stay until the end: deleting thousands of files just before a run makes the
// file system's search for free inodes slow for every file the run creates.
//
// A first check by the mail-check worker: the lists and their cache start empty, and the
// check ends with every message listed and the cache written. Seconds, -1 on a failure.
double OurFirstCheck(uint16_t port, const std::string& user, int messages, int run)
{
    const QString temp = QString::fromUtf16(GetTempFilesFolder());
    if (!QDir().rename(temp, temp + QStringLiteral("-%1-%2").arg(QString::fromStdString(user)).arg(run)) ||
        !QDir().mkpath(temp))
        return -1;
    EmailAccountSettings account = Account(port, user);
    account.sEmail = QString::fromStdString(user) + QStringLiteral("@example.org");
    account.iCoIleSekund = 3600;
    account.sTypeOfCustomSoundNotification = 1;
    if (!account.SaveAccountSettings(0) || TheAccountList().Reload() != 1)
        return -1;
    TheEmailData().Load(); // no cache: empty lists
    std::atomic<int> checksDone{0};
    WindowHandle mainWindow([&](UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_MAILCHECK_PROGRESS && int(wParam) == -1)
            ++checksDone;
        return LRESULT(0);
    });
    const auto start = std::chrono::steady_clock::now();
    CMailCheckWorker worker;
    TheEmailData().nCheckRequest = 1; // check now, as the e-mail page asks
    worker.Start(mainWindow.Handle());
    const bool ended = RunEventsUntil([&] { return checksDone.load() >= 1; }, 1200000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worker.Stop();
    worker.WaitForEnd(5000);
    const bool complete = ended && TheEmailData().CountAllMessages() == messages &&
                          QFileInfo::exists(EMAILDATA::CachePath()) && !QFileInfo::exists(EMAILDATA::JournalPath());
    return complete ? seconds : -1;
}

double MpopFirstCheck(uint16_t port, const std::string& user, const std::string& folder, int run)
{
    const std::string state = folder + "/first-" + user + "-" + std::to_string(run);
    std::filesystem::create_directories(state);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = MpopCheck(port, user, state);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ok ? seconds : -1;
}

constexpr int kFirstRuns = 3;

// Medians of alternate first checks by us and by mpop, after one by mpop that lets the
// server build its index; the first of the pair is ours, the second mpop's.
std::pair<double, double> FirstChecks(uint16_t port, const std::string& user, int messages, const std::string& folder)
{
    if (MpopFirstCheck(port, user, folder, 0) < 0)
        return {-1, -1};
    std::vector<double> ours, mpop;
    for (int run = 1; run <= kFirstRuns; ++run) {
        ours.push_back(OurFirstCheck(port, user, messages, run));
        mpop.push_back(MpopFirstCheck(port, user, folder, run));
        if (ours.back() < 0 || mpop.back() < 0)
            return {-1, -1};
    }
    return {Median(ours), Median(mpop)};
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::Enter();
    QCoreApplication app(argc, argv);
    StoreTestInstall::Prepare();
    if (!GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)) || !CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY)) {
        std::fprintf(stderr, "could not prepare the program's settings\n");
        return 1;
    }
    const std::string folder = (std::filesystem::temp_directory_path() / "calvoro-bench-pop3").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TestCertificates certificates;
    DovecotServer dovecot;
    dovecot.AddUser("big", "secret");
    dovecot.AddUser("small", "secret");
    dovecot.AddUser("first10k", "secret");
    dovecot.AddUser("first1k", "secret");
    if (!certificates.Create(folder + "/certs") || !dovecot.Start(certificates)) {
        std::fprintf(stderr, "dovecot did not start:\n%s\n", dovecot.LogText().c_str());
        return 1;
    }
    Fill(dovecot, "big", 10000);
    Fill(dovecot, "small", 1000);
    FillLarge(dovecot, "first10k", 10000);
    FillLarge(dovecot, "first1k", 1000);
    const uint16_t port = dovecot.Pop3Port();
    const auto big = KnownUids(port, "big");
    const auto small = KnownUids(port, "small");
    // mpop's first run fetches everything, so its timed runs find nothing new.
    if (big.size() != 10000 || small.size() != 1000 || !MpopCheck(port, "big", folder) ||
        !MpopCheck(port, "small", folder)) {
        std::fprintf(stderr, "could not prepare the mailboxes (see %s)\n", folder.c_str());
        return 1;
    }
    const double ours10000 = Time([&] { return OurCheck(port, "big", big); });
    const double ours1000 = Time([&] { return OurCheck(port, "small", small); });
    const double mpop10000 = Time([&] { return MpopCheck(port, "big", folder); });
    const double mpop1000 = Time([&] { return MpopCheck(port, "small", folder); });
    if (ours10000 <= 0 || ours1000 <= 0 || mpop10000 <= 0 || mpop1000 <= 0) {
        std::fprintf(stderr, "a check failed\n");
        return 1;
    }
    // The server's share grows with the mailbox too; mpop's growth shows how much.
    std::printf("pop3 check of 10000 messages: ours %.1f ms, mpop %.1f ms; of 1000: ours %.1f ms, mpop %.1f ms "
                "(mpop growth %.2f)\n",
                ours10000 * 1000, mpop10000 * 1000, ours1000 * 1000, mpop1000 * 1000, mpop10000 / mpop1000);
    std::printf("bench pop3_check_vs_mpop: %.2f ratio (target <= 1.5)\n", ours10000 / mpop10000);
    std::printf("bench pop3_check_growth: %.2f ratio (target <= 15)\n", ours10000 / ours1000);

    const auto [first10000, mpopFirst10000] = FirstChecks(port, "first10k", 10000, folder);
    const auto [first1000, mpopFirst1000] = FirstChecks(port, "first1k", 1000, folder);
    if (first10000 <= 0 || first1000 <= 0) {
        std::fprintf(stderr, "a first check failed\n");
        return 1;
    }
    std::printf("first check of 10000 messages of 20 KB: ours %.2f s, mpop %.2f s; of 1000: ours %.2f s, mpop %.2f s\n",
                first10000, mpopFirst10000, first1000, mpopFirst1000);
    std::printf("bench first_check_10k_vs_mpop: %.2f ratio (target <= 1.5)\n", first10000 / mpopFirst10000);
    std::printf("bench first_check_growth: %.2f ratio (target <= 15)\n", first10000 / first1000);
    dovecot.Stop();
    std::filesystem::remove_all(folder);
    TheEmailData().Load();
    TestHome::Leave();
    return 0;
}
