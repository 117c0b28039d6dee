// A mail check that finds nothing new: log in, STAT, UIDL and look every remembered
// identifier up, then QUIT, against a dovecot mailbox of 10,000 messages. The same check by
// mpop (every message already in its UIDL file) runs in the same run as the reference; the
// same check of a 1,000-message mailbox shows how the time grows.
#include "mail/accounts/CPop3Connection.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/TestCertificates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

bool MpopCheck(uint16_t port, const std::string& user, const std::string& folder)
{
    const std::string maildir = folder + "/mpop-" + user;
    for (const char* sub : {"/new", "/cur", "/tmp"})
        std::filesystem::create_directories(maildir + sub);
    return ChildProcess::Run({"mpop", "--host=127.0.0.1", "--port=" + std::to_string(port), "--tls=off",
                              "--auth=user", "--user=" + user, "--passwordeval=echo secret", "--keep=on",
                              "--only-new=on", "--quiet", "--uidls-file=" + folder + "/uidls-" + user,
                              "--delivery=maildir," + maildir},
                             folder + "/mpop-" + user + ".log") == 0;
}

} // namespace

int main()
{
    const std::string folder = (std::filesystem::temp_directory_path() / "calvoro-bench-pop3").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TestCertificates certificates;
    DovecotServer dovecot;
    dovecot.AddUser("big", "secret");
    dovecot.AddUser("small", "secret");
    if (!certificates.Create(folder + "/certs") || !dovecot.Start(certificates)) {
        std::fprintf(stderr, "dovecot did not start:\n%s\n", dovecot.LogText().c_str());
        return 1;
    }
    Fill(dovecot, "big", 10000);
    Fill(dovecot, "small", 1000);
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
    dovecot.Stop();
    std::filesystem::remove_all(folder);
    return 0;
}
