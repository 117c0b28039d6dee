/*
 * Runs the real mail-check worker against a Dovecot and an SMTP server started for the program,
 * and checks what reaches the mailbox, the message list, the tray, the balloon queue and the
 * dialogs. A test stores its accounts, settings and filters, then builds a WorkerRun, which starts
 * the worker, and runs events until PostCounter has seen enough finished checks. Registry values,
 * filters and accounts outlive a test, so tests use their own subject words and put back settings
 * such as the delete confirmation.
 */
#include "mail/worker/CMailCheckWorker.h"

#include "foundation/BalloonQueue.h"
#include "foundation/CLang.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/worker/IMailCheckHost.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/StoreTestInstall.h"
#include "mail/tests/MailCheckTestAccounts.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WindowHandle.h"
#include "mail/accounts/ApplicationServices.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;
SmtpTestServer* g_smtp = nullptr;
// QApplication keeps references to argc and argv for as long as it lives, so both are globals and
// not locals of SetUp.
int g_argc = 1;
char g_arg0[] = "mail_check_worker_test";
char* g_argv[] = {g_arg0, nullptr};

// Starts what the tests share, once per program, and takes it down in reverse. The QApplication is
// first up and last down because windows, timers and dialogs need it.
class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        m_app = std::make_unique<QApplication>(g_argc, g_argv);
        StoreTestInstall::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGE_FILE)));
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot);
        StartTestSmtp(g_certificates, false, g_smtp);
    }
    void TearDown() override
    {
        delete g_smtp;
        delete g_dovecot;
        m_app.reset();
    }

private:
    std::unique_ptr<QApplication> m_app;
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

std::string Message(const std::string& from, const std::string& subject, int n)
{
    std::ostringstream text;
    text << "From: " << from << "\r\nTo: alice@example.org\r\nSubject: " << subject << "\r\nMessage-ID: <" << n
         << "@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nBody of message " << n << "\r\n";
    return text.str();
}

// The tray and e-mail page as the worker sees them.
class RecordingHost : public IMailCheckHost {
public:
    // With the page hidden the error boxes carry their don't-show-again offer, which
    // ErrorBoxesNameTheReasonAndHonourDontShow expects.
    bool IsEmailPageVisible() override { return false; }
    void ShowNewMailIcon(const QString& tooltip, bool add) override
    {
        std::lock_guard lock(m_lock);
        icons.push_back({tooltip, add});
    }
    void QueueAutoResponse(const MAILDETAILS&, int) override {}
    std::vector<std::pair<QString, bool>> icons;

private:
    std::mutex m_lock;
};

// The main window and the e-mail page: counts what the worker posts.
class PostCounter {
public:
    int checksDone = 0;
    int added = 0;
    int listChanged = 0;
    HWND Main() const { return m_main.Handle(); }
    HWND Page() const { return m_page.Handle(); }

private:
    // wParam -1 marks the end of one account's check, so a run over two accounts brings the count
    // to 2. The counters are declared above the windows so that they exist before a handler can
    // run and outlast both windows.
    WindowHandle m_main{[this](UINT m, WPARAM w, LPARAM) {
        if (m == WM_MAILCHECK_PROGRESS && int(w) == -1)
            ++checksDone;
        return LRESULT(0);
    }};
    WindowHandle m_page{[this](UINT m, WPARAM, LPARAM l) {
        if (m == WM_ACCOUNT_STATUS && l == 112)
            ++added;
        if (m == WM_ACCOUNT_STATUS && l == 111)
            ++listChanged;
        return LRESULT(0);
    }};
};

void SetProduct(const char16_t* name, const QString& value)
{
    WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Adds a subject rule to the program-wide collection, where it stays for later tests; hence the
// distinct words SPAM-OFFER and JUNK-DEAL. Replies go out without a question, which would need a
// scripted answer of its own.
void AddFilter(const QString& subject, int action, const QString& replyText = QString())
{
    CSpamFilter filter;
    filter.nMatch = CSpamFilter::MatchSubject;
    filter.nAction = action;
    filter.sText = subject;
    filter.sReplyText = replyText;
    filter.bAskBeforeReply = FALSE;
    filter.UpdateRunTimeText();
    CSpamFilterCollection::Global().Add(filter, TRUE);
}

// Reads account 0 only, and sorts, so expected lists are written in alphabetical order whatever
// the order of arrival: "Please reply soon" is delivered last but stands before "SPAM-OFFER joke".
std::vector<QString> ListedSubjects()
{
    EMAILDATA& data = TheEmailData();
    std::lock_guard lock(data.Lock());
    std::vector<QString> subjects;
    for (const MAILDETAILS& r : data.lists[0])
        subjects.push_back(r.sSubject);
    std::sort(subjects.begin(), subjects.end());
    return subjects;
}

// Asks the server itself over a separate POP3 session, so a message gone from the list but still
// in the mailbox shows up. A failed connect, login or STAT gives -1, which no expected count
// equals.
int ServerCount()
{
    CPop3Connection pop(10000);
    EmailAccountSettings account;
    account.sPOP3server = "localhost";
    account.iPort = g_dovecot->Pop3Port();
    account.sLogin = "alice";
    account.POP3_passwd = "pop-secret";
    int count = -1, size = 0;
    if (!pop.ConnectAndLogin(account) || !pop.Stat(&count, &size))
        return -1;
    pop.Disconnect(TRUE, FALSE);
    return count;
}

// Reads the ports of the running servers, so it can be called only after Servers::SetUp.
EmailAccountSettings AliceAccount()
{
    EmailAccountSettings account;
    account.sEmail = "alice@example.org";
    account.sShortName = "Alice";
    account.sPOP3server = "localhost";
    account.iPort = g_dovecot->Pop3Port();
    account.sLogin = "alice";
    account.POP3_passwd = "pop-secret";
    account.sSMTPserver = "localhost";
    account.iSMTPPort = g_smtp->Port();
    account.iCoIleSekund = 3600;
    account.sTypeOfCustomSoundNotification = 1; // no sound in the test
    return account;
}

// Also puts the single account back after a two-account test, since Save deletes the slots it is
// not given.
void SaveAccount()
{
    MailCheckTestAccounts::Save({AliceAccount()});
}

// The worker with the main window, e-mail page, tray and dialogs it reports to.
class WorkerRun {
public:
    // Presenter, host and page window are in place before Start, because the worker may use them
    // from then on. Balloons left by an earlier run are dropped, so a test finds only its own.
    explicit WorkerRun(ScriptedDialogPresenter& presenter)
    {
        DialogService::SetPresenter(&presenter);
        SetMailCheckHost(&host);
        SetEmailPageWindow(posts.Page());
        ClearBalloonQueue();
        worker.Start(posts.Main());
    }
    // The worker ends before the host and windows it reports to are withdrawn; the other way round
    // it could call into objects already gone. For the same reason worker is the last member and
    // is destroyed first.
    ~WorkerRun()
    {
        worker.Stop();
        worker.WaitForEnd(5000);
        SetMailCheckHost(nullptr);
        SetEmailPageWindow(0);
        DialogService::SetPresenter(nullptr);
    }
    RecordingHost host;
    PostCounter posts;
    CMailCheckWorker worker;
};

// Four messages meet one delete rule, one reply rule and one white-listed sender. Only message 2
// matches the delete rule without the white list's protection, so 4 - 1 = 3 stay listed and on the
// server; message 4 gets the reply.
TEST(MailCheckWorker, ChecksFiltersAnnouncesAndRepliesAgainstRealServers)
{
    SaveAccount();
    SetProduct(u"_Setup_Email_Filters_Confirm_Deletions", "0");
    SetProduct(u"_Setup_EMAIL_FILTRY_WHITE_LIST", "friend@example.org");
    SetProduct(u"_Setup_Email_BOX_notify_show", "1");
    AddFilter("SPAM-OFFER", CSpamFilter::ActionDelete);
    AddFilter("Please reply", CSpamFilter::ActionReply, "Thanks, I got your message.");

    g_dovecot->ClearMailbox("alice");
    g_dovecot->Deliver("alice", Message("Carol <carol@example.org>", "Lunch tomorrow", 1));
    g_dovecot->Deliver("alice", Message("Spammer <spam@bad.example>", "SPAM-OFFER cheap", 2));
    g_dovecot->Deliver("alice", Message("Friend <friend@example.org>", "SPAM-OFFER joke", 3));
    g_dovecot->Deliver("alice", Message("Bob <bob@example.org>", "Please reply soon", 4));

    ScriptedDialogPresenter presenter;
    presenter.AnswerNextBox(IDOK); // the notification box
    WorkerRun run(presenter);
    RecordingHost& host = run.host;
    PostCounter& posts = run.posts;
    ASSERT_TRUE(RunEventsUntil([&] { return posts.checksDone >= 1; }, 60000));

    // Listed and filtered: the spam is gone from the server and kept in the spam folder;
    // the white-listed sender's message stays and is no spam.
    EXPECT_EQ(ListedSubjects(), (std::vector<QString>{"Lunch tomorrow", "Please reply soon", "SPAM-OFFER joke"}));
    EXPECT_EQ(posts.added, 3);
    EXPECT_EQ(ServerCount(), 3);
    const QStringList spamCopies = QDir(GetMailFolderPath("CV_spam")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_FALSE(spamCopies.filter(".cv_mail").isEmpty()) << spamCopies.join(",").toStdString();
    {
        EMAILDATA& data = TheEmailData();
        std::lock_guard lock(data.Lock());
        for (const MAILDETAILS& r : data.lists[0])
            EXPECT_FALSE(r.bSpam) << r.sSubject.toStdString();
    }

    // Announced: the tray icon with its counts, the balloon and the box.
    ASSERT_FALSE(host.icons.empty());
    EXPECT_TRUE(host.icons[0].second);
    EXPECT_EQ(host.icons[0].first, QStringLiteral("New: 3\nAll: 3"));
    const auto balloon = TakeQueuedBalloon();
    ASSERT_TRUE(balloon);
    EXPECT_EQ(balloon->kind, 1);
    EXPECT_TRUE(balloon->content.contains("Lunch tomorrow"));
    // 13 seconds plus 20 ms a character: a text of 100 characters stays for 15000 ms.
    EXPECT_EQ(balloon->timeoutMs, 13000 + 20 * int(balloon->content.size()));
    EXPECT_TRUE(presenter.Shown().join("\n").contains("You have new mail on account:\nalice@example.org"))
        << presenter.Shown().join("\n").toStdString();

    // The reply rule's answer came through exim.
    const auto delivered = g_smtp->DeliveredMessages(1);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_NE(delivered[0].find("Thanks, I got your message."), std::string::npos);
    EXPECT_NE(delivered[0].find("Re: Please reply soon"), std::string::npos);
    EXPECT_NE(delivered[0].find("bob@example.org"), std::string::npos);

    // A second check finds nothing new and sends no second reply.
    TheEmailData().nCheckRequest = 1;
    ASSERT_TRUE(RunEventsUntil([&] { return posts.checksDone >= 2; }, 60000));
    EXPECT_EQ(posts.added, 3);
    EXPECT_EQ(ListedSubjects().size(), 3u);
    EXPECT_EQ(host.icons.size(), 1u);
    // The total includes the first check's reply, so 1 means that none was added.
    EXPECT_EQ(g_smtp->DeliveredMessages(0, 1500).size(), 1u);

    // Shut-down ends the idle worker at once.
    QElapsedTimer stop;
    stop.start();
    run.worker.Stop();
    EXPECT_TRUE(run.worker.WaitForEnd(5000));
    EXPECT_LT(stop.elapsed(), 5000);
}

// Answers are used in the order the boxes come: No for the message delivered first, Yes for the
// second, so "kept" stays and "deleted" goes.
TEST(MailCheckWorker, DeleteQuestionCarriesItsInvertedCheckBox)
{
    SaveAccount();
    SetProduct(u"_Setup_Email_Filters_Confirm_Deletions", "1");
    AddFilter("JUNK-DEAL", CSpamFilter::ActionDelete);
    {
        EMAILDATA& data = TheEmailData();
        std::lock_guard lock(data.Lock());
        data.lists[0].clear();
    }
    g_dovecot->ClearMailbox("alice");
    g_dovecot->Deliver("alice", Message("Spammer <spam@bad.example>", "JUNK-DEAL kept", 11));
    g_dovecot->Deliver("alice", Message("Spammer <spam@bad.example>", "JUNK-DEAL deleted", 12));

    ScriptedDialogPresenter presenter;
    presenter.AnswerNextBox(IDNO);
    presenter.AnswerNextBox(IDYES);
    presenter.AnswerNextBox(IDOK); // the notification box
    {
        // The run lives in an inner block so that the worker has ended before the setting is put
        // back and the server and list are read.
        WorkerRun run(presenter);
        // The account may have been checked a moment ago: ask for a check now.
        TheEmailData().nCheckRequest = 1;
        ASSERT_TRUE(RunEventsUntil([&] { return run.posts.checksDone >= 1; }, 60000));
    }
    SetProduct(u"_Setup_Email_Filters_Confirm_Deletions", "0");

    // Declined: stays on the server and in the list; confirmed: gone from both.
    EXPECT_EQ(ServerCount(), 1);
    EXPECT_EQ(ListedSubjects(), (std::vector<QString>{"JUNK-DEAL kept"}));
    const QStringList questions = presenter.Shown().filter("It matches anti-spam filters!");
    ASSERT_EQ(questions.size(), 2) << presenter.Shown().join("\n").toStdString();
    // Yes/No with the question icon; the check box's value means "ask", so ticking it
    // writes 0 (the "!").
    const QString binding = QStringLiteral("|dontshow=%1\\_Setup_Email_Filters_Confirm_Deletions!")
                                .arg(QString::fromUtf16(CALVORO_MAIN_KEY));
    for (const char* subject : {"JUNK-DEAL kept", "JUNK-DEAL deleted"}) {
        const QStringList asked = questions.filter(subject);
        ASSERT_EQ(asked.size(), 1) << subject;
        // An entry reads box, caption, text, flags and extras with "|" between them; the caption
        // is empty here. The 36 below is MB_YESNO (4) plus MB_ICONQUESTION (32).
        EXPECT_TRUE(asked[0].startsWith("box||You have mail from: ")) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QStringLiteral("\nSubject: %1\n").arg(subject))) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].endsWith(QStringLiteral("Delete it from the server ?|36") + binding))
            << asked[0].toStdString();
    }
    EXPECT_EQ(presenter.Unscripted(), 0);
}

// Shows each box as the suite's message box, with its countdown, and runs whileOpen inside
// the box's own loop once it is up.
class CountdownBoxPresenter : public ScriptedDialogPresenter {
public:
    explicit CountdownBoxPresenter(std::function<void()> whileOpen) : m_whileOpen(std::move(whileOpen)) {}
    // DoModal returns only when the box has closed, so whatever must happen while it is open is
    // arranged before that call.
    int ShowMessageBox(const MessageBoxRequest& request) override
    {
        autoCloseSeconds = request.autoCloseSeconds;
        CMessageBox box;
        box.SetMessage(request.text, request.caption, CMessageBox::KIND_ERROR, CMessageBox::BUTTONS_OK, QString());
        box.SetAutoClose(request.autoCloseSeconds, TRUE);
        ++shown;
        // A zero timer fires inside the box's own loop, once it is up.
        QTimer::singleShot(0, [this] { m_whileOpen(); });
        return box.DoModal();
    }
    std::atomic<int> shown{0};
    std::atomic<int> autoCloseSeconds{0};

private:
    std::function<void()> m_whileOpen;
};

// Alice's account with the parts that make a connection fail replaced. The login stays "alice", so
// a wrong password is refused for the password alone.
EmailAccountSettings FailingAccount(const char* email, const char* host, int security, const char* password)
{
    EmailAccountSettings account = AliceAccount();
    account.sEmail = email;
    account.sPOP3server = host;
    account.bUseSslForPop3 = security;
    account.POP3_passwd = password;
    return account;
}

// A server that refuses the login holds up the other accounts only until its box closes
// itself, a minute later on the program's clock.
TEST(MailCheckWorker, AFailingServersBoxClosesItselfAfterAMinute)
{
    g_dovecot->ClearMailbox("alice");
    MailCheckTestAccounts::Save({FailingAccount("wrong@example.org", "localhost", POP3_SECURITY_NONE, "wrong"), AliceAccount()});
    // No notification box may open, since the test expects exactly one box, the login error.
    SetProduct(u"_Setup_Email_BOX_notify_show", "0");
    // Freezes the program's clock at the present, so the minute passes only through Advance and
    // the test need not sit it out.
    Clock::SetNow(Clock::NowMs());
    {
        // Starts at -1, so the 0 expected later also proves that the callback ran.
        int checksWhileOpen = -1;
        // The run needs the presenter at construction and the callback needs the run, so the
        // callback goes through this pointer, filled in once the run exists.
        WorkerRun* running = nullptr;
        // While the box is up no other account is checked; then a minute passes.
        CountdownBoxPresenter presenter([&] {
            checksWhileOpen = running->posts.checksDone;
            Clock::Advance(60'000);
        });
        WorkerRun run(presenter);
        running = &run;
        // The countdown sees the time at its next tick; the worker goes on to the next account.
        ASSERT_TRUE(RunEventsUntil([&] { return run.posts.checksDone >= 2; }, 60000));
        EXPECT_EQ(checksWhileOpen, 0);
        EXPECT_EQ(presenter.autoCloseSeconds.load(), 60);
        EXPECT_EQ(presenter.shown.load(), 1);
    }
    Clock::UseSystemTime();
    SaveAccount();
}

// The error boxes name the real reason (a refused login, a certificate after STLS), close
// themselves, offer "don't show again" while the e-mail page is hidden, and once that is
// chosen the checks go on without them.
TEST(MailCheckWorker, ErrorBoxesNameTheReasonAndHonourDontShow)
{
    MailCheckTestAccounts::Save({FailingAccount("wrong@example.org", "localhost", POP3_SECURITY_NONE, "wrong"),
                  FailingAccount("stls@example.org", "127.1", POP3_SECURITY_STLS, "pop-secret")});
    ScriptedDialogPresenter presenter;
    presenter.AnswerNextBox(IDOK);
    presenter.AnswerNextBox(IDOK);
    {
        WorkerRun run(presenter);
        ASSERT_TRUE(RunEventsUntil([&] { return run.posts.checksDone >= 2; }, 60000));
        const QStringList boxes = presenter.Shown().filter(u"box|"_qs);
        ASSERT_EQ(boxes.size(), 2) << presenter.Shown().join("\n").toStdString();
        // 16 is the error icon with a single OK button. Unlike the delete question there is no "!"
        // after the value's name, so ticking stores 1 as it stands.
        const QString tail = QStringLiteral("|16|dontshow=%1\\_Setup_Email_Network_DONOT_ShowErrors|autoclose=60")
                                 .arg(QString::fromUtf16(CALVORO_MAIN_KEY));
        // What follows -ERR is the server's own wording, so the first box is checked at its start
        // and end; the second quotes no server text and is compared whole.
        EXPECT_TRUE(boxes[0].startsWith(u"box|ERROR!|Error connecting to: wrong@example.org\n\nLast response from "
                                        u"server:\n-ERR"_qs))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(u"\n\n------\nError code: 1316\nPossibly invalid user name, password or port is "
                                      u"in use."_qs + tail))
            << boxes[0].toStdString();
        EXPECT_EQ(boxes[1], u"box|ERROR!|Error connecting to: stls@example.org\n\n------\nThe server's certificate is "
                            u"for another host name."_qs + tail);

        // Does what a tick in the box would do. Two checks are already counted, so waiting for 3
        // waits for one more, during which the number of boxes must stay at 2.
        WriteRegString(u"_Setup_Email_Network_DONOT_ShowErrors", QStringLiteral("1"), CALVORO_MAIN_KEY,
                       HKEY_CURRENT_USER);
        TheEmailData().nCheckRequest = 2;
        ASSERT_TRUE(RunEventsUntil([&] { return run.posts.checksDone >= 3; }, 60000));
        EXPECT_EQ(presenter.Shown().filter(u"box|"_qs).size(), 2);
        EXPECT_EQ(presenter.Unscripted(), 0);
    }
    WriteRegString(u"_Setup_Email_Network_DONOT_ShowErrors", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    SaveAccount();
}

} // namespace
