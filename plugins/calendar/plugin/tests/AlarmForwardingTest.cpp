// Due alarms handed to the real main window, which asks the user, mails them through the
// real exim and answers the calendar: the text that arrives, nothing more for the record
// while the answer is awaited, the next alarm forwarded after it, answers with a low code
// ignored, and a new start of the program that never forwards the same alarm twice.
#include "plugins/calendar/plugin/tests/PluginTestSupport.h"

#include "plugins/calendar/panes/tests/PaneTestSupport.h"

#include "foundation/CLang.h"
#include "platform/DataProtection.h"
#include "platform/Messaging.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/MobileForwarder.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"

namespace {
using namespace PluginTest;

TestCertificates g_certificates;
SmtpTestServer* g_smtp = nullptr;

class SmtpServer : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(g_certificates);
        StartTestSmtp(g_certificates, true, g_smtp);
    }
    void TearDown() override { delete g_smtp; }
};
const auto* const g_environment = testing::AddGlobalTestEnvironment(new SmtpServer);

class Forwarding : public MainWindowCase {
protected:
    void SetUp() override
    {
        MainWindowCase::SetUp();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        m_sheet = std::make_unique<CPropertyAPPLICATION>(CQuillonApp::WindowTitle());
        m_sheet->SetTrayAvailable(true);
        m_sheet->OnInitDialog();
        ASSERT_EQ(HWND(ReadRegInt(u"HWND", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER)), m_sheet->GetSafeHwnd());
        const auto text = [](const char16_t* name, const QString& value) {
            WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        };
        text(u"_FORWARD_TO_MOBILE_SMTPserver", QStringLiteral("127.0.0.1"));
        text(u"_FORWARD_TO_MOBILE_from", QStringLiteral("sender@localhost"));
        text(u"_FORWARD_TO_MOBILE_to", QStringLiteral("mobile@localhost"));
        text(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_user", QStringLiteral("sender"));
        text(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH_password", ProtectSecretToBase64(QStringLiteral("smtp-secret")));
        WriteRegInt(u"_FORWARD_TO_MOBILE_SMTPserver_AUTH", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegInt(u"_FORWARD_TO_MOBILE_max_message_lenght", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegDword(u"_FORWARD_TO_MOBILE_SMTPport", g_smtp->Port(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegDword(u"_FORWARD_TO_MOBILE_SMTPssl", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    void TearDown() override
    {
        MobileForwarder::CancelAll(5000);
        m_main.reset();
        m_sheet.reset();
        MainWindowCase::TearDown();
    }
    CAlarmEvent* Forwarded(const QString& title, DATE start)
    {
        CAlarmEvent* record = AddAlarm(title, start);
        record->m_bForwardAlarmToEmail = TRUE;
        record->m_strForwardAddress = QStringLiteral("@@default");
        return record;
    }
    // The user agrees to the forwarding and confirms its success box.
    void AgreeOnce()
    {
        m_boxes.AnswerNextBox(IDYES);
        m_boxes.AnswerNextBox(IDOK);
    }
    bool WaitForAnswer(const CAlarmEvent* record)
    {
        return RunEventsUntil([record] { return !record->m_bForwardPending; }, 60000);
    }

    std::unique_ptr<CPropertyAPPLICATION> m_sheet;
};

TEST_F(Forwarding, DueAlarmsReachTheServerOnceEach)
{
    SetClock(At(2024, 3, 4, 9, 30));
    CAlarmEvent* weekly = Forwarded(QStringLiteral("Standup"), At(2024, 3, 4, 9));
    weekly->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    weekly->m_bEventLastsAllDay = TRUE;
    weekly->m_strNote = QStringLiteral("Bring the figures");
    const size_t before = g_smtp->DeliveredMessages().size();
    AgreeOnce();
    Open();
    m_main->OnAlarmTick();
    EXPECT_TRUE(weekly->m_bForwardPending);
    EXPECT_EQ(weekly->m_nLastForwardedAlarm, 0);

    // While the answer is awaited a rebuild of the rows sends nothing more for the record.
    AddAlarm(QStringLiteral("Other"), At(2024, 3, 4, 9, 10));
    m_main->OnAlarmTick();
    ASSERT_EQ(Alarms().RowCount(), 2);
    ASSERT_TRUE(WaitForAnswer(weekly));
    std::vector<std::string> delivered = g_smtp->DeliveredMessages(before + 1);
    ASSERT_EQ(delivered.size(), before + 1);
    const std::string& message = delivered.back();
    EXPECT_NE(message.find("Title: Standup"), std::string::npos) << message;
    EXPECT_NE(message.find("4 March 2024 (All Day)"), std::string::npos) << message;
    EXPECT_NE(message.find("Notes: Bring the figures"), std::string::npos) << message;
    EXPECT_NE(message.find("CV reminder."), std::string::npos) << message;

    // The answer came; the same alarm is not sent again, however often the rows change.
    AddAlarm(QStringLiteral("Third"), At(2024, 3, 4, 9, 20));
    m_main->OnAlarmTick();
    ASSERT_EQ(Alarms().RowCount(), 3);
    EXPECT_FALSE(weekly->m_bForwardPending);

    // A new start of the program on the same files forwards nothing twice (the records were
    // saved as a change of records saves them).
    m_main->SaveSettings(FALSE);
    m_main.reset();
    PaneTest::ReloadStore();
    ForwardedAlarmStamps::Instance().Reload();
    Open();
    m_main->OnAlarmTick();
    ASSERT_EQ(Alarms().RowCount(), 3);
    weekly = PaneTest::FindByTitle(QStringLiteral("Standup"));
    ASSERT_NE(weekly, nullptr);
    EXPECT_FALSE(weekly->m_bForwardPending);
    EXPECT_EQ(weekly->m_nLastForwardedAlarm, 0);

    // Acknowledged, the record's next alarm a week later is forwarded again.
    Alarms().SelectRow(0);
    ASSERT_EQ(Alarms().RowRecord(0), weekly);
    Alarms().Acknowledge();
    SetClock(At(2024, 3, 11, 9, 1));
    AgreeOnce();
    m_main->OnAlarmTick();
    EXPECT_TRUE(weekly->m_bForwardPending);
    ASSERT_TRUE(WaitForAnswer(weekly));
    delivered = g_smtp->DeliveredMessages(before + 2);
    ASSERT_EQ(delivered.size(), before + 2);
    EXPECT_NE(delivered.back().find("11 March 2024 (All Day)"), std::string::npos) << delivered.back();
    EXPECT_EQ(m_boxes.Unscripted(), 0);
}

TEST_F(Forwarding, AnswersWithALowCodeOrNoRecordAreIgnored)
{
    SetClock(At(2024, 3, 4, 9, 30));
    CAlarmEvent* record = Forwarded(QStringLiteral("Dentist"), At(2024, 3, 4, 9));
    Open();
    record->m_bForwardPending = TRUE;
    const HWND main = m_main->Handle();
    // A code below 1000 is no answer: its parameter is not taken.
    BSTR kept = QStringToBstr(record->GetEventIdText());
    SendMessage(main, WM_FORWARD_TO_MOBILE_DONE, WPARAM(kept), 999);
    EXPECT_TRUE(record->m_bForwardPending);
    SysFreeString(kept);
    SendMessage(main, WM_FORWARD_TO_MOBILE_DONE, WPARAM(QStringToBstr(QStringLiteral("1-2-3-4"))), 1000);
    EXPECT_TRUE(record->m_bForwardPending) << "no record has that identifier";
    SendMessage(main, WM_FORWARD_TO_MOBILE_DONE, WPARAM(QStringToBstr(QStringLiteral("abc"))), 1000);
    EXPECT_TRUE(record->m_bForwardPending);
    SendMessage(main, WM_FORWARD_TO_MOBILE_DONE, WPARAM(QStringToBstr(record->GetEventIdText())), 1000);
    EXPECT_FALSE(record->m_bForwardPending);
}
} // namespace
