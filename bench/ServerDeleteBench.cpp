// The e-mail page deletes 500 of the 10,000 messages of a dovecot mailbox, keeping a copy of
// each in the trash folder: one connection, one UIDL, and for each message RETR (the check
// left the bodies on the server), the stored copy and DELE, then QUIT and the list's reload.
// Median of three deletions, each of a mailbox filled up again to 10,000.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/CPop3Connection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/tests/StoreTestInstall.h"
#include "mailui/CEmailPP.h"
#include "mailui/MessageRowKey.h"
#include "mailui/serverops/PageServerOperations.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Each run logs in over POP3, fills the shared list of account 0 with the UIDs and sizes the
// server reports, refreshes the page from it, and times one DeleteSelectedOnServer call on 500 row
// keys. It then counts what is left in the shared list and on the server, and delivers as many
// messages as were removed, so that the next run starts from the same size. The server and the
// stored account have to exist before the page is created, and a failed check ends the program
// with 1 before the result lines.
constexpr int kMessages = 10000;
constexpr int kDeleted = 500;
constexpr int kRuns = 3;

// Used twice: main stores it as account 0 and ListServer logs in with it directly. The login and
// password must match the user that main adds to dovecot.
EmailAccountSettings Account(uint16_t port)
{
    EmailAccountSettings account;
    account.sEmail = QStringLiteral("big@example.org");
    account.sShortName = QStringLiteral("Big");
    account.sPOP3server = QStringLiteral("127.0.0.1");
    account.iPort = port;
    account.sLogin = QStringLiteral("big");
    account.POP3_passwd = QStringLiteral("secret");
    return account;
}

// Delivers the half-open range from..to. The number goes into the Message-ID, so callers pass
// numbers not used before to keep messages distinct; it also picks the body's letter, 27 giving
// 'b' (27 % 26 = 1).
void Deliver(DovecotServer& dovecot, int from, int to)
{
    for (int n = from; n < to; ++n)
        dovecot.Deliver("big", "From: Sender <s@example.org>\r\nTo: big@example.org\r\nSubject: message " +
                                   std::to_string(n) + "\r\nMessage-ID: <" + std::to_string(n) +
                                   "@delete.example>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n" +
                                   std::string(2000, char('a' + n % 26)) + "\r\n");
}

// The account's list as a check that leaves bodies on the server makes it; the number of
// messages on the server.
int ListServer(uint16_t port)
{
    CPop3Connection pop(30000);
    int count = 0;
    // Returns -1 on failure, which equals neither count that main compares with, so a failed login
    // or listing stops the benchmark like a wrong count does.
    if (!pop.ConnectAndLogin(Account(port)) || !pop.Stat(&count, nullptr) || !pop.ListUids())
        return -1;
    std::vector<MAILDETAILS> records;
    // POP3 numbers messages from 1, the list from 0: message 1 becomes records[0].
    for (int n = 1; n <= count; ++n) {
        MAILDETAILS record;
        std::string uid;
        int size = 0;
        pop.GetMessageUid(n, uid);
        pop.GetMessageSize(n, &size);
        record.sUid = QString::fromStdString(uid);
        record.nSize = size;
        // No header is fetched; the subject is made from the server's message number, which starts
        // at 1 while Deliver counts from 0.
        record.sSubject = QStringLiteral("message %1").arg(n);
        records.push_back(std::move(record));
    }
    pop.Disconnect(FALSE, FALSE);
    // The records were gathered without the lock; it is held just for the move, not during the
    // network traffic.
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    TheEmailData().lists[0] = std::move(records);
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin when QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome::Enter();
    QApplication app(argc, argv);
    StoreTestInstall::Prepare();
    if (!GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)) || !CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY)) {
        std::fprintf(stderr, "could not prepare the program's settings\n");
        return 1;
    }
    const std::string folder = (std::filesystem::temp_directory_path() / "calvoro-bench-server-delete").string();
    // The folder name is fixed and the early returns below leave the folder behind, so remains of
    // an earlier run are cleared here.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TestCertificates certificates;
    DovecotServer dovecot;
    dovecot.AddUser("big", "secret");
    if (!certificates.Create(folder + "/certs") || !dovecot.Start(certificates)) {
        std::fprintf(stderr, "dovecot did not start:\n%s\n", dovecot.LogText().c_str());
        return 1;
    }
    const uint16_t port = dovecot.Pop3Port();
    // Exactly one account must come back, because lists[0] and the row keys below all address
    // index 0.
    if (!Account(port).SaveAccountSettings(0) || TheAccountList().Reload() != 1) {
        std::fprintf(stderr, "could not store the account\n");
        return 1;
    }
    Deliver(dovecot, 0, kMessages);
    // Held by pointer so that the page can be destroyed before the server stops and the test home
    // is left.
    auto shown = std::make_unique<CEmailPP>(TheEmailData());
    CEmailPP& page = *shown;
    page.resize(900, 500);
    page.show();
    page.OnSetActive();
    std::vector<double> runs;
    int next = kMessages;
    for (int run = 0; run < kRuns; ++run) {
        if (ListServer(port) != kMessages) {
            std::fprintf(stderr, "the mailbox does not hold %d messages\n", kMessages);
            return 1;
        }
        page.RefreshMessageList(TRUE);
        std::vector<LPARAM> keys;
        // Spreads the selection over the whole list: the step is 10000 / 500 = 20, giving rows 0,
        // 20, 40 up to 9980.
        for (int n = 0; n < kDeleted; ++n)
            keys.push_back(MakeMessageRowKey(0, n * (kMessages / kDeleted)));
        const auto start = std::chrono::steady_clock::now();
        DeleteSelectedOnServer(page, TheEmailData(), keys, TRUE);
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        size_t left = 0;
        {
            std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
            // Has to be read before the next ListServer call, which replaces lists[0] with the
            // server's own listing.
            left = TheEmailData().lists[0].size();
        }
        if (left != size_t(kMessages - kDeleted) || ListServer(port) != kMessages - kDeleted) {
            std::fprintf(stderr, "run %d did not delete %d messages\n", run, kDeleted);
            return 1;
        }
        // Numbering goes on from 10000, then 10500, then 11000, so a refilled message never reuses
        // a Message-ID.
        Deliver(dovecot, next, next + kDeleted);
        next += kDeleted;
    }
    // Sorting puts the fastest run first, the slowest last and the median at index 3 / 2 = 1.
    std::sort(runs.begin(), runs.end());
    std::printf("delete of %d of %d messages keeping copies: runs %.2f .. %.2f s\n", kDeleted, kMessages, runs.front(),
                runs.back());
    std::printf("bench server_delete_500_of_10k: %.2f s (target <= 10)\n", runs[runs.size() / 2]);
    shown.reset();
    dovecot.Stop();
    std::filesystem::remove_all(folder);
    TestHome::Leave();
    return 0;
}
