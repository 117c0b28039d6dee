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
#include "mail/worker/CMailCheckWorker.h"
#include "mail/worker/IMailCheckHost.h"
#include "platform/ConfigFolder.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "platform/WindowHandle.h"
#include "settings/CSetupEmailMorePassword.h"
#include "settings/rules/CSetupAddEditExtraMobileDevice.h"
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
TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;
SmtpTestServer* g_smtp = nullptr;

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        FilterDialogs::Prepare();
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot);
        StartTestSmtp(g_certificates, true, g_smtp);
    }
    void TearDown() override
    {
        delete g_smtp;
        delete g_dovecot;
    }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

std::string Message(const std::string& from, const std::string& subject, int n, const std::string& body)
{
    std::ostringstream text;
    text << "From: " << from << "\r\nTo: alice@example.org\r\nSubject: " << subject << "\r\nMessage-ID: <" << n
         << ".rules@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n"
         << body << "\r\n";
    return text.str();
}

class NoHost : public IMailCheckHost {
public:
    bool IsEmailPageVisible() override { return false; }
    void ShowNewMailIcon(const QString&, bool) override {}
    void QueueAutoResponse(const MAILDETAILS&, int) override {}
};

// The worker running for the whole case, with the main window it reports its checks to.
class WorkerRun {
public:
    explicit WorkerRun(ScriptedDialogPresenter& presenter)
    {
        DialogService::SetPresenter(&presenter);
        SetMailCheckHost(&m_host);
        m_worker.Start(m_main.Handle());
    }
    ~WorkerRun()
    {
        m_worker.Stop();
        m_worker.WaitForEnd(5000);
        SetMailCheckHost(nullptr);
    }
    // Asks for a check now and waits until it ended.
    bool Check()
    {
        const int before = m_checks;
        TheEmailData().nCheckRequest = 1;
        return RunEventsUntil([&] { return m_checks > before; }, 60000);
    }

private:
    NoHost m_host;
    int m_checks = 0;
    WindowHandle m_main{[this](UINT message, WPARAM w, LPARAM) {
        if (message == WM_MAILCHECK_PROGRESS && int(w) == -1)
            ++m_checks;
        return LRESULT(0);
    }};
    CMailCheckWorker m_worker;
};

void SaveAliceAccount()
{
    for (int i = 1; i < 4; ++i)
        EmailAccountSettings().DeleteAccountSettings(i);
    EmailAccountSettings account;
    account.sEmail = QStringLiteral("alice@example.org");
    account.sShortName = QStringLiteral("Alice");
    account.sPOP3server = QStringLiteral("localhost");
    account.iPort = g_dovecot->Pop3Port();
    account.sLogin = QStringLiteral("alice");
    account.POP3_passwd = QStringLiteral("pop-secret");
    account.sSMTPserver = QStringLiteral("localhost");
    account.iSMTPPort = g_smtp->Port();
    account.iCoIleSekund = 3600;
    account.sTypeOfCustomSoundNotification = 1;
    ASSERT_TRUE(account.SaveAccountSettings(0));
    ASSERT_EQ(TheAccountList().Reload(), 1);
    EMAILDATA& data = TheEmailData();
    std::lock_guard lock(data.Lock());
    data.lists[0].clear();
}

QStringList ListedSubjects()
{
    EMAILDATA& data = TheEmailData();
    std::lock_guard lock(data.Lock());
    QStringList subjects;
    for (const MAILDETAILS& record : data.lists[0])
        subjects << record.sSubject;
    subjects.sort();
    return subjects;
}

void ClickId(QWidget* page, int id)
{
    Control<QAbstractButton>(page, QString::number(id))->click();
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

void Apply(QWidget* page)
{
    ClickId(page, 1046);
}

class RulesEndToEnd : public FilterDialogsTest {
protected:
    void SetUp() override
    {
        FilterDialogsTest::SetUp();
        SaveAliceAccount();
        CSpamFilterCollection::Global().Clear();
        CSpamFilterCollection::Global().Save(TRUE);
        g_dovecot->ClearMailbox("alice");
        WriteRegString(u"_Setup_Email_BOX_notify_show", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"_Setup_Email_Filters_bEnable", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"_Setup_EMAIL_FILTRY_WHITE_LIST", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
};
} // namespace

TEST_F(RulesEndToEnd, ARuleAddedOnThePageMakesTheRunningCheckDeleteButSparesTheWhiteList)
{
    QTemporaryDir logFolder;
    const QString log = logFolder.filePath(QStringLiteral("deleted spam.log"));
    {
        CSetupEmailFiltryDodatek extras;
        extras.show();
        ClickId(&extras, CSetupEmailFiltryDodatek::ID_LOG);
        Control<QLineEdit>(&extras, QString::number(CSetupEmailFiltryDodatek::ID_LOG_PATH))->setText(log);
        Apply(&extras);
        CSetupEmailFiltryWhiteList whiteList;
        whiteList.show();
        Control<QPlainTextEdit>(&whiteList, QString::number(CSetupEmailFiltryWhiteList::ID_LIST))
            ->setPlainText(QStringLiteral("Friend@Example.org"));
        Apply(&whiteList);
    }
    g_dovecot->Deliver("alice", Message("Carol <carol@example.org>", "Lunch tomorrow", 1, "See you."));
    g_dovecot->Deliver("alice", Message("Spammer <spam@bad.example>", "SPAM-OFFER cheap", 2, "Buy."));
    g_dovecot->Deliver("alice", Message("Friend <friend@example.org>", "SPAM-OFFER joke", 3, "Ha."));

    WorkerRun worker(boxes);
    ASSERT_TRUE(worker.Check());
    EXPECT_EQ(ListedSubjects(), QStringList({"Lunch tomorrow", "SPAM-OFFER cheap", "SPAM-OFFER joke"}));

    // The rule comes from the page's editor while the worker runs.
    CSetupEmailFiltry page;
    page.show();
    DialogTest::WhileModal(
        [&] {
            ClickId(&page, CSetupEmailFiltry::ID_ADD);
            return 0;
        },
        [](QWidget* editor) {
            Control<QLineEdit>(editor, QStringLiteral("1009"))->setText(QStringLiteral("SPAM-OFFER"));
            Control<QAbstractButton>(editor, QStringLiteral("1018"))->click(); // in the subject
            Control<QAbstractButton>(editor, QStringLiteral("1016"))->click(); // delete
            PressOk(editor);
        });
    ASSERT_EQ(CSpamFilterCollection::Global().GetCount(), 1);

    boxes.AnswerNextBox(IDYES); // delete it from the server?
    ASSERT_TRUE(worker.Check());
    EXPECT_EQ(ListedSubjects(), QStringList({"Lunch tomorrow", "SPAM-OFFER joke"}));
    const QStringList questions = boxes.Shown().filter(QStringLiteral("Delete it from the server ?"));
    ASSERT_EQ(questions.size(), 1) << qPrintable(boxes.Shown().join('\n'));
    EXPECT_TRUE(questions[0].contains(QStringLiteral("SPAM-OFFER cheap")));
    const QStringList spamCopies = QDir(GetMailFolderPath(QStringLiteral("CV_spam"))).entryList(QDir::Files);
    EXPECT_FALSE(spamCopies.filter(QStringLiteral(".cv_mail")).isEmpty()) << qPrintable(spamCopies.join(','));
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray logged = logFile.readAll();
    EXPECT_TRUE(logged.contains("SPAM-OFFER cheap")) << logged.constData();
    EXPECT_FALSE(logged.contains("SPAM-OFFER joke"));
    CSpamFilter rule;
    ASSERT_TRUE(CSpamFilterCollection::Global().GetAt(0, rule));
    EXPECT_EQ(rule.nUseCount, 1);
    EXPECT_EQ(boxes.Unscripted(), 0) << qPrintable(boxes.Shown().join('\n'));
}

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
                ClickId(&device, CSetupReminderMobileDevice::ID_AUTHENTICATION);
                return 0;
            },
            [](QWidget* sheet) {
                auto* on = sheet->findChild<QCheckBox*>(QString::number(CSetupEmailMorePassword::ID_AUTHENTICATION));
                if (!on->isChecked())
                    on->click();
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_USER))->setText("sender");
                sheet->findChild<QLineEdit*>(QString::number(CSetupEmailMorePassword::ID_PASSWORD))
                    ->setText("smtp-secret");
                sheet->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
            });
        Apply(&device);

        MobileDevices().clear();
        SaveMobileDevices();
        CSetupMobileDeviceExtra extra;
        extra.show();
        DialogTest::WhileModal(
            [&] {
                ClickId(&extra, CSetupMobileDeviceExtra::ID_ADD);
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
    rule.sMobileDevice = QStringLiteral("Pager");
    CSpamFilterCollection::Global().Add(rule, TRUE);
    g_dovecot->Deliver("alice", Message("Carol <carol@example.org>", "FWD-ME report", 4,
                                        "Numbers    are   up.\r\n\r\n\r\n<sig>Carol, head of the secret "
                                        "department</sig>Details follow in the long attached report for the "
                                        "whole team."));
    const size_t before = g_smtp->DeliveredMessages().size();
    {
        WorkerRun worker(boxes);
        ASSERT_TRUE(worker.Check());
    }
    const std::vector<std::string> delivered = g_smtp->DeliveredMessages(before + 1);
    ASSERT_EQ(delivered.size(), before + 1);
    const QString message = QString::fromStdString(delivered.back());
    const QString header = message.left(message.indexOf(QStringLiteral("\n\n")) > 0
                                            ? message.indexOf(QStringLiteral("\n\n"))
                                            : message.indexOf(QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("pager@localhost"))) << qPrintable(message);
    EXPECT_TRUE(header.contains(QStringLiteral("Subject: FWD-ME report"))) << qPrintable(header);
    EXPECT_TRUE(header.contains(QRegularExpression(QStringLiteral("Reply-To: .*carol@example.org")))) << qPrintable(header);
    EXPECT_TRUE(header.contains(QStringLiteral("From: <sender@localhost>")) ||
                header.contains(QStringLiteral("From: sender@localhost")))
        << "never sent as the original sender: " << qPrintable(header);
    EXPECT_TRUE(header.contains(QStringLiteral("Return-path: <sender@localhost>"))) << qPrintable(header);
    EXPECT_TRUE(header.contains(QStringLiteral("with esmtpa"))) << "logged in";
    EXPECT_TRUE(message.contains(QStringLiteral("Numbers are up.\r\nDetails follow in the long attached"))
                || message.contains(QStringLiteral("Numbers are up.\nDetails follow in the long attached")))
        << qPrintable(message);
    EXPECT_FALSE(message.contains(QStringLiteral("secret department")));
    EXPECT_FALSE(message.contains(QStringLiteral("whole team"))) << "cut to the device's 60 characters";

    // The password is nowhere in the stores' files in clear.
    for (const QString& root : {QString::fromStdString(UserConfigFolder()),
                                QString::fromUtf16(GetUserDataPath())}) {
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QByteArray bytes = file.readAll();
            EXPECT_FALSE(bytes.contains("smtp-secret")) << qPrintable(file.fileName());
            EXPECT_FALSE(bytes.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(u"smtp-secret"), 22)))
                << qPrintable(file.fileName());
        }
    }
}
