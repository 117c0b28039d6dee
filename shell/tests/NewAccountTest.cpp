// A new user's first account, end to end: typed in the settings window with the SMTP server
// proposed by a real name server (nsd on 127.0.54.2), checked by the program's own mail check
// against dovecot and counted on the tray's new-mail icon, then used to send through exim.
#include "settings/CSetupDodajKonto.h"
#include "settings/CSetupEmailMorePassword.h"
#include "settings/CSetupEmailMoreSounds.h"
#include "settings/CSetupPagePopUp.h"
#include "settings/SmtpServerDetection.h"

#include "foundation/CountIcons.h"
#include "foundation/IconHandle.h"
#include "foundation/LangLine.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/tests/StoreTestInstall.h"
#include "mail/worker/CMailCheckWorker.h"
#include "platform/DialogService.h"
#include "settings/tests/SettingsTestProgram.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/NsdServer.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>

namespace {
// An address of its own, so that it runs beside the other name-server tests.
const char* const kNameServer = "127.0.54.2";
constexpr int kLookUpLimitMs = 30000;
// A first mail check over TLS, with time to spare.
constexpr int kCheckMs = 60000;

class NewAccount : public testing::Test {
protected:
    void SetUp() override
    {
        m_nsd.AddZone("example.test", "@ IN MX 10 localhost.\n");
        ASSERT_TRUE(m_nsd.Start(kNameServer)) << m_nsd.LogText();
        SettingsTest::PrepareWithNameServer(kNameServer);
        StoreTestInstall::Prepare();
        DialogService::SetPresenter(&presenter);
    }
    void TearDown() override
    {
        EXPECT_TRUE(RunEventsUntil([] { return !IsSmtpServerDetectionRunning(); }, kLookUpLimitMs));
        DialogService::SetPresenter(nullptr);
    }

    NsdServer m_nsd;
    ScriptedDialogPresenter presenter;
    DWORD request = 0;
};
} // namespace

// As a new user would: the accounts category of the settings window, the fields typed and
// tabbed through, ports, TLS and the SMTP login in "More settings", then Add. The program's
// mail check then fetches the account's mail from dovecot and the tray shows the count; the
// stored account sends through exim, and the store keeps neither password readable.
TEST_F(NewAccount, TypedInTheSettingsWindowFetchesIsCountedAndSends)
{
    static TestCertificates certificates;
    TrustTestCertificates(certificates);
    DovecotServer* dovecot = nullptr;
    SmtpTestServer* exim = nullptr;
    StartTestDovecot(certificates, dovecot);
    StartTestSmtp(certificates, true, exim);
    std::unique_ptr<DovecotServer> dovecotOwner(dovecot);
    std::unique_ptr<SmtpTestServer> eximOwner(exim);
    ASSERT_TRUE(dovecot && exim);
    dovecot->Deliver("alice", "From: bob@example.test\r\nSubject: first\r\n\r\nhello\r\n");
    dovecot->Deliver("alice", "From: bob@example.test\r\nSubject: second\r\n\r\nhello again\r\n");

    auto window = std::make_unique<CSetupPagePopUp>(6);
    window->show();
    auto* page = qobject_cast<CSetupDodajKonto*>(window->HostedPage());
    ASSERT_NE(page, nullptr);
    auto field = [&](int id) { return page->findChild<QLineEdit*>(QString::number(id)); };
    field(CSetupDodajKonto::ID_SHORT_NAME)->setText(QStringLiteral("Mine"));
    SettingsTest::LeaveAddress(page, QStringLiteral("alice@example.test"));
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field(CSetupDodajKonto::ID_LOGIN), &in);
    EXPECT_EQ(field(CSetupDodajKonto::ID_LOGIN)->text(), u"alice"_qs);
    field(CSetupDodajKonto::ID_PASSWORD)->setText(QStringLiteral("pop-secret"));
    field(CSetupDodajKonto::ID_POP3)->setText(QStringLiteral("localhost"));
    ASSERT_TRUE(RunEventsUntil([&] { return field(CSetupDodajKonto::ID_SMTP)->text() == u"localhost"_qs; }, kLookUpLimitMs));

    auto* more = page->findChild<QPushButton*>(QString::number(CSetupDodajKonto::ID_MORE_SETTINGS));
    const int answer = DialogTest::WhileModal(
        [&] {
            more->click();
            return 0;
        },
        [&](QWidget* sheet) {
            auto edit = [&](int id) { return sheet->findChild<QLineEdit*>(QString::number(id)); };
            sheet->findChild<QCheckBox*>(QString::number(CSetupEmailMoreSounds::ID_POP3_TLS))->click();
            edit(CSetupEmailMoreSounds::ID_POP3_PORT)->setText(QString::number(dovecot->Pop3sPort()));
            sheet->findChild<QCheckBox*>(QString::number(CSetupEmailMoreSounds::ID_SMTP_TLS))->click();
            edit(CSetupEmailMoreSounds::ID_SMTP_PORT)->setText(QString::number(exim->Port()));
            sheet->findChild<QTabWidget*>()->setCurrentIndex(2);
            sheet->findChild<QRadioButton*>(QString::number(CSetupEmailMorePassword::ID_OWN_LOGIN))->click();
            edit(CSetupEmailMorePassword::ID_USER)->setText(QStringLiteral("sender"));
            edit(CSetupEmailMorePassword::ID_PASSWORD)->setText(QStringLiteral("smtp-secret"));
            QMetaObject::invokeMethod(sheet, "accept", Qt::QueuedConnection);
        });
    EXPECT_EQ(answer, 0);
    SettingsTest::RunPosted();
    page->findChild<QPushButton*>(QString::number(CSetupDodajKonto::ID_ADD))->click();
    SettingsTest::RunPosted();
    window->OnTimer(CSetupPagePopUp::TIMER_PAGE);
    EXPECT_EQ(window->TabControl()->tabText(1), u"Mine"_qs);
    EXPECT_EQ(presenter.Unscripted(), 0) << presenter.Shown().join(u'\n').toStdString();
    // Closed, the settings window lets mail checks run again.
    window.reset();

    EmailAccountSettings stored;
    ASSERT_TRUE(stored.LoadAccountSettings(0));
    EXPECT_EQ(stored.sSMTPserver, u"localhost"_qs);
    EXPECT_EQ(stored.iPort, int(dovecot->Pop3sPort()));

    // The program's own mail check finds the new account and the tray counts its mail.
    {
        CMailCheckWorker worker;
        CPropertyAPPLICATION program(CQuillonApp::WindowTitle());
        program.SetTrayAvailable(true);
        program.SetMailCheckWorker(&worker);
        program.OnInitDialog();
        ASSERT_TRUE(RunEventsUntil([&] { return program.Tray()->IsNewMailIconShown(); }, kCheckMs));
        QStringList subjects;
        {
            EMAILDATA& data = TheEmailData();
            std::lock_guard lock(data.Lock());
            for (const MAILDETAILS& message : data.lists[0])
                subjects << message.sSubject;
        }
        subjects.sort();
        EXPECT_EQ(subjects, (QStringList{u"first"_qs, u"second"_qs}));
        QSystemTrayIcon& icon = program.Tray()->NewMailIcon();
        EXPECT_EQ(icon.toolTip(), QStringLiteral("%1 2\n%2 2").arg(LangLine(146), LangLine(147)));
        const HICON counted = MakeNumberIcon(stored.crColorOfBacground, stored.crColorOfText, 2);
        const QImage expected = GetIconImage(counted);
        DestroyIcon(counted);
        EXPECT_EQ(icon.icon().pixmap(expected.size()).toImage().convertToFormat(expected.format()), expected)
            << "the icon shows the count 2";
    }

    SmtpSession session;
    ASSERT_EQ(session.SendMail(nullptr, nullptr, EmailAddressPair(stored.sEmail, stored.sUserName), u"alice@localhost"_qs,
                               QString(), QString(), u"sent with the stored settings"_qs, u"hi"_qs,
                               stored.sSMTPserver, 0, stored.SMTPAuthentication_enable, stored.SMTPAuthentication_user,
                               stored.SMTP_passwd, {}, {}, FALSE, FALSE, u"us-ascii"_qs, stored.iSMTPPort, 0,
                               stored.bSMTPUseCRAM_MD5_OK, stored.bUseSslForSmtp, QString()),
              1)
        << session.GetFailedStep().toStdString() << " " << session.GetLastServerReply().toStdString();
    EXPECT_EQ(exim->DeliveredMessages(1, 30000).size(), 1u);

    // Nothing under the settings folder holds a password as text, in either width.
    const QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    QDirIterator files(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++read;
        for (const QString& secret : {u"pop-secret"_qs, u"smtp-secret"_qs}) {
            const QByteArray wide(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
            EXPECT_FALSE(bytes.contains(secret.toUtf8()) || bytes.contains(wide)) << file.fileName().toStdString();
        }
    }
    EXPECT_GT(read, 0);
}
