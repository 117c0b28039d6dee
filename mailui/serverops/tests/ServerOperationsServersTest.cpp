// The page's delete and body download against dovecot started by the test, plain and TLS.
#include "foundation/RegistryAccess.h"
#include "mail/accounts/CPop3Connection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/StoreTestInstall.h"
#include "mailui/CEmailPP.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/MessageRowKey.h"
#include "mail/store/MessageLog.h"
#include "mailui/sending/CWaitForEmail.h"
#include "mailui/serverops/AutoResponder.h"
#include "mailui/serverops/BounceMessage.h"
#include "mailui/serverops/PageServerOperations.h"
#include "mailui/serverops/SendReadReceipt.h"
#include "mailui/tests/EmailPageFixture.h"
#include "mailui/tests/EmailPageServers.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "testsupport/BounceTestPeers.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <set>

namespace {

// Alice over plain POP3, Bob over TLS from the first byte.
EmailAccountSettings Account(const char* login)
{
    EmailAccountSettings account;
    account.sEmail = QStringLiteral("%1@localhost").arg(QString::fromLatin1(login));
    account.sShortName = QString::fromLatin1(login).toUpper();
    account.sPOP3server = QStringLiteral("localhost");
    // The login decides the kind of connection: "bob" gets the TLS port and every other name the
    // plain one.
    const bool tls = std::string(login) == "bob";
    account.iPort = tls ? EmailPageServers::Dovecot().Pop3sPort() : EmailPageServers::Dovecot().Pop3Port();
    account.bUseSslForPop3 = tls ? POP3_SECURITY_TLS : POP3_SECURITY_NONE;
    account.sLogin = QString::fromLatin1(login);
    account.POP3_passwd = QStringLiteral("pop-secret");
    account.sSMTPserver = QStringLiteral("localhost");
    // Both accounts send through the same test server, so a test must tell their messages apart by
    // content.
    account.iSMTPPort = EmailPageServers::Smtp().Port();
    account.bEnableAutoResponder = TRUE;
    return account;
}

void SaveAccounts()
{
    // One slot more than is used gets cleared, so that an account left by an earlier test does not
    // spoil the count of two expected from Reload.
    for (int account = 0; account < 3; ++account)
        EmailAccountSettings().DeleteAccountSettings(account);
    // Slot 0 is Alice and slot 1 is Bob; the row keys and list indexes in the tests below rely on
    // this.
    ASSERT_TRUE(Account("alice").SaveAccountSettings(0));
    ASSERT_TRUE(Account("bob").SaveAccountSettings(1));
    ASSERT_EQ(TheAccountList().Reload(), 2);
    // The lists outlive a test. Old records would shift the indexes that the row keys are made
    // from.
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    for (auto& list : TheEmailData().lists)
        list.clear();
}

// The Message-ID is made from the subject, so messages in one test need different subjects to be
// different messages.
std::string Message(const std::string& subject, const std::string& body)
{
    return "From: Sender <sender@example.org>\r\nTo: someone@localhost\r\nSubject: " + subject + "\r\nMessage-ID: <" +
           subject + "@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n" + body + "\r\n";
}

// What the server holds for the account, by unique identifier: the whole message.
std::map<std::string, std::string> ServerMessages(const char* login)
{
    std::map<std::string, std::string> messages;
    CPop3Connection connection(15000);
    // EXPECT is used because googletest's ASSERT macros need a function that returns nothing.
    EXPECT_TRUE(connection.ConnectAndLogin(Account(login)));
    int count = 0, size = 0;
    EXPECT_TRUE(connection.Stat(&count, &size));
    // The identifiers are asked for before the loop, which then looks them up by message number.
    EXPECT_TRUE(connection.ListUids());
    // POP3 numbers messages from 1, and the numbers are valid for one session only; the result is
    // therefore keyed by unique identifier and can be compared across sessions.
    for (int n = 1; n <= count; ++n) {
        std::string uid;
        CEmailRawMessage raw;
        connection.GetMessageUid(n, uid);
        EXPECT_TRUE(connection.Retrieve(n, raw));
        messages[uid] = raw.GetText();
    }
    // No message was marked deleted in this session, so ending it leaves the mailbox as it was.
    connection.Disconnect(FALSE, FALSE);
    return messages;
}

// The account's list as the check makes it: every message, with its body or only its
// header.
void ListAccount(int account, const char* login, bool bodies)
{
    CPop3Connection connection(15000);
    ASSERT_TRUE(connection.ConnectAndLogin(Account(login)));
    int count = 0, total = 0;
    ASSERT_TRUE(connection.Stat(&count, &total));
    ASSERT_TRUE(connection.ListUids());
    CEmailHelperClient helper;
    // Held to the end of the function, so nobody who takes the lock sees a half-filled list.
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    for (int n = 1; n <= count; ++n) {
        CEmailRawMessage raw;
        // The two calls report success differently: Retrieve by a true value, TopHeader by exactly
        // 1.
        ASSERT_TRUE(bodies ? connection.Retrieve(n, raw) : connection.TopHeader(n, raw) == 1);
        MAILDETAILS record;
        FillMailDetails(raw, record, bodies ? TRUE : FALSE, bodies ? TRUE : FALSE, helper);
        std::string uid;
        connection.GetMessageUid(n, uid);
        // The identifier ties the record to its message on the server in later sessions, when the
        // number may have changed.
        record.sUid = QString::fromStdString(uid);
        int size = 0;
        // The size comes from the server, because with headers alone the text read is shorter than
        // the message.
        connection.GetMessageSize(n, &size);
        record.nSize = size;
        // Appended in server order: message 1 becomes index 0, which MakeMessageRowKey(account, 0)
        // refers to.
        TheEmailData().lists[size_t(account)].push_back(record);
    }
    connection.Disconnect(FALSE, FALSE);
}

// A set makes the comparison independent of the order in which copies were written. It also merges
// identical texts, so tests that count copies need distinct messages.
std::set<std::string> TrashTexts()
{
    const std::vector<std::string> texts = EmailPageFixture::TrashTexts();
    return {texts.begin(), texts.end()};
}

void EmptyTrash()
{
    // Removes the folder itself with its content, so copies found later come from the test that
    // called this.
    QDir(GetMailFolderPath(QString::fromLatin1(kTrashFolder))).removeRecursively();
}

size_t ListSize(int account)
{
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    // The size is read under the lock and returned by value, so the caller needs no lock of its
    // own.
    return TheEmailData().lists[size_t(account)].size();
}

// Declared before the page, the presenter is built first and destroyed last, so it is there for
// the page's whole life. Accounts and lists should be filled before this is constructed, because
// the constructor already activates the page.
struct ShownPage {
    ScriptedDialogPresenter presenter;
    CEmailPP page{TheEmailData()};
    ShownPage()
    {
        DialogService::SetPresenter(&presenter);
        page.resize(900, 500);
        page.show();
        page.OnSetActive();
    }
    // Runs before either member is destroyed, so the service does not keep a pointer to a dead
    // presenter.
    ~ShownPage() { DialogService::SetPresenter(nullptr); }
};

// A line counts once, however often the text occurs in it.
int CountLines(const QStringList& lines, const QString& part)
{
    int count = 0;
    for (const QString& line : lines)
        count += line.contains(part) ? 1 : 0;
    return count;
}

} // namespace

TEST(ServerOperations, DeletingThreeMessagesOfTwoAccountsKeepsByteIdenticalCopies)
{
    SaveAccounts();
    EmptyTrash();
    EmailPageServers::Dovecot().ClearMailbox("alice");
    EmailPageServers::Dovecot().ClearMailbox("bob");
    EmailPageServers::Dovecot().Deliver("alice", Message("a1", "first of alice"));
    EmailPageServers::Dovecot().Deliver("alice", Message("a2", "second of alice"));
    EmailPageServers::Dovecot().Deliver("alice", Message("a3", "stays with alice"));
    EmailPageServers::Dovecot().Deliver("bob", Message("b1", "only of bob"));
    ListAccount(0, "alice", true);
    ListAccount(1, "bob", false); // a body the check left on the server
    // Taken before the deletion, because the original texts are needed for the comparison with the
    // copies and are gone from the server afterwards.
    const auto aliceBefore = ServerMessages("alice");
    const auto bobBefore = ServerMessages("bob");
    ASSERT_EQ(aliceBefore.size(), 3u);

    ShownPage shown;
    // The keys of the two accounts are interleaved, so the rows have to be grouped by account.
    // Alice loses indexes 0 and 1, so taking out the first record must not make the second key
    // point at her third message.
    const std::vector<LPARAM> keys = {MakeMessageRowKey(0, 0), MakeMessageRowKey(1, 0), MakeMessageRowKey(0, 1)};
    EXPECT_TRUE(DeleteSelectedOnServer(shown.page, TheEmailData(), keys, TRUE));

    // DELE counts only at a QUIT: each account's session ended with one.
    const auto aliceAfter = ServerMessages("alice");
    EXPECT_EQ(aliceAfter.size(), 1u);
    EXPECT_TRUE(ServerMessages("bob").empty());
    EXPECT_EQ(ListSize(0), 1u);
    EXPECT_EQ(ListSize(1), 0u);
    // The expected copies are worked out by identifier: whatever Alice had before and lacks now,
    // plus Bob's single message. The test thus does not assume the order in which the server lists
    // messages.
    std::set<std::string> expected;
    for (const auto& [uid, text] : aliceBefore)
        if (!aliceAfter.count(uid))
            expected.insert(text);
    expected.insert(bobBefore.begin()->second);
    // Whole texts are compared, so a changed line end or a missing header would show up here, also
    // for Bob's message, whose body had to be fetched during the deletion.
    EXPECT_EQ(TrashTexts(), expected);
    // The copies are listed in the trash folder's index too.
    CEmailFolderCache trash;
    ASSERT_TRUE(trash.SetFolder(QString::fromLatin1(kTrashFolder)));
    trash.Load(FALSE);
    int listed = 0;
    qint64 size = 0;
    trash.GetTotals(listed, size);
    EXPECT_EQ(listed, int(expected.size()));
    // No box was scripted, so even one question or error message would be counted here.
    EXPECT_EQ(shown.presenter.Unscripted(), 0) << shown.presenter.Shown().join('\n').toStdString();
    // The busy flag must be released at the end, or the account would stay locked for further
    // operations.
    EXPECT_FALSE(TheAccountList().Copy()[0].bBusy);
    // Delete may be off only when nothing is selected any more; staying off with a selection would
    // mean that the buttons were not updated after the account became free.
    EXPECT_TRUE(shown.page.Button(1054)->isEnabled() || shown.page.CurrentList()->GetSelectedCount() == 0);
}

TEST(ServerOperations, AVanishedMessageIsReportedAndNothingElseGoes)
{
    SaveAccounts();
    EmailPageServers::Dovecot().ClearMailbox("alice");
    EmailPageServers::Dovecot().Deliver("alice", Message("v1", "one"));
    EmailPageServers::Dovecot().Deliver("alice", Message("v2", "two"));
    // The list is made while both messages exist and is not refreshed, so its first record goes
    // stale in the next step.
    ListAccount(0, "alice", true);
    {
        // Another client deletes the first message meanwhile.
        CPop3Connection other(15000);
        ASSERT_TRUE(other.ConnectAndLogin(Account("alice")));
        ASSERT_TRUE(other.Delete(1));
        // The deletion takes effect when this session ends properly, so the result is checked;
        // otherwise the message would still be on the server.
        ASSERT_TRUE(other.Disconnect(FALSE, FALSE));
    }
    ShownPage shown;
    shown.presenter.AnswerNextBox(IDOK);
    // The result is TRUE although a message was missing; the box is what tells the user.
    EXPECT_TRUE(DeleteSelectedOnServer(shown.page, TheEmailData(), {MakeMessageRowKey(0, 0), MakeMessageRowKey(0, 1)},
                                       FALSE));
    EXPECT_EQ(CountLines(shown.presenter.Shown(), QStringLiteral("There was no such e-mail on server!")), 1)
        << shown.presenter.Shown().join('\n').toStdString();
    // The one left is "v2": its key was given as well, but it was not deleted after the first
    // message was found missing.
    EXPECT_EQ(ServerMessages("alice").size(), 1u);
    // Both records stay, since the list loses just those records whose deletion went through in
    // this operation.
    EXPECT_EQ(ListSize(0), 2u);
    EXPECT_FALSE(TheAccountList().Copy()[0].bBusy);
}

TEST(ServerOperations, BodyDownloadFillsTheRecordAndItsAttachmentCell)
{
    SaveAccounts();
    EmailPageServers::Dovecot().ClearMailbox("bob");
    // Two parts, a text and a named attachment. The header alone does not show how many
    // attachments there are, so the count checked below has to come from the downloaded body.
    EmailPageServers::Dovecot().Deliver("bob",
                       "From: Sender <sender@example.org>\r\nTo: bob@localhost\r\nSubject: with file\r\n"
                       "Message-ID: <file@example.org>\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\n"
                       "see the file\r\n--b\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Disposition: attachment; filename=\"a.bin\"\r\n\r\nAAAA\r\n--b--\r\n");
    ListAccount(1, "bob", false);
    ShownPage shown;
    // Answers the question whether the body should be fetched.
    shown.presenter.AnswerNextBox(IDYES);
    EXPECT_TRUE(EnsureBodyDownloaded(shown.page, TheEmailData(), 1, 0));
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    // A reference into the shared list, valid only while the lock above is held.
    MAILDETAILS& record = TheEmailData().lists[1][0];
    EXPECT_TRUE(record.Body.HasText());
    EXPECT_NE(record.Body.GetText().find("see the file"), std::string::npos);
    // The count is compared in the low 16 bits alone; the mask leaves out whatever the upper bits
    // hold.
    EXPECT_EQ(record.nAttachments & 0xFFFF, 1);
    EXPECT_FALSE(TheAccountList().Copy()[1].bBusy);
}

TEST(ServerOperations, CancelQuitsAndKeepsWhatWasNotDeleted)
{
    SaveAccounts();
    EmptyTrash();
    EmailPageServers::Dovecot().ClearMailbox("alice");
    // Enough messages for the run to last until the poll below sees the bar move and presses
    // Cancel.
    constexpr int kMessages = 300;
    for (int n = 0; n < kMessages; ++n)
        EmailPageServers::Dovecot().Deliver("alice", Message("c" + std::to_string(n), std::string(2000, 'x')));
    // Headers only, so each copy needs its body fetched during the deletion, which makes the run
    // longer still.
    ListAccount(0, "alice", false);
    std::vector<LPARAM> keys;
    for (int n = 0; n < kMessages; ++n)
        keys.push_back(MakeMessageRowKey(0, n));
    ShownPage shown;
    // Cancel once a tenth is done.
    QTimer poll;
    // DeleteSelectedOnServer does not return until it is finished, so the click has to come from a
    // timer fired by the event loop of its modal window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The wait window is recognised by its child widgets' object names; the page is a
            // top-level window too, hence the check that both were found.
            auto* bar = window->findChild<QProgressBar*>(QStringLiteral("1229"));
            auto* cancel = window->findChild<QPushButton*>(QStringLiteral("3"));
            // Connecting and logging in already move the bar to 15, so 25 can be reached only once
            // messages are being worked on.
            if (bar && cancel && window->isVisible() && bar->value() >= 25) {
                DialogTest::SaveScreenshot(window, QStringLiteral("email_delete_progress"));
                cancel->click();
                // Stopped after the click, so that Cancel is not pressed a second time while the
                // window is closing.
                poll.stop();
            }
        }
    });
    poll.start(5);
    // A cancelled run still returns TRUE, because part of the messages went.
    EXPECT_TRUE(DeleteSelectedOnServer(shown.page, TheEmailData(), keys, TRUE));
    const size_t left = ServerMessages("alice").size();
    // Some messages must be left and some gone: the cancelled session still ended in a way that
    // made its deletions count.
    EXPECT_GT(left, 0u);
    EXPECT_LT(left, size_t(kMessages));
    // The list lost exactly what the server lost, and each of those has its copy.
    EXPECT_EQ(ListSize(0), left);
    // A copy is written before its message is deleted, so Cancel in between can leave one copy too
    // many, but not one too few. With 260 messages left, at least 40 copies must exist. The
    // subjects differ, so the set merges none of them.
    EXPECT_GE(TrashTexts().size(), kMessages - left);
    EXPECT_FALSE(TheAccountList().Copy()[0].bBusy);
}

TEST(AutoReply, AnswerGoesOutFromTheAccountTheMessageCameTo)
{
    SaveAccounts();
    WriteRegInt(u"_AUTO_RESPONDER_ENABLED", 1, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"AUTO_RESPONDER_send_mul_resp_to_one_sender", 1, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"AutoResponserMessage", QStringLiteral("I am away."), EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // Two boxes are expected for a message, a question answered Yes and a notice answered OK, so
    // four answers serve the two messages.
    for (int n = 0; n < 4; ++n)
        presenter.AnswerNextBox(n % 2 == 0 ? IDYES : IDOK);
    const auto record = [](const char* id, const char* subject) {
        MAILDETAILS message;
        message.sRawHeader = std::string("From: Sender <sender@localhost>\r\nMessage-ID: <") + id +
                             "@localhost>\r\nSubject: " + subject;
        message.sFrom = QStringLiteral("Sender <sender@localhost>");
        message.sFromRaw = message.sFrom;
        message.sSubject = QString::fromLatin1(subject);
        return message;
    };
    // The SMTP server keeps the mail of earlier tests, so the new messages are counted from this
    // number on.
    const size_t before = EmailPageServers::Smtp().DeliveredMessages().size();
    // A's message, then B's queued before the responder took A's.
    AutoResponder::Instance().QueueAutoResponse(record("for-a", "Re: offer"), 0);
    AutoResponder::Instance().QueueAutoResponse(record("for-b", "other"), 1);
    // Polls with a zero wait while events run, because the responder's boxes are served by this
    // thread; a blocking wait would keep them from being answered.
    ASSERT_TRUE(RunEventsUntil([] { return AutoResponder::Instance().WaitUntilIdle(0); }, 60000));
    const std::vector<std::string> delivered = EmailPageServers::Smtp().DeliveredMessages(before + 2, 30000);
    ASSERT_EQ(delivered.size(), before + 2) << presenter.Shown().join('\n').toStdString();
    int fromA = 0, fromB = 0;
    // Looks at new messages only and does not assume which of the two answers arrived first.
    for (size_t n = before; n < delivered.size(); ++n) {
        const std::string& text = delivered[n];
        // The incoming subject was already a reply, so "Re: offer" becomes "Re[2]: offer", while
        // "other" below gets a plain "Re: ". Subject and address must match in the same message,
        // which would reveal an answer sent from the wrong account.
        if (text.find("Subject: Re[2]: offer") != std::string::npos && text.find("alice@localhost") != std::string::npos)
            ++fromA;
        if (text.find("Subject: Re: other") != std::string::npos && text.find("bob@localhost") != std::string::npos)
            ++fromB;
    }
    EXPECT_EQ(fromA, 1);
    EXPECT_EQ(fromB, 1);
    // Offered again: already answered.
    AutoResponder::Instance().QueueAutoResponse(record("for-a", "Re: offer"), 0);
    // A blocking wait will do here: the message is found in the log of answered ones, so no box
    // needs this thread.
    EXPECT_TRUE(AutoResponder::Instance().WaitUntilIdle(1000));
    EXPECT_EQ(EmailPageServers::Smtp().DeliveredMessages().size(), before + 2);
    DialogService::SetPresenter(nullptr);
}

namespace {

// The name server of the bounce tests and the mail exchanger its MX answer names: exim on
// port 25 of its own loopback address, as a sender's domain would have it.
const char* const kNameServer = "127.0.33.1";
const char* const kExchanger = "127.0.33.25";

MAILDETAILS ReceivedFrom(const QString& sender, const QString& id)
{
    MAILDETAILS record;
    // Both values are filled in by one call, so "%2" can stand in two places and a percent sign
    // within the sender is not taken for a placeholder.
    record.sRawHeader = QStringLiteral("From: Sender <%1>\r\nTo: alice@localhost\r\nSubject: offer %2\r\n"
                                       "Message-ID: <%2@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000")
                            .arg(sender, id)
                            .toStdString();
    record.sFrom = QStringLiteral("Sender <%1>").arg(sender);
    record.sFromRaw = record.sFrom;
    record.sSubject = QStringLiteral("offer %1").arg(id);
    record.sMessageId = QStringLiteral("<%1@example.org>").arg(id);
    // This message is on no server; identifier and size are simply there to make the record look
    // like a listed one.
    record.sUid = id;
    record.nSize = 100;
    return record;
}

MAILDETAILS Listed(int account, int index)
{
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    // Returns a copy, which stays usable after the lock is released and does not follow later
    // changes to the list. Tests call it again to see a new state.
    return TheEmailData().lists[size_t(account)][size_t(index)];
}

// Saves the first wait window that shows while it lives, as the user sees it.
class WaitWindowScreenshot {
public:
    explicit WaitWindowScreenshot(const QString& name)
    {
        // The name is captured by value because the callback outlives the constructor. The timer
        // is a member, so the callback cannot run after this object is gone.
        QObject::connect(&m_poll, &QTimer::timeout, [this, name] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<CWaitForEmail*>(window) && window->isVisible()) {
                    DialogTest::SaveScreenshot(window, name);
                    m_saved = true;
                    m_poll.stop();
                }
        });
        // A wait window may be open for only a moment, so the poll runs as often as a timer
        // allows.
        m_poll.start(1);
    }
    bool Saved() const { return m_saved; }

private:
    QTimer m_poll;
    bool m_saved = false;
};

bool Logged(const MAILDETAILS& record, const char* log)
{
    // Only asks; the log itself is left unchanged.
    return UpdateMessageLog(record, MessageLogTest, QString::fromLatin1(log), 50000) != FALSE;
}

class Bounce : public testing::Test {
protected:
    // The name server and the mail exchanger are started once for the whole suite, so mail
    // delivered in one test is still there in the next.
    static void SetUpTestSuite()
    {
        s_peers = new BounceTestPeers(kNameServer, kExchanger);
        // The flag says whether the domain has a mail exchanger. The second domain has none, which
        // brings about the failed bounce.
        s_peers->AddDomain("bounce.test", true);
        s_peers->AddDomain("nomx.test", false);
        ASSERT_TRUE(s_peers->Start(EmailPageServers::Certificates(), TestHome::Root())) << s_peers->LogText();
    }
    static void TearDownTestSuite() { delete s_peers; }
    static BounceTestPeers* s_peers;
};
BounceTestPeers* Bounce::s_peers = nullptr;

} // namespace

TEST_F(Bounce, ReportReachesTheExchangerAndMarksFollowTheOutcome)
{
    SaveAccounts();
    MAILDETAILS failedBefore = ReceivedFrom(QStringLiteral("sender@bounce.test"), QStringLiteral("b1"));
    // The first record starts out with a failed bounce, in its mark as well as in the log, so the
    // test can see that a success clears both.
    failedBefore.bBounceFailed = 1;
    ASSERT_TRUE(UpdateMessageLog(failedBefore, MessageLogAdd, QStringLiteral("__bounced_err_messages.log"), 50000));
    {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        TheEmailData().lists[0] = {failedBefore, ReceivedFrom(QStringLiteral("nobody@nomx.test"), QStringLiteral("b2"))};
    }
    ShownPage shown;
    shown.presenter.AnswerNextBox(IDYES); // the question before bouncing
    shown.presenter.AnswerNextBox(IDOK);  // no exchanger for the second sender
    // Created before the call, which does not return until the bounces are done; the window can be
    // caught only from its event loop.
    const WaitWindowScreenshot screenshot(QStringLiteral("email_bounce_progress"));
    BounceSelectedMessages(shown.page, TheEmailData(), {MakeMessageRowKey(0, 0), MakeMessageRowKey(0, 1)});
    const QStringList shownBoxes = shown.presenter.Shown();
    // One question and one failure: the successful bounce brings up no box of its own.
    ASSERT_EQ(shownBoxes.size(), 2) << shownBoxes.join('\n').toStdString();
    EXPECT_TRUE(shownBoxes[0].contains(QStringLiteral("Are you sure to bounce selected messages")));
    EXPECT_TRUE(shownBoxes[0].endsWith(QStringLiteral("|link=Click here to learn more! https://www.calvoro.com/help/bounce")));
    EXPECT_TRUE(shownBoxes[1].contains(QStringLiteral("Failed to bounce message.\n\n-----------\n"
                                                      "Reason: invalid return address.\n( nobody@nomx.test )")));
    EXPECT_TRUE(shownBoxes[1].endsWith(QStringLiteral("\\BOUNCE_ERR")));

    const std::vector<std::string> delivered = s_peers->Exchanger().DeliveredMessages(1, 30000);
    ASSERT_EQ(delivered.size(), 1u) << s_peers->Exchanger().LogText();
    // Handed over as by a mail server: no envelope sender, to the sender of the message.
    EXPECT_NE(delivered[0].find("Return-path: <>"), std::string::npos) << delivered[0];
    EXPECT_NE(delivered[0].find("Envelope-to: sender@bounce.test"), std::string::npos);
    EXPECT_NE(delivered[0].find("Subject: Undelivered mail: User unknown"), std::string::npos);

    // Read after the run, since the marks are set on the listed records and not on the copies made
    // above.
    const MAILDETAILS bounced = Listed(0, 0);
    const MAILDETAILS failed = Listed(0, 1);
    EXPECT_TRUE(bounced.bBounced && !bounced.bBounceFailed);
    EXPECT_TRUE(Logged(bounced, "__bounced_messages.log"));
    // The entry was written at the start of the test, so a successful bounce must have removed it.
    EXPECT_FALSE(Logged(bounced, "__bounced_err_messages.log"));
    EXPECT_TRUE(!failed.bBounced && failed.bBounceFailed);
    EXPECT_TRUE(Logged(failed, "__bounced_err_messages.log"));
    // Pictures 6 and 7 are the ones that stored messages get for the same two states.
    EXPECT_EQ(GetMessageStateImage(bounced), 6);
    EXPECT_EQ(GetMessageStateImage(failed), 7);
    EXPECT_TRUE(shown.page.isEnabled());
    EXPECT_TRUE(screenshot.Saved());

    // Bouncing the bounced message again asks first; No sends nothing and changes nothing.
    shown.presenter.AnswerNextBox(IDYES);
    // The general question is answered Yes; the one about a message already bounced is answered
    // No.
    shown.presenter.AnswerNextBox(IDNO);
    BounceSelectedMessages(shown.page, TheEmailData(), {MakeMessageRowKey(0, 0)});
    // The presenter keeps the earlier boxes: two from the first run and two from this one, so the
    // last question is at index 3.
    ASSERT_EQ(shown.presenter.Shown().size(), 4);
    EXPECT_TRUE(shown.presenter.Shown()[3].contains(
        QStringLiteral("From: Sender <sender@bounce.test>\nSubject: offer b1\n\nThis message has already been bounced.")));
    EXPECT_EQ(s_peers->Exchanger().DeliveredMessages().size(), 1u);
    EXPECT_TRUE(Listed(0, 0).bBounced && !Listed(0, 0).bBounceFailed);
    EXPECT_EQ(shown.presenter.Unscripted(), 0);
}

TEST(ReadReceipt, AskedOnceAndSentToTheAskingAddress)
{
    SaveAccounts();
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // A copy of Alice's settings; her address is what the receipt must show below.
    const EmailAccountSettings account = TheAccountList().Copy()[0];
    // Makes a new record at each call, so a message is recognised as asked about by its content
    // and not by a mark left in the record.
    const auto asking = [](const char* id) {
        MAILDETAILS record = ReceivedFrom(QStringLiteral("sender@localhost"), QString::fromLatin1(id));
        record.sRawHeader += "\r\nDisposition-Notification-To: <receipts@localhost>";
        // The parsed address has no angle brackets, unlike the header field, and differs from the
        // sender's, so the test can tell which one the receipt goes to.
        record.sNotifyAddress = QStringLiteral("receipts@localhost");
        return record;
    };
    const size_t before = EmailPageServers::Smtp().DeliveredMessages().size();
    // Answered No, then Yes; opening either again asks nothing.
    presenter.AnswerNextBox(IDNO);
    SendReadReceipt(asking("r1"), nullptr, account);
    presenter.AnswerNextBox(IDYES);
    const WaitWindowScreenshot screenshot(QStringLiteral("read_receipt_progress"));
    SendReadReceipt(asking("r2"), nullptr, account);
    EXPECT_TRUE(screenshot.Saved());
    SendReadReceipt(asking("r1"), nullptr, account);
    SendReadReceipt(asking("r2"), nullptr, account);
    // Has no notification address, so opening it must neither ask nor send.
    MAILDETAILS unasked = ReceivedFrom(QStringLiteral("sender@localhost"), QStringLiteral("r3"));
    SendReadReceipt(unasked, nullptr, account);
    // One question for r1 and one for r2. The refused message is not asked about again either.
    EXPECT_EQ(CountLines(presenter.Shown(), QStringLiteral("wants to be notified about first read")), 2);
    EXPECT_EQ(presenter.Unscripted(), 0);
    const std::vector<std::string> delivered = EmailPageServers::Smtp().DeliveredMessages(before + 1, 30000);
    ASSERT_EQ(delivered.size(), before + 1);
    const std::string& receipt = delivered.back();
    // The envelope names the address that was asked for, not sender@localhost from the From field.
    EXPECT_NE(receipt.find("Envelope-to: receipts@localhost"), std::string::npos) << receipt;
    EXPECT_NE(receipt.find("Subject: Read: offer r2"), std::string::npos);
    EXPECT_NE(receipt.find("Message you sent at: [alice@localhost]"), std::string::npos);
    EXPECT_NE(receipt.find("Was read by recipient at: ["), std::string::npos);
    EXPECT_NE(receipt.find("alice@localhost"), std::string::npos);
    DialogService::SetPresenter(nullptr);
}

TEST(ServerOperations, NextAfterADeleteOpensTheFollowingMessage)
{
    SaveAccounts();
    EmailPageServers::Dovecot().ClearMailbox("alice");
    for (const char* subject : {"n1", "n2", "n3"})
        EmailPageServers::Dovecot().Deliver("alice", Message(subject, "text"));
    ListAccount(0, "alice", true);
    ShownPage shown;
    QStringList opened;
    EmailPageCommands commands;
    // Stands in for the reader and notes the subject found at the given index. An index that went
    // stale through the deletion would show up as a wrong subject.
    commands.read = [&](int account, int index) { opened << Listed(account, index).sSubject; };
    shown.page.SetCommands(commands);
    // The rows appear while events run, so the test waits for all three before it uses row
    // numbers.
    ASSERT_TRUE(RunEventsUntil([&] { return shown.page.CurrentList() && shown.page.CurrentList()->GetItemCount() == 3; },
                               5000));
    CListCtrlViewRich* list = shown.page.CurrentList();
    list->selectRow(0);
    // The key is taken before stepping on, since row 0 will no longer be the selected one when the
    // message is deleted.
    const LPARAM openKey = list->GetItemData(0);
    // The expected subject is read from the row on screen, because the order of the view need not
    // be that of the list.
    const QString expected = Listed(0, MessageRowIndex(list->GetItemData(1))).sSubject;
    // The reader steps on, then deletes its own message on the server.
    EXPECT_EQ(SendMessage(shown.page.Handle(), CEmailPP::WM_OPEN_ADJACENT_MESSAGE, 0x200, 1), CEmailPP::ADJACENT_OPENED);
    // Removing a record can shift the indexes behind it, yet the message opened must still be the
    // one that stood in row 1.
    EXPECT_TRUE(DeleteSelectedOnServer(shown.page, TheEmailData(), {openKey}, FALSE));
    ASSERT_TRUE(RunEventsUntil([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList{expected});
    EXPECT_EQ(ListSize(0), 2u);
    // The deletion refreshes the page; a single row must still be selected afterwards, so that the
    // next step has a starting point.
    EXPECT_EQ(list->GetSelectedCount(), 1);
    // Nothing above the first row.
    list->selectRow(0);
    // The result is 0 and not ADJACENT_OPENED when there is no neighbour in that direction.
    EXPECT_EQ(SendMessage(shown.page.Handle(), CEmailPP::WM_OPEN_ADJACENT_MESSAGE, 0x100, 0), 0);
}
