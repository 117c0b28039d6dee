// The SMTP server proposal against real name servers: Debian's nsd answers the MX of the
// test domain on 127.0.54.1; 127.0.54.9 takes queries and never answers. The page is used
// as a person uses it (typing, leaving the address field, closing the page) while the
// look-up runs on its worker. Last, a whole new account typed in the settings window is
// checked by the program's mail check against dovecot, counted in the tray and used to send
// through exim.
#include "settings/CSetupDodajKonto.h"
#include "settings/CSetupPagePopUp.h"
#include "settings/SmtpServerDetection.h"

#include "foundation/RegistryAccess.h"
#include "foundation/CountIcons.h"
#include "foundation/IconHandle.h"
#include "foundation/LangLine.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/worker/CMailCheckWorker.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"
#include "mail/tests/StoreTestInstall.h"
#include "platform/DialogService.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/NsdServer.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <stdlib.h>

namespace {

const char* const kNameServer = "127.0.54.1";
const char* const kSilentServer = "127.0.54.9";
// Longer than every budget of the look-up together.
constexpr int kLookUpLimitMs = 30000;
// A first mail check over TLS, with time to spare.
constexpr int kCheckMs = 60000;

// Port 53 of the address over UDP and TCP: queries arrive and are never answered.
class SilentNameServer {
public:
    explicit SilentNameServer(const char* address)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(53);
        inet_pton(AF_INET, address, &at.sin_addr);
        m_udp = socket(AF_INET, SOCK_DGRAM, 0);
        m_tcp = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        setsockopt(m_tcp, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        m_ok = bind(m_udp, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
               bind(m_tcp, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(m_tcp, 16) == 0;
    }
    ~SilentNameServer()
    {
        close(m_udp);
        close(m_tcp);
    }
    bool IsListening() const { return m_ok; }

private:
    int m_udp = -1;
    int m_tcp = -1;
    bool m_ok = false;
};

void UseNameServer(const char* address)
{
    const std::string conf = TestHome::Root() + "/resolv.conf";
    std::ofstream(conf) << "nameserver " << address << "\n";
    setenv("CALVORO_RESOLV_CONF", conf.c_str(), 1);
    // The module's own client asks these when the computer's server gave nothing.
    ASSERT_TRUE(WriteRegString(u"DNS_PublicResolver", QString::fromLatin1(address), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    const QString all = QStringLiteral("%1,%1,%1,%1").arg(QString::fromLatin1(address));
    ASSERT_TRUE(WriteRegString(u"DNS_TopLevelServers", all, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

NsdServer* g_nsd = nullptr;

class SmtpDetection : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_nsd = new NsdServer;
        g_nsd->AddZone("example.test", "@ IN MX 10 localhost.\n");
        ASSERT_TRUE(g_nsd->Start(kNameServer)) << g_nsd->LogText();
    }
    static void TearDownTestSuite() { delete g_nsd; }
    void SetUp() override
    {
        SettingsTest::Prepare();
        StoreTestInstall::Prepare();
        DialogService::SetPresenter(&presenter);
        UseNameServer(kNameServer);
        SettingsTest::SaveAccounts({});
    }
    void TearDown() override
    {
        QTRY_VERIFY_WITH_TIMEOUT(!IsSmtpServerDetectionRunning(), kLookUpLimitMs);
        DialogService::SetPresenter(nullptr);
    }

    ScriptedDialogPresenter presenter;
    DWORD request = 0;
};

// The user types an address and tabs on to the next field.
void LeaveAddress(QWidget* page, const QString& address)
{
    auto* email = page->findChild<QLineEdit*>(QString::number(CSetupDodajKonto::ID_EMAIL));
    email->setText(address);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(email, &out);
}

QLineEdit* Smtp(QWidget* page)
{
    return page->findChild<QLineEdit*>(QString::number(CSetupDodajKonto::ID_SMTP));
}

TEST_F(SmtpDetection, TheDomainsExchangerFillsAnEmptyFieldOnly)
{
    CSetupDodajKonto page(&request, -1);
    page.show();
    LeaveAddress(&page, QStringLiteral("u1@example.test"));
    EXPECT_TRUE(IsSmtpServerDetectionRunning());
    EXPECT_EQ(GetRegString(u"DNS_detection4", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"1"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(Smtp(&page)->text(), u"localhost"_qs, kLookUpLimitMs);
    QTRY_VERIFY(!IsSmtpServerDetectionRunning());
    EXPECT_EQ(GetRegString(u"DNS_detection4", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QString());

    // A server typed while the look-up runs is kept.
    Smtp(&page)->clear();
    LeaveAddress(&page, QStringLiteral("u2@example.test"));
    ASSERT_TRUE(IsSmtpServerDetectionRunning());
    Smtp(&page)->setText(QStringLiteral("typed.example.test"));
    QTRY_VERIFY_WITH_TIMEOUT(!IsSmtpServerDetectionRunning(), kLookUpLimitMs);
    EXPECT_EQ(Smtp(&page)->text(), u"typed.example.test"_qs);
    // A server already there starts no look-up at all.
    LeaveAddress(&page, QStringLiteral("u3@example.test"));
    EXPECT_FALSE(IsSmtpServerDetectionRunning());
}

TEST_F(SmtpDetection, ClosingThePageDuringTheLookUpIsClean)
{
    auto* page = new CSetupDodajKonto(&request, -1);
    page->show();
    LeaveAddress(page, QStringLiteral("u1@example.test"));
    ASSERT_TRUE(IsSmtpServerDetectionRunning());
    delete page;
    QTRY_VERIFY_WITH_TIMEOUT(!IsSmtpServerDetectionRunning(), kLookUpLimitMs);
    // The next page works as before.
    CSetupDodajKonto next(&request, -1);
    next.show();
    LeaveAddress(&next, QStringLiteral("u1@example.test"));
    QTRY_COMPARE_WITH_TIMEOUT(Smtp(&next)->text(), u"localhost"_qs, kLookUpLimitMs);
}

TEST_F(SmtpDetection, ASilentNameServerLeavesTheFieldEmptyAndTheWindowAnswering)
{
    SilentNameServer silent(kSilentServer);
    ASSERT_TRUE(silent.IsListening());
    UseNameServer(kSilentServer);
    CSetupDodajKonto page(&request, -1);
    page.show();
    QElapsedTimer elapsed;
    elapsed.start();
    LeaveAddress(&page, QStringLiteral("u1@example.test"));
    ASSERT_TRUE(IsSmtpServerDetectionRunning());
    // While it waits, a click is handled at once.
    auto* more = page.findChild<QPushButton*>(QString::number(CSetupDodajKonto::ID_CHANGE_COLORS));
    ASSERT_NE(more, nullptr);
    int clicks = 0;
    QObject::connect(more, &QPushButton::pressed, [&] { ++clicks; });
    QElapsedTimer answer;
    answer.start();
    QTest::mousePress(more, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(clicks == 1, 100);
    EXPECT_LT(answer.elapsed(), 100);
    QTest::mouseRelease(more, Qt::LeftButton, {}, QPoint(-5, -5));
    QTRY_VERIFY_WITH_TIMEOUT(!IsSmtpServerDetectionRunning(), kLookUpLimitMs);
    EXPECT_TRUE(Smtp(&page)->text().isEmpty());
    EXPECT_LT(elapsed.elapsed(), kLookUpLimitMs);
}

TEST_F(SmtpDetection, AMarkLeftByAnEndedProcessIsCleared)
{
    ASSERT_TRUE(WriteRegString(u"DNS_detection4", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ClearStaleSmtpServerDetectionMark();
    EXPECT_EQ(GetRegString(u"DNS_detection4", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QString());
}

// As a new user would: the accounts category of the settings window, the fields typed and
// tabbed through, ports, TLS and the SMTP login in "More settings", then Add. The program's
// mail check then fetches the account's mail from dovecot and the tray shows the count; the
// stored account sends through exim, and the store keeps neither password readable.
TEST_F(SmtpDetection, AnAccountAddedByHandFetchesAndSends)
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
    LeaveAddress(page, QStringLiteral("alice@example.test"));
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field(CSetupDodajKonto::ID_LOGIN), &in);
    EXPECT_EQ(field(CSetupDodajKonto::ID_LOGIN)->text(), u"alice"_qs);
    field(CSetupDodajKonto::ID_PASSWORD)->setText(QStringLiteral("pop-secret"));
    field(CSetupDodajKonto::ID_POP3)->setText(QStringLiteral("localhost"));
    QTRY_COMPARE_WITH_TIMEOUT(field(CSetupDodajKonto::ID_SMTP)->text(), u"localhost"_qs, kLookUpLimitMs);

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

} // namespace
