// The SMTP server proposal against real name servers: Debian's nsd answers the MX of the
// test domain on 127.0.54.1; 127.0.54.9 takes queries and never answers. The page is used
// as a person uses it (typing, leaving the address field, closing the page) while the
// look-up runs on its worker.
#include "settings/CSetupDodajKonto.h"
#include "settings/SmtpServerDetection.h"

#include "foundation/RegistryAccess.h"
#include "mail/tests/StoreTestInstall.h"
#include "platform/DialogService.h"
#include "settings/tests/SettingsTestProgram.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/NsdServer.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Two different loopback addresses let both servers hold port 53 at the same time.
const char* const kNameServer = "127.0.54.1";
const char* const kSilentServer = "127.0.54.9";
// Longer than every budget of the look-up together.
constexpr int kLookUpLimitMs = 30000;

// Port 53 of the address over UDP and TCP: queries arrive and are never answered.
class SilentNameServer {
public:
    // The sockets are bound but never read. Datagrams stay in the kernel's queue, and TCP
    // connections complete in the backlog without accept(), so a client waits for its timeout. On
    // a closed port it would be refused at once, which is a different case.
    explicit SilentNameServer(const char* address)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(53);
        inet_pton(AF_INET, address, &at.sin_addr);
        m_udp = socket(AF_INET, SOCK_DGRAM, 0);
        m_tcp = socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        // Lets the TCP port be bound again while connections from an earlier run are still in
        // TIME_WAIT.
        setsockopt(m_tcp, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Stops at the first step that fails, for example when the process may not bind a port
        // below 1024. The test asks IsListening() before relying on the silence.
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

// One server for the whole suite, started before the first test and deleted after the last.
NsdServer* g_nsd = nullptr;

class SmtpDetection : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_nsd = new NsdServer;
        // The dot after "localhost" makes the name absolute; without it the zone name would be
        // appended. The page shows the name without the dot.
        g_nsd->AddZone("example.test", "@ IN MX 10 localhost.\n");
        ASSERT_TRUE(g_nsd->Start(kNameServer)) << g_nsd->LogText();
    }
    static void TearDownTestSuite() { delete g_nsd; }
    void SetUp() override
    {
        SettingsTest::PrepareWithNameServer(kNameServer);
        StoreTestInstall::Prepare();
        DialogService::SetPresenter(&presenter);
    }
    void TearDown() override
    {
        // The look-up runs on a worker and can outlast the page, so it must end before the
        // presenter goes and the next test begins.
        ASSERT_TRUE(RunEventsUntil([&] { return !IsSmtpServerDetectionRunning(); }, kLookUpLimitMs));
        DialogService::SetPresenter(nullptr);
    }

    ScriptedDialogPresenter presenter;
    // The pages receive its address, so it lives in the fixture and outlasts them.
    DWORD request = 0;
};


// The page's controls carry their numeric id as object name.
QLineEdit* Smtp(QWidget* page)
{
    return page->findChild<QLineEdit*>(QString::number(CSetupDodajKonto::ID_SMTP));
}

TEST_F(SmtpDetection, TheDomainsExchangerFillsAnEmptyFieldOnly)
{
    CSetupDodajKonto page(&request, -1);
    page.show();
    SettingsTest::LeaveAddress(&page, QStringLiteral("u1@example.test"));
    EXPECT_TRUE(IsSmtpServerDetectionRunning());
    // This value is "1" while a look-up is running and is empty again once it has ended.
    EXPECT_EQ(GetRegString(u"DNS_detection4", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"1"_qs);
    ASSERT_TRUE(RunEventsUntil([&] { return Smtp(&page)->text() == u"localhost"_qs; }, kLookUpLimitMs)) << Smtp(&page)->text().toStdString();
    // The field may be filled a moment before the look-up counts as ended, so the mark is checked
    // only after this second wait.
    ASSERT_TRUE(RunEventsUntil([] { return !IsSmtpServerDetectionRunning(); }, kLookUpLimitMs));
    EXPECT_EQ(GetRegString(u"DNS_detection4", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QString());

    // A server typed while the look-up runs is kept.
    Smtp(&page)->clear();
    SettingsTest::LeaveAddress(&page, QStringLiteral("u2@example.test"));
    ASSERT_TRUE(IsSmtpServerDetectionRunning());
    // Set before the event loop runs again, so the text is in the field when the answer arrives
    // and must win over it.
    Smtp(&page)->setText(QStringLiteral("typed.example.test"));
    ASSERT_TRUE(RunEventsUntil([&] { return !IsSmtpServerDetectionRunning(); }, kLookUpLimitMs));
    EXPECT_EQ(Smtp(&page)->text(), u"typed.example.test"_qs);
    // A server already there starts no look-up at all.
    SettingsTest::LeaveAddress(&page, QStringLiteral("u3@example.test"));
    // The field still holds the typed server from the step above, so leaving the address has
    // nothing to look up.
    EXPECT_FALSE(IsSmtpServerDetectionRunning());
}

TEST_F(SmtpDetection, ClosingThePageDuringTheLookUpIsClean)
{
    auto* page = new CSetupDodajKonto(&request, -1);
    page->show();
    SettingsTest::LeaveAddress(page, QStringLiteral("u1@example.test"));
    ASSERT_TRUE(IsSmtpServerDetectionRunning());
    // The worker is still busy here, and its late answer must not reach the deleted page. The
    // look-up then ends by itself.
    delete page;
    ASSERT_TRUE(RunEventsUntil([&] { return !IsSmtpServerDetectionRunning(); }, kLookUpLimitMs));
    // The next page works as before.
    CSetupDodajKonto next(&request, -1);
    next.show();
    SettingsTest::LeaveAddress(&next, QStringLiteral("u1@example.test"));
    ASSERT_TRUE(RunEventsUntil([&] { return Smtp(&next)->text() == u"localhost"_qs; }, kLookUpLimitMs)) << Smtp(&next)->text().toStdString();
}

TEST_F(SmtpDetection, ASilentNameServerLeavesTheFieldEmptyAndTheWindowAnswering)
{
    SilentNameServer silent(kSilentServer);
    ASSERT_TRUE(silent.IsListening());
    // Replaces the answering server chosen in SetUp; it has to come before the address is left,
    // which starts the look-up.
    SettingsTest::UseNameServer(kSilentServer);
    CSetupDodajKonto page(&request, -1);
    page.show();
    QElapsedTimer elapsed;
    elapsed.start();
    SettingsTest::LeaveAddress(&page, QStringLiteral("u1@example.test"));
    ASSERT_TRUE(IsSmtpServerDetectionRunning());
    // While it waits, a click is handled at once.
    auto* more = page.findChild<QPushButton*>(QString::number(CSetupDodajKonto::ID_CHANGE_COLORS));
    ASSERT_NE(more, nullptr);
    int clicks = 0;
    // The press alone proves that events are handled. The release below falls outside the button,
    // so no full click results and the button's own action does not run.
    QObject::connect(more, &QPushButton::pressed, [&] { ++clicks; });
    QTest::mousePress(more, Qt::LeftButton);
    ASSERT_TRUE(RunEventsUntil([&] { return clicks == 1; }, kLookUpLimitMs));
    // If the window had been blocked, the press would have been handled only after the look-up
    // ended, and this would be false.
    EXPECT_TRUE(IsSmtpServerDetectionRunning()) << "the click waited for the look-up";
    QTest::mouseRelease(more, Qt::LeftButton, {}, QPoint(-5, -5));
    ASSERT_TRUE(RunEventsUntil([&] { return !IsSmtpServerDetectionRunning(); }, kLookUpLimitMs));
    EXPECT_TRUE(Smtp(&page)->text().isEmpty());
    EXPECT_LT(elapsed.elapsed(), kLookUpLimitMs);
}

TEST_F(SmtpDetection, AMarkLeftByAnEndedProcessIsCleared)
{
    // Written by hand with no look-up running, which is the state a process leaves behind when it
    // ends in the middle of one.
    ASSERT_TRUE(WriteRegString(u"DNS_detection4", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ClearStaleSmtpServerDetectionMark();
    EXPECT_EQ(GetRegString(u"DNS_detection4", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QString());
}

} // namespace
