// The filter, white-list and mobile-device settings read back by the running mail check,
// against the real dovecot and exim: every value is set by clicking its page, then a
// message on the server shows what the worker made of it.
#include "filterui/CSetupEmailFiltry.h"
#include "filterui/tests/FilterDialogsFixture.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/MobileDevice.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/MailCheckTestAccounts.h"
#include "mail/worker/CMailCheckWorker.h"
#include "mail/worker/IMailCheckHost.h"
#include "mailui/serverops/AutoResponder.h"
#include "platform/Clock.h"
#include "platform/COleDateTime.h"
#include "platform/ConfigFolder.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WindowHandle.h"
#include "settings/CSetupEmailMorePassword.h"
#include "settings/rules/CSetupAddEditExtraMobileDevice.h"
#include "settings/rules/CSetupEmailAutoResponder.h"
#include "settings/rules/CSetupEmailAutoResponderMore.h"
#include "settings/rules/CSetupEmailFiltryDodatek.h"
#include "settings/rules/CSetupEmailFiltryWhiteList.h"
#include "settings/rules/CSetupFiltryForwarding.h"
#include "settings/rules/CSetupMobileDeviceExtra.h"
#include "settings/rules/CSetupReminderMobileDevice.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sstream>

using FilterDialogs::Control;
using FilterDialogs::PressOk;

namespace {
// These three are shared by all cases of the program run. The server pointers are null until the
// environment below has started the servers, so they may be used from a fixture or a case but not
// from another global's initializer.
TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;
SmtpTestServer* g_smtp = nullptr;

class Servers : public testing::Environment {
public:
    // GoogleTest calls this once before the first case. The certificates are made trusted before
    // the servers that use them start, and the two mailboxes created here, alice and bob, are the
    // only users Account() can be called with.
    void SetUp() override
    {
        FilterDialogs::Prepare();
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot, {"alice", "bob"});
        StartTestSmtp(g_certificates, true, g_smtp);
    }
    void TearDown() override
    {
        // The environment owns both servers, so no case may delete or replace them.
        delete g_smtp;
        delete g_dovecot;
    }
};
// Registering from a global initializer gets the environment in place before the tests are run.
// GoogleTest owns the object from then on and deletes it, so the pointer must not be deleted here.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

// Builds a complete message with CRLF line ends, where the blank line separates header and body.
// The number goes only into the Message-ID, and the cases give each message a different one so
// that no two share an ID.
std::string Message(const std::string& from, const std::string& subject, int n, const std::string& body)
{
    std::ostringstream text;
    text << "From: " << from << "\r\nTo: alice@example.org\r\nSubject: " << subject << "\r\nMessage-ID: <" << n
         << ".rules@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n"
         << body << "\r\n";
    return text.str();
}

// The main window as the worker sees it: it hands new messages to the responder.
class RespondingHost : public IMailCheckHost {
public:
    bool IsEmailPageVisible() override { return false; }
    void ShowNewMailIcon(const QString&, bool) override {}
    void QueueAutoResponse(const MAILDETAILS& record, int account) override
    {
        // This direct hand-over is the way from a received message to an automatic reply. The
        // reply case depends on it.
        AutoResponder::Instance().QueueAutoResponse(record, account);
    }
};

// The worker running for the whole case, with the main window it reports its checks to.
class WorkerRun {
public:
    // The presenter and the host are set before the worker starts, so that a check which begins at
    // once already finds both.
    explicit WorkerRun(ScriptedDialogPresenter& presenter)
    {
        DialogService::SetPresenter(&presenter);
        SetMailCheckHost(&m_host);
        m_worker.Start(m_main.Handle());
    }
    // The worker is stopped and given up to five seconds to end before the host is withdrawn,
    // because it may still call the host during its last check.
    ~WorkerRun()
    {
        m_worker.Stop();
        m_worker.WaitForEnd(5000);
        SetMailCheckHost(nullptr);
    }
    // Asks for a check now and waits until it ended.
    bool Check()
    {
        // The count is taken before the request, so a check that ends quickly is not missed. The
        // wait has to run the event loop, since the end of a check is reported by a message to the
        // window below. False means that no check ended within a minute.
        const int before = m_checks;
        TheEmailData().nCheckRequest = 1;
        return RunEventsUntil([&] { return m_checks > before; }, 60000);
    }

private:
    RespondingHost m_host;
    int m_checks = 0;
    WindowHandle m_main{[this](UINT message, WPARAM w, LPARAM) {
        // The same message also reports progress, and only the value -1 marks the end of a check.
        // WPARAM is unsigned, so it is cast back to int before the comparison.
        if (message == WM_MAILCHECK_PROGRESS && int(w) == -1)
            ++m_checks;
        return LRESULT(0);
    }};
    // Members are destroyed in reverse order, so the worker, declared last, goes first, while the
    // window and the host it uses still exist. Keep it last.
    CMailCheckWorker m_worker;
};

// Describes a mailbox on the two local test servers. The ports are read from the running servers,
// so this works only after the environment was set up. The interval is in seconds: 3600 keeps
// scheduled checks out of a case that asks for its own, while 60 lets them happen.
EmailAccountSettings Account(const char* user, int interval)
{
    EmailAccountSettings account;
    account.sEmail = QStringLiteral("%1@example.org").arg(QLatin1String(user));
    account.sShortName = QString::fromLatin1(user);
    account.sPOP3server = QStringLiteral("localhost");
    account.iPort = g_dovecot->Pop3Port();
    account.sLogin = QString::fromLatin1(user);
    account.POP3_passwd = QStringLiteral("pop-secret");
    account.sSMTPserver = QStringLiteral("localhost");
    account.iSMTPPort = g_smtp->Port();
    account.SMTPAuthentication_enable = 1;
    account.SMTPAuthentication_useCustom = 1;
    account.SMTPAuthentication_user = QStringLiteral("sender");
    account.SMTP_passwd = QStringLiteral("smtp-secret");
    account.iCoIleSekund = interval;
    account.sTypeOfCustomSoundNotification = 1;
    return account;
}

// Fetches the settings anew at each call, so a waiting condition sees the time the worker stored
// last. The value counts in days, and the cases take anything above 0 to mean that the account has
// been checked.
double LastCheck(int account)
{
    EmailAccountSettings settings;
    TheAccountList().GetAccount(account, settings);
    return settings.dtLastCheck;
}

QStringList ListedSubjects()
{
    EMAILDATA& data = TheEmailData();
    // The worker changes these lists while the case runs, so they are read under their lock. The
    // subjects are copied out, and nothing refers to the records after the lock is released.
    std::lock_guard lock(data.Lock());
    QStringList subjects;
    for (const MAILDETAILS& record : data.lists[0])
        subjects << record.sSubject;
    // Sorting makes the result independent of the order in which the messages arrived.
    subjects.sort();
    return subjects;
}

// Clicks a button that opens a modal window, inside DialogTest::WhileModal's run.
void Open(QWidget* page, int id)
{
    // The click comes back only after the modal window has closed, so no events are run here as
    // ClickId does. The window's own loop handles them meanwhile.
    Control<QAbstractButton>(page, QString::number(id))->click();
}

// Qt ignores a click on a disabled button without any error, so a page that has not yet enabled
// Apply would silently store nothing. The events are run several times because handling one posted
// message can post the next, and again after the click so that its effects are done when this
// returns.
void ClickId(QWidget* page, int id)
{
    // Apply follows the page's state through posted messages.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    Control<QAbstractButton>(page, QString::number(id))->click();
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

// Clicks the button that has number 1046 on these pages. The automatic reply page has its own
// ID_APPLY and does not go through here.
void Apply(QWidget* page)
{
    ClickId(page, 1046);
}

class RulesEndToEnd : public FilterDialogsTest {
protected:
    // Registry values, filters and mailboxes outlive a case, so each case starts from the same
    // state: one account, no automatic reply, no filters, filtering switched on and an empty white
    // list.
    void SetUp() override
    {
        FilterDialogsTest::SetUp();
        MailCheckTestAccounts::Save({Account("alice", 3600)});
        WriteRegString(u"_AUTO_RESPONDER_ENABLED", QStringLiteral("0"), EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
        CSpamFilterCollection::Global().Clear();
        // Clearing alone changes the collection in memory. Saving it as well keeps old rules from
        // coming back out of the file.
        CSpamFilterCollection::Global().Save(TRUE);
        g_dovecot->ClearMailbox("alice");
        WriteRegString(u"_Setup_Email_BOX_notify_show", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"_Setup_Email_Filters_bEnable", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
};
} // namespace

// Three messages arrive and a first check without rules must list them all. The rule is then added
// through the page while the worker keeps running, and the second check must remove only the spam:
// the third message has the same words in its subject, but its sender is on the white list.
TEST_F(RulesEndToEnd, ARuleAddedOnThePageMakesTheRunningCheckDeleteButSparesTheWhiteList)
{
    QTemporaryDir logFolder;
    const QString log = logFolder.filePath(QStringLiteral("deleted spam.log"));
    {
        CSetupEmailFiltryDodatek extras;
        extras.show();
        // A click toggles the option, so this counts on the log being off when the page opens.
        ClickId(&extras, CSetupEmailFiltryDodatek::ID_LOG);
        Control<QLineEdit>(&extras, QString::number(CSetupEmailFiltryDodatek::ID_LOG_PATH))->setText(log);
        Apply(&extras);
        CSetupEmailFiltryWhiteList whiteList;
        whiteList.show();
        // The address is typed with capitals while the message has it in small letters, so the
        // case also shows that letter case does not matter.
        Control<QPlainTextEdit>(&whiteList, QString::number(CSetupEmailFiltryWhiteList::ID_LIST))
            ->setPlainText(QStringLiteral("Friend@Example.org"));
        Apply(&whiteList);
    }
    g_dovecot->Deliver("alice", Message("Carol <carol@example.org>", "Lunch tomorrow", 1, "See you."));
    g_dovecot->Deliver("alice", Message("Spammer <spam@bad.example>", "SPAM-OFFER cheap", 2, "Buy."));
    g_dovecot->Deliver("alice", Message("Friend <friend@example.org>", "SPAM-OFFER joke", 3, "Ha."));

    WorkerRun worker(boxes);
    ASSERT_TRUE(worker.Check());
    // With all three listed here, a subject that is gone later was removed by the rule and not
    // lost on delivery.
    EXPECT_EQ(ListedSubjects(), QStringList({"Lunch tomorrow", "SPAM-OFFER cheap", "SPAM-OFFER joke"}));

    // The rule comes from the page's editor while the worker runs.
    CSetupEmailFiltry page;
    page.show();
    // The first function opens the editor and blocks until it closes, and the second one works on
    // the editor in the meantime.
    DialogTest::WhileModal(
        [&] {
            Open(&page, CSetupEmailFiltry::ID_ADD);
            return 0;
        },
        [](QWidget* editor) {
            Control<QLineEdit>(editor, QStringLiteral("1009"))->setText(QStringLiteral("SPAM-OFFER"));
            Control<QAbstractButton>(editor, QStringLiteral("1018"))->click(); // in the subject
            Control<QAbstractButton>(editor, QStringLiteral("1016"))->click(); // delete
            PressOk(editor);
        });
    // Nothing but OK in the editor was pressed, so the new rule must reach the shared collection
    // without Apply. The worker reads the same collection, and the later look at rule 0 needs this
    // one entry.
    ASSERT_EQ(CSpamFilterCollection::Global().GetCount(), 1);

    // The answer has to be queued before the check starts, since the question comes up while
    // Check() is still waiting.
    boxes.AnswerNextBox(IDYES); // delete it from the server?
    ASSERT_TRUE(worker.Check());
    EXPECT_EQ(ListedSubjects(), QStringList({"Lunch tomorrow", "SPAM-OFFER joke"}));
    const QStringList questions = boxes.Shown().filter(QStringLiteral("Delete it from the server ?"));
    // A second question would mean that the white-listed message had matched as well.
    ASSERT_EQ(questions.size(), 1) << qPrintable(boxes.Shown().join('\n'));
    EXPECT_TRUE(questions[0].contains(QStringLiteral("SPAM-OFFER cheap")));
    // A message deleted by a rule leaves a copy in this folder.
    const QStringList spamCopies = QDir(GetMailFolderPath(QStringLiteral("CV_spam"))).entryList(QDir::Files);
    EXPECT_FALSE(spamCopies.filter(QStringLiteral(".cv_mail")).isEmpty()) << qPrintable(spamCopies.join(','));
    QFile logFile(log);
    // The path was only typed into the page, so an existing file shows that the setting reached
    // the worker.
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray logged = logFile.readAll();
    EXPECT_TRUE(logged.contains("SPAM-OFFER cheap")) << logged.constData();
    EXPECT_FALSE(logged.contains("SPAM-OFFER joke"));
    CSpamFilter rule;
    ASSERT_TRUE(CSpamFilterCollection::Global().GetAt(0, rule));
    // Two subjects contain the rule's text, but the white-listed message must not count as a use.
    EXPECT_EQ(rule.nUseCount, 1);
    EXPECT_EQ(boxes.Unscripted(), 0) << qPrintable(boxes.Shown().join('\n'));
}

// The server, the login, the extra device and the clean-up options are all entered on their pages,
// then one matching message is delivered. What the mail server received shows whether each setting
// took effect, and a last search makes sure the password was not written out readably.
TEST_F(RulesEndToEnd, AForwardToAnExtraDeviceArrivesCutRelayedAndAuthenticatedWithTheProtectedPassword)
{
    {
        CSetupReminderMobileDevice device;
        device.show();
        const auto field = [&](int id) { return Control<QLineEdit>(&device, QString::number(id)); };
        field(CSetupReminderMobileDevice::ID_TO)->setText(QStringLiteral("mobile@localhost"));
        field(CSetupReminderMobileDevice::ID_SERVER)->setText(QStringLiteral("127.0.0.1"));
        field(CSetupReminderMobileDevice::ID_PORT)->setText(QString::number(g_smtp->Port()));
        field(CSetupReminderMobileDevice::ID_FROM)->setText(QStringLiteral("sender@localhost"));
        DialogTest::WhileModal(
            [&] {
                Open(&device, CSetupReminderMobileDevice::ID_AUTHENTICATION);
                return 0;
            },
            [](QWidget* sheet) {
                auto* on = sheet->findChild<QCheckBox*>(QString::number(CSetupEmailMorePassword::ID_AUTHENTICATION));
                // A click would switch the option off if it was already on, so it is made only
                // when needed.
                if (!on->isChecked())
                    on->click();
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_USER))->setText("sender");
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_PASSWORD))
                    ->setText("smtp-secret");
                // Button 1 is the sheet's OK, the value of IDOK.
                sheet->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            });
        Apply(&device);

        MobileDevices().clear();
        // The list is emptied in memory and in the store before the page opens, so Pager becomes
        // the only extra device.
        SaveMobileDevices();
        CSetupMobileDeviceExtra extra;
        extra.show();
        DialogTest::WhileModal(
            [&] {
                Open(&extra, CSetupMobileDeviceExtra::ID_ADD);
                return 0;
            },
            [](QWidget* dialog) {
                const auto field = [&](int id) { return Control<QLineEdit>(dialog, QString::number(id)); };
                field(CSetupAddEditExtraMobileDevice::ID_EMAIL)->setText(QStringLiteral("pager@localhost"));
                field(CSetupAddEditExtraMobileDevice::ID_FRIENDLY_NAME)->setText(QStringLiteral("Pager"));
                field(CSetupAddEditExtraMobileDevice::ID_MAX_CHARS)->setText(QStringLiteral("60"));
                PressOk(dialog);
            });

        CSetupFiltryForwarding forwarding;
        forwarding.show();
        // Each of these three clicks flips an option, so the result depends on the values the page
        // starts with. A changed default would change what the forwarded message looks like.
        ClickId(&forwarding, CSetupFiltryForwarding::ID_PARSE_BODY);
        ClickId(&forwarding, CSetupFiltryForwarding::ID_REMOVE_SPACES);
        ClickId(&forwarding, CSetupFiltryForwarding::ID_INCLUDE_DATE);
        Control<QLineEdit>(&forwarding, QString::number(CSetupFiltryForwarding::ID_OPENING_TAG))->setText("<sig>");
        Control<QLineEdit>(&forwarding, QString::number(CSetupFiltryForwarding::ID_CLOSING_TAG))->setText("</sig>");
        Apply(&forwarding);
    }
    CSpamFilter rule;
    rule.sText = QStringLiteral("FWD-ME");
    rule.nMatch = CSpamFilter::MatchSubject;
    rule.nAction = CSpamFilter::ActionForward;
    // The rule refers to its device by name, so this text must be the friendly name entered above.
    rule.sMobileDevice = QStringLiteral("Pager");
    CSpamFilterCollection::Global().Add(rule, TRUE);
    // Each part of the body serves one check: the repeated blanks and empty lines, the text
    // between the tags, and a tail long enough to be cut.
    g_dovecot->Deliver("alice", Message("Carol <carol@example.org>", "FWD-ME report", 4,
                                        "Numbers    are   up.\r\n\r\n\r\n<sig>Carol, head of the secret "
                                        "department</sig>Details follow in the long attached report for the "
                                        "whole team."));
    // The server runs for all cases and keeps what it received earlier, so only the increase tells
    // what this case sent.
    const size_t before = g_smtp->DeliveredMessages().size();
    {
        WorkerRun worker(boxes);
        ASSERT_TRUE(worker.Check());
    }
    const std::vector<std::string> delivered = g_smtp->DeliveredMessages(before + 1);
    // Exactly one more message is allowed, so a rule that forwarded the mail twice would fail
    // here.
    ASSERT_EQ(delivered.size(), before + 1);
    const QString message = QString::fromStdString(delivered.back());
    // The header ends at the first empty line. The received text may have plain or CRLF line ends,
    // so the plain form is tried first and the other is used when it is not found.
    const QString header = message.left(message.indexOf(QStringLiteral("\n\n")) > 0
                                            ? message.indexOf(QStringLiteral("\n\n"))
                                            : message.indexOf(QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("pager@localhost"))) << qPrintable(message);
    EXPECT_TRUE(header.contains(QStringLiteral("Subject: FWD-ME report"))) << qPrintable(header);
    // The message leaves under the configured address, and Reply-To carries the original sender so
    // that an answer still goes to Carol.
    EXPECT_TRUE(header.contains(QRegularExpression(QStringLiteral("Reply-To: .*carol@example.org")))) << qPrintable(header);
    EXPECT_TRUE(header.contains(QStringLiteral("From: <sender@localhost>")) ||
                header.contains(QStringLiteral("From: sender@localhost")))
        << "never sent as the original sender: " << qPrintable(header);
    EXPECT_TRUE(header.contains(QStringLiteral("Return-path: <sender@localhost>"))) << qPrintable(header);
    // The mail server writes esmtpa into its Received line for an ESMTP session that logged in, so
    // the word proves that the stored password was accepted.
    EXPECT_TRUE(header.contains(QStringLiteral("with esmtpa"))) << "logged in";
    // Repeated blanks and line ends went, and so did the tagged signature.
    EXPECT_TRUE(message.contains(QRegularExpression(QStringLiteral("Numbers are up\\.\\s+Details follow in the long"))))
        << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("secret department")));
    // In the cleaned body "long" ends at character 42 and "whole" would begin at 68. A cut at 60
    // therefore keeps the words looked for above and drops these.
    EXPECT_FALSE(message.contains(QStringLiteral("whole team"))) << "cut to the device's 60 characters";

    // The password is nowhere in the stores' files in clear.
    for (const QString& root : {QString::fromStdString(UserConfigFolder()),
                                QString::fromUtf16(GetUserDataPath())}) {
        // Hidden files and subfolders are included, so a setting cannot escape the search because
        // of where it is stored.
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened ends the case, as it would otherwise count as searched.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QByteArray bytes = file.readAll();
            EXPECT_FALSE(bytes.contains("smtp-secret")) << qPrintable(file.fileName());
            // Looks for the same password as UTF-16: 11 characters of 2 bytes make 22, without the
            // closing zero. The bytes are not copied, which is fine because the literal lives as
            // long as the program.
            EXPECT_FALSE(bytes.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(u"smtp-secret"), 22)))
                << qPrintable(file.fileName());
        }
    }
}

// Three messages arrive, but only Carol's may be answered: one sender is on the ignore list, and
// Bob's account is not selected. The second half moves the clock by hand to show that the answered
// account is then checked less often.
TEST_F(RulesEndToEnd, AnAutomaticReplyLeavesOnlyFromTheSelectedAccountAndNeverToAnIgnoredSender)
{
    // Replaces the single account saved by the fixture. Alice becomes account 0 and Bob account 1,
    // the numbers used for LastCheck() and for the rows of the page's list.
    MailCheckTestAccounts::Save({Account("alice", 60), Account("bob", 60)});
    // The fixture empties only Alice's mailbox.
    g_dovecot->ClearMailbox("bob");
    {
        CSetupEmailAutoResponder page;
        page.show();
        // The fixture stored the responder as switched off, so this one click switches it on.
        ClickId(&page, CSetupEmailAutoResponder::ID_ENABLE);
        auto* accounts = Control<QListWidget>(&page, QString::number(CSetupEmailAutoResponder::ID_ACCOUNTS));
        ASSERT_EQ(accounts->count(), 2);
        accounts->item(0)->setSelected(true);
        // Bob is deselected explicitly, so the case does not depend on what the page selects by
        // itself.
        accounts->item(1)->setSelected(false);
        Control<QPlainTextEdit>(&page, QString::number(CSetupEmailAutoResponder::ID_MESSAGE))
            ->setPlainText(QStringLiteral("I am away until Monday."));
        ClickId(&page, CSetupEmailAutoResponder::ID_APPLY);
        CSetupEmailAutoResponderMore more;
        more.show();
        // Two entries separated by a semicolon, the second with capitals that the sender's address
        // does not have.
        Control<QPlainTextEdit>(&more, QString::number(CSetupEmailAutoResponderMore::ID_IGNORE_LIST))
            ->setPlainText(QStringLiteral("news@example.org; Ignored@Example.org"));
        // Both options must end up off and the slower checks below must end up on, whatever was
        // stored before. The state is therefore read before each click.
        for (int id : {CSetupEmailAutoResponderMore::ID_ASK_FIRST, CSetupEmailAutoResponderMore::ID_REPORT_SUCCESS}) {
            if (Control<QCheckBox>(&more, QString::number(id))->isChecked())
                ClickId(&more, id);
        }
        if (!Control<QCheckBox>(&more, QString::number(CSetupEmailAutoResponderMore::ID_SLOWER_CHECKS))->isChecked())
            ClickId(&more, CSetupEmailAutoResponderMore::ID_SLOWER_CHECKS);
        Apply(&more);
    }
    g_dovecot->Deliver("alice", Message("Carol <carol@example.org>", "A question", 10, "Are you in?"));
    g_dovecot->Deliver("alice", Message("Someone <ignored@example.org>", "Hello", 11, "Hi."));
    g_dovecot->Deliver("bob", Message("Dave <dave@example.org>", "For Bob", 12, "Bob?"));
    const size_t before = g_smtp->DeliveredMessages().size();

    // The question before the reply and the notice after it: the scripted boxes stand for the
    // user's stored answers, which the page wrote.
    boxes.AnswerNextBox(IDYES);
    // The answers are used in the order they are queued: Yes for the question before the reply,
    // then OK for the notice after it.
    boxes.AnswerNextBox(IDOK);
    const int64_t start = Clock::NowMs();
    // From here the program's clock stands still until it is set again, so an account falls due
    // only when the case moves the time. It is set before the worker starts, so that the first
    // checks already carry this time.
    Clock::SetNow(start);
    {
        WorkerRun worker(boxes);
        // No check is requested here. Both accounts must get their first one from the worker's own
        // schedule.
        ASSERT_TRUE(RunEventsUntil([] { return LastCheck(0) > 0 && LastCheck(1) > 0; }, 60000));
        // The responder's boxes come through the window thread, which must keep running.
        ASSERT_TRUE(RunEventsUntil([] { return AutoResponder::Instance().WaitUntilIdle(0); }, 60000))
            << qPrintable(boxes.Shown().join('\n'));
        const std::vector<std::string> delivered = g_smtp->DeliveredMessages(before + 1);
        ASSERT_EQ(delivered.size(), before + 1) << qPrintable(boxes.Shown().join('\n'));
        const QString reply = QString::fromStdString(delivered.back());
        EXPECT_TRUE(reply.contains(QStringLiteral("carol@example.org"))) << qPrintable(reply);
        EXPECT_TRUE(reply.contains(QStringLiteral("alice@example.org"))) << qPrintable(reply);
        EXPECT_TRUE(reply.contains(QStringLiteral("I am away until Monday."))) << qPrintable(reply);
        // The total is taken again after the expected reply, to catch a further message that was
        // sent later.
        EXPECT_EQ(g_smtp->DeliveredMessages(0, 1500).size(), before + 1) << "no reply to the ignored or from bob";

        // Alice is answered and so checked at ten times her interval; Bob at his own.
        const double aliceChecked = LastCheck(0);
        const double bobChecked = LastCheck(1);
        // At 120 seconds Bob's 60 are over, while Alice, at ten times 60, is not due before 600.
        Clock::SetNow(start + 120 * 1000);
        ASSERT_TRUE(RunEventsUntil([&] { return LastCheck(1) > bobChecked; }, 60000));
        EXPECT_EQ(LastCheck(0), aliceChecked);
        Clock::SetNow(start + 590 * 1000);
        // Bob was already checked again at 120 seconds, so waiting for any newer time would end at
        // once. Asking for more than 400 seconds after his first check, written as a part of a
        // day, accepts only the check at 590. By then the worker has been through the accounts at
        // the new time, which gives the next line its meaning.
        ASSERT_TRUE(RunEventsUntil([&] { return LastCheck(1) > bobChecked + 400.0 / 86400; }, 60000));
        EXPECT_EQ(LastCheck(0), aliceChecked) << "not yet due at 590 seconds";
        // 610 seconds is just past Alice's 600, so now her check must come.
        Clock::SetNow(start + 610 * 1000);
        ASSERT_TRUE(RunEventsUntil([&] { return LastCheck(0) > aliceChecked; }, 60000));
    }
    // The clock is shared by the whole program, and later cases would otherwise run at the time
    // set here.
    Clock::UseSystemTime();
    EXPECT_EQ(boxes.Unscripted(), 0) << qPrintable(boxes.Shown().join('\n'));
    // Each box shown must carry the responder's own mark, so a question or an error from elsewhere
    // would fail here.
    for (const QString& box : boxes.Shown())
        EXPECT_TRUE(box.contains(QStringLiteral("DONT_SHOW_auto_response_"))) << qPrintable(box);
}
