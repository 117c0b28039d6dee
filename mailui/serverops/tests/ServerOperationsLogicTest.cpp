// Reply subjects, quoted plain text, the network time-out and the responder's decisions,
// without servers.
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/worker/GetAccountPassword.h"
#include "mail/worker/GetNetworkTimeoutMs.h"
#include "mailui/serverops/AutoResponder.h"
#include "mailui/serverops/BuildQuotedPlainText.h"
#include "mailui/serverops/BuildReplySubject.h"
#include "mailui/tests/EmailPageFixture.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class Environment : public testing::Environment {
public:
    void SetUp() override { EmailPageFixture::Prepare(); }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Environment);

QString TempFile(const QString& name)
{
    return QDir(QString::fromUtf16(GetTempFilesFolder())).filePath(name);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

MAILDETAILS Received(const std::string& header, const QString& from)
{
    MAILDETAILS record;
    record.sRawHeader = header;
    record.sFrom = from;
    record.sFromRaw = from;
    record.sSubject = QStringLiteral("offer");
    record.sDateText = QStringLiteral("Mon, 1 Jan 2024");
    return record;
}

} // namespace

TEST(ReplySubject, CountsRepliesAndForwards)
{
    struct Case {
        const char* subject;
        bool forward;
        const char* expected;
    };
    const Case cases[] = {
        {"hello", false, "Re: hello"},
        {"Re: hello", false, "Re[2]: hello"},
        {"RE: x", false, "Re[2]: x"},
        {"Re[2]: hello", false, "Re[3]: hello"},
        {"re[998]: Big", false, "Re[999]: Big"},
        {"Re[999]: hello", false, "Re: Re[999]: hello"},
        {"Re[2]:", false, "Re: Re[2]:"},
        {"Re[0]: x", false, "Re: Re[0]: x"},
        {"Re[-3]: x", false, "Re: Re[-3]: x"},
        {"Re[12345678901234]: x", false, "Re: Re[12345678901234]: x"},
        {"Fwd: x", true, "Fwd[2]: x"},
        {"Fw[4]: x", true, "Fw[5]: x"},
        {"x", true, "Fw: x"},
        {"Re: x", true, "Fw: Re: x"},
        {"", false, "Re: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildReplySubject(QString::fromLatin1(c.subject), c.forward ? TRUE : FALSE),
                  QString::fromLatin1(c.expected))
            << c.subject;
}

TEST(QuotedPlainText, QuotesRepliesAndHeadsForwards)
{
    const QString header = QStringLiteral("From: Annabel <annabel@example.org>\r\nContent-Type: text/plain");
    const QString body = QStringLiteral("line one\r\nline two\r\r\n");
    WriteRegString(u"Tweak_no_of_chars_in_repply", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString reply = BuildQuotedPlainText(body, header, 2, QStringLiteral("Annabel <annabel@example.org>"),
                                               QString(), QString(), QString());
    EXPECT_EQ(reply, QStringLiteral("\r\n\r\n\r\nAnn>   line one\r\nAnn>  line two\r\nAnn>  "));
    // A name one character longer than the cut is kept whole.
    EXPECT_TRUE(BuildQuotedPlainText(body, header, 2, QStringLiteral("anna@example.org"), QString(), QString(), QString())
                    .contains(QStringLiteral("\r\nanna>  line two")));
    EXPECT_TRUE(BuildQuotedPlainText(body, header, 2, QStringLiteral("no address"), QString(), QString(), QString())
                    .contains(QStringLiteral("\r\n>  line two")));
    WriteRegString(u"Tweak_no_of_chars_in_repply", QStringLiteral("5"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_TRUE(BuildQuotedPlainText(body, header, 2, QStringLiteral("annabel@example.org"), QString(), QString(),
                                     QString())
                    .contains(QStringLiteral("\r\nannab>  line two")));
    const QString forward = BuildQuotedPlainText(body, header, 1, QStringLiteral("Annabel <annabel@example.org>"),
                                                 QStringLiteral("me@example.org"), QStringLiteral("Mon 1 Jan"),
                                                 QStringLiteral("offer"));
    EXPECT_EQ(forward, QStringLiteral("\r\n----- Original Message -----\r\nFrom: Annabel <annabel@example.org>\r\n"
                                      "Recipient: me@example.org\r\nDate and time: Mon 1 Jan\r\nSubject: offer\r\n\r\n"
                                      "line one\r\nline two\r\n"));
    EXPECT_EQ(BuildQuotedPlainText(body, header, 3, QString(), QString(), QString(), QString()),
              QStringLiteral("line one\r\nline two\r\n"));
}

TEST(NetworkTimeout, NeverBelowFifteenSeconds)
{
    const std::pair<int, int> cases[] = {{10, 15000}, {15, 15000}, {16, 16000}, {30, 30000}, {-5, 15000}};
    for (const auto& [seconds, ms] : cases) {
        WriteRegInt(u"_Setup_Email_Network_TimeOut", seconds, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        EXPECT_EQ(GetNetworkTimeoutMs(), ms) << seconds;
    }
}

TEST(AccountPassword, PromptAnsweredOrCancelled)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    EmailAccountSettings account;
    account.sShortName = QStringLiteral("Work");
    account.sEmail = QStringLiteral("me@example.org");
    account.POP3_passwd = QStringLiteral("stored");
    QString password;
    EXPECT_TRUE(GetAccountPassword(account, password));
    EXPECT_EQ(password, QStringLiteral("stored"));
    account.bPromptForPassword = TRUE;
    presenter.AnswerNextPassword(QStringLiteral("typed"));
    EXPECT_TRUE(GetAccountPassword(account, password));
    EXPECT_EQ(password, QStringLiteral("typed"));
    presenter.AnswerNextPassword(std::nullopt);
    EXPECT_FALSE(GetAccountPassword(account, password));
    EXPECT_TRUE(password.isEmpty());
    EXPECT_EQ(presenter.Shown().first(),
              QStringLiteral("password|E-mail checker|Enter password for account: Work [me@example.org]"));
    DialogService::SetPresenter(nullptr);
}

TEST(AutoResponse, AutomatedMailIsRecognised)
{
    struct Case {
        const char* header;
        const char* from;
        bool automated;
    };
    const Case cases[] = {
        {"From: a@x.org\r\nAuto-Submitted: auto-replied", "a@x.org", true},
        {"From: a@x.org\r\nAuto-Submitted: auto-generated", "a@x.org", true},
        {"From: a@x.org\r\nAuto-Submitted: no", "a@x.org", false},
        {"From: a@x.org\r\nPrecedence: bulk", "a@x.org", true},
        {"From: a@x.org\r\nPrecedence: Junk", "a@x.org", true},
        {"From: a@x.org\r\nPrecedence: list", "a@x.org", true},
        {"From: a@x.org\r\nPrecedence: first-class", "a@x.org", false},
        {"Return-Path: <>\r\nFrom: a@x.org", "a@x.org", true},
        {"Return-Path: <a@x.org>\r\nFrom: a@x.org", "a@x.org", false},
        {"From: Mail Delivery System <MAILER-DAEMON@x.org>", "MAILER-DAEMON@x.org", true},
        {"From: Ann <ann@x.org>\r\nSubject: hi", "ann@x.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAutomatedMessage(Received(c.header, QString::fromLatin1(c.from))), c.automated) << c.header;
}

TEST(AutoResponse, LogsKeepMessagesAndWholeSenders)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    QFile::remove(TempFile(QStringLiteral("t_answered.log")));
    QFile::remove(TempFile(QStringLiteral("t_senders.log")));
    const MAILDETAILS first = Received("From: ann@x.org\r\nMessage-ID: <One@x.org>\r\nSubject: a", "ann@x.org");
    EXPECT_FALSE(IsAlreadyAnswered(first, QStringLiteral("t_answered.log")));
    EXPECT_TRUE(IsAlreadyAnswered(first, QStringLiteral("t_answered.log")));
    EXPECT_EQ(ReadAll(TempFile(QStringLiteral("t_answered.log"))), QByteArray("message-id: <one@x.org>\r\n"));
    // A field that merely ends in "message-id:" is not the message's identifier.
    const MAILDETAILS other =
        Received("From: bo@x.org\r\nX-Original-Message-ID: <one@x.org>\r\nMessage-ID: <two@x.org>", "bo@x.org");
    EXPECT_FALSE(IsAlreadyAnswered(other, QStringLiteral("t_answered.log")));
    // Without a Message-ID: logged, the user told once, never answered.
    const MAILDETAILS anonymous = Received("From: cy@x.org\r\nSubject: a", "cy@x.org");
    presenter.AnswerNextBox(IDOK);
    EXPECT_TRUE(IsAlreadyAnswered(anonymous, QStringLiteral("t_answered.log")));
    EXPECT_TRUE(ReadAll(TempFile(QStringLiteral("t_answered.log"))).endsWith("cy@x.org|offer|Mon, 1 Jan 2024\r\n"));
    EXPECT_EQ(presenter.Shown().size(), 1);

    // Senders: newest first, whole addresses only.
    EXPECT_FALSE(IsSenderAlreadyAnswered(Received("", "JoAnn@x.org"), QStringLiteral("t_senders.log")));
    EXPECT_FALSE(IsSenderAlreadyAnswered(Received("", "ann@x.org"), QStringLiteral("t_senders.log")));
    EXPECT_TRUE(IsSenderAlreadyAnswered(Received("", "Ann@X.org"), QStringLiteral("t_senders.log")));
    EXPECT_FALSE(IsSenderAlreadyAnswered(Received("", "a@b"), QStringLiteral("t_senders.log")));
    EXPECT_EQ(ReadAll(TempFile(QStringLiteral("t_senders.log"))), QByteArray("ann@x.org\r\njoann@x.org\r\n"));
    DialogService::SetPresenter(nullptr);
}
