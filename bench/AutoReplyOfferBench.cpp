// The automatic responder is offered 1,000 new messages with an "auto_responder.log" of
// 100,000 answered messages: half of the offers were answered already, the other half are
// new and get logged, and their sender was answered before, so nothing is sent. Milliseconds
// per offered message.
#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/tests/StoreTestInstall.h"
#include "mailui/serverops/AutoResponder.h"
#include "testsupport/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int kLogged = 100000;
constexpr int kOffers = 1000;

// Gives the same path for writing the logs before the run and for reading one back after it.
QString TempFile(const char* name)
{
    return QDir(QString::fromUtf16(GetTempFilesFolder())).filePath(QString::fromLatin1(name));
}

MAILDETAILS Offer(int n)
{
    // Even offers name a logged message, odd ones a new one.
    const std::string id = n % 2 == 0 ? std::to_string(n * 97) + "@log.example" : std::to_string(n) + "@new.example";
    MAILDETAILS record;
    // The id is passed only inside the raw header, between angle brackets as in the log lines. The
    // log spells the field name in lower case, the header does not.
    record.sRawHeader = "From: Known <known@example.org>\r\nSubject: offer\r\nMessage-ID: <" + id + ">";
    record.sFrom = QStringLiteral("known@example.org");
    record.sFromRaw = record.sFrom;
    record.sSubject = QStringLiteral("offer");
    return record;
}

} // namespace

int main(int argc, char** argv)
{
    TestHome::Enter();
    QCoreApplication app(argc, argv);
    StoreTestInstall::Prepare();
    EmailAccountSettings account;
    account.sEmail = QStringLiteral("me@example.org");
    account.sShortName = QStringLiteral("Me");
    account.sPOP3server = QStringLiteral("localhost");
    account.sLogin = QStringLiteral("me");
    account.bEnableAutoResponder = TRUE;
    // The accounts key has to exist before the account is saved under it, and Reload must then
    // find exactly this one account, which the offers refer to as number 0.
    if (!GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)) || !CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY) ||
        !account.SaveAccountSettings(0) ||
        TheAccountList().Reload() != 1) {
        std::fprintf(stderr, "could not prepare the program's settings\n");
        return 1;
    }
    WriteRegInt(u"_AUTO_RESPONDER_ENABLED", 1, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"AUTO_RESPONDER_send_mul_resp_to_one_sender", 0, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    QDir().mkpath(QString::fromUtf16(GetTempFilesFolder()));
    {
        // The block closes both files at its end, so the logs are completely written before the
        // first offer is made.
        QByteArray log;
        for (int n = 0; n < kLogged; ++n)
            log += "message-id: <" + QByteArray::number(n) + "@log.example>\r\n";
        QFile answered(TempFile("auto_responder.log"));
        QFile senders(TempFile("auto_responder_emails.log"));
        if (!answered.open(QIODevice::WriteOnly) || answered.write(log) != log.size() ||
            !senders.open(QIODevice::WriteOnly) || senders.write("known@example.org\r\n") < 0) {
            std::fprintf(stderr, "could not write the logs\n");
            return 1;
        }
    }
    // The responder is first used in this file inside the timed loop, so whatever it sets up on
    // first use is shared out over the 1,000 offers.
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kOffers; ++n)
        AutoResponder::Instance().QueueAutoResponse(Offer(n), 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Every new offer was logged once, and nothing was queued.
    QFile answered(TempFile("auto_responder.log"));
    // The 100,000 prepared lines plus one for each of the 500 odd offers make 100,500. A log that
    // cannot be opened counts as 0 lines and fails the check.
    const qint64 lines = answered.open(QIODevice::ReadOnly) ? answered.readAll().count('\n') : 0;
    if (lines != kLogged + kOffers / 2 || !AutoResponder::Instance().WaitUntilIdle(0)) {
        std::fprintf(stderr, "the log holds %lld lines (%d expected), or a reply was queued\n",
                     static_cast<long long>(lines), kLogged + kOffers / 2);
        return 1;
    }
    std::printf("bench autoreply_offer_100k_log: %.3f ms (target <= 2)\n", ms / kOffers);
    TestHome::Leave();
    return 0;
}
