// What the tray and the start-up promise of the mail engine, against a real dovecot: the
// tray's "Pause ALL background activity" holds the running check before its next account
// and "Resume" lets it go on; a general rule stored in the settings acts on the first
// check after the real program starts.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/ApplicationServices.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/GENERAL_RULE.h"
#include "mail/tests/StoreTestInstall.h"
#include "mail/worker/CMailCheckWorker.h"
#include "platform/DialogService.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "shell/tests/ProgramRun.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <sstream>
#include <utility>

namespace {
TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;
int g_argc = 1;
char g_arg0[] = "engine_wiring_test";
char* g_argv[] = {g_arg0, nullptr};
constexpr int kCheckMs = 60000;

class Servers : public testing::Environment {
public:
    void SetUp() override
    {
        m_app = std::make_unique<QApplication>(g_argc, g_argv);
        StoreTestInstall::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot);
    }
    void TearDown() override
    {
        delete std::exchange(g_dovecot, nullptr);
        m_app.reset();
    }

private:
    std::unique_ptr<QApplication> m_app;
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Servers);

std::string Message(const std::string& subject, int n)
{
    std::ostringstream text;
    text << "From: Carol <carol@example.org>\r\nTo: alice@example.org\r\nSubject: " << subject
         << "\r\nMessage-ID: <" << n << "@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nBody " << n
         << "\r\n";
    return text.str();
}

void SetProduct(const char16_t* name, const QString& value)
{
    WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Two accounts on alice's mailbox, both due for a check.
void SaveTwoAccounts()
{
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    for (int slot = 0; slot < 2; ++slot) {
        EmailAccountSettings account;
        account.sEmail = QStringLiteral("alice%1@example.org").arg(slot);
        account.sShortName = QStringLiteral("Alice %1").arg(slot);
        account.sPOP3server = "localhost";
        account.iPort = g_dovecot->Pop3Port();
        account.sLogin = "alice";
        account.POP3_passwd = "pop-secret";
        account.iCoIleSekund = 3600;
        account.dtLastCheck = 0;
        account.sTypeOfCustomSoundNotification = 1; // no sound in the test
        ASSERT_TRUE(account.SaveAccountSettings(slot));
    }
    ASSERT_EQ(TheAccountList().Reload(), 2);
    SetProduct(u"_Setup_Email_BOX_notify_show", QStringLiteral("0"));
    EMAILDATA& data = TheEmailData();
    std::lock_guard lock(data.Lock());
    for (auto& list : data.lists)
        list.clear();
}

double LastCheck(int account)
{
    return TheAccountList().Copy().at(size_t(account)).dtLastCheck;
}

// Messages in alice's mailbox on the server.
int ServerCount()
{
    const QString maildir = QString::fromStdString(g_dovecot->Maildir("alice"));
    int count = 0;
    for (const char* folder : {"/new", "/cur"})
        count += int(QDir(maildir + QLatin1String(folder)).entryList(QDir::Files).size());
    return count;
}
} // namespace

TEST(EngineWiring, TrayPauseHoldsTheNextAccountAndResumeGoesOn)
{
    SaveTwoAccounts();
    // The deletion question holds the first account's check open while the tray is used.
    SetProduct(u"_Setup_Email_Filters_Confirm_Deletions", QStringLiteral("1"));
    CSpamFilter filter;
    filter.nMatch = CSpamFilter::MatchSubject;
    filter.nAction = CSpamFilter::ActionDelete;
    filter.sText = QStringLiteral("HOLD-ME");
    filter.UpdateRunTimeText();
    CSpamFilterCollection::Global().Add(filter, TRUE);
    g_dovecot->ClearMailbox("alice");
    g_dovecot->Deliver("alice", Message("HOLD-ME please", 1));

    ScriptedDialogPresenter presenter;
    presenter.HoldNextBox();
    DialogService::SetPresenter(&presenter);
    {
        CMailCheckWorker worker;
        CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
        sheet.SetTrayAvailable(true);
        sheet.SetMailCheckWorker(&worker);
        sheet.OnInitDialog();
        // The held question runs the events in a loop of its own: the tray is used from there,
        // as the user would while the question is up.
        bool pausedDuringCheck = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (pausedDuringCheck || !presenter.IsHoldingBox())
                return;
            pausedDuringCheck = true;
            EXPECT_EQ(LastCheck(1), 0.0);
            sheet.Tray()->HandleTrayCommand(CTrayArea::ID_PAUSE);
            EXPECT_TRUE(sheet.Tray()->IsPaused());
            presenter.CloseOpenDialogs();
        });
        user.start(20);
        ASSERT_TRUE(RunEventsUntil([&] { return pausedDuringCheck && LastCheck(0) > 0; }, kCheckMs))
            << "the running account ends";
        user.stop();
        // Paused: the next account waits (the worker looks again every 150 ms).
        EXPECT_FALSE(RunEventsUntil([] { return LastCheck(1) > 0; }, 3000));

        sheet.Tray()->HandleTrayCommand(CTrayArea::ID_PAUSE);
        EXPECT_FALSE(sheet.Tray()->IsPaused());
        EXPECT_TRUE(RunEventsUntil([] { return LastCheck(1) > 0; }, kCheckMs)) << "resumed, the next account runs";
    }
    DialogService::SetPresenter(nullptr);
    CSpamFilterCollection::Global().Clear();
}

TEST(EngineWiring, StoredGeneralRuleActsAfterStartUp)
{
    SaveTwoAccounts();
    SetProduct(u"_Setup_Email_Filters_Confirm_Deletions", QStringLiteral("0"));
    // Rule 1: a message rated 0 (no filter matches) is spam and deleted on the server. The
    // program started below knows it only from the settings it reads at start-up.
    GENERAL_RULE rule;
    rule.bEnabled = TRUE;
    rule.nCondition = GENERAL_RULE::EqualTo;
    rule.nScore = 0;
    rule.nAction = GENERAL_RULE::DeleteAsSpam;
    ASSERT_TRUE(SetGeneralRule(1, rule));
    g_dovecot->ClearMailbox("alice");
    g_dovecot->Deliver("alice", Message("An ordinary message", 2));
    ASSERT_EQ(ServerCount(), 1);

    QProcessEnvironment offscreen;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ProgramRun program({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM), offscreen);
    EXPECT_TRUE(RunEventsUntil([] { return ServerCount() == 0; }, kCheckMs)) << program.Errors().toStdString();
    SetGeneralRule(1, GENERAL_RULE());
}
