// The crash report dialog's OK against a real exim that asks for a login: the report goes
// through the chosen account's server to the maker, a refused send keeps the string error
// and offers saving, and Cancel or an unreadable crash file sends nothing.
#include "ExtrasTestSupport.h"

#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "shell/extras/CCrashDlg.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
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
[[maybe_unused]] const auto* const g_environment = testing::AddGlobalTestEnvironment(new SmtpServer);

QString MainValue(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

class CrashReportServers : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_smtp, nullptr);
        DialogTest::Prepare();
        DialogService::SetPresenter(&m_presenter);
        WriteRegString(u"szLanguagePath", QStringLiteral(CALVORO_ENGLISH_LAN), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"Maker_mail_address", QStringLiteral("maker@localhost"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"#Stat_LastStrOpError", QStringLiteral("copy cut"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        ExtrasTest::RemoveAccounts();
        // The first account has no login and is refused by the server; the second logs in.
        ExtrasTest::SaveAccount(0, QStringLiteral("nologin@localhost"), QStringLiteral("127.0.0.1"), g_smtp->Port(), false);
        ExtrasTest::SaveAccount(1, QStringLiteral("login@localhost"), QStringLiteral("127.0.0.1"), g_smtp->Port(), true);
        m_delivered = g_smtp->DeliveredMessages().size();
    }
    void TearDown() override
    {
        DialogService::SetPresenter(nullptr);
        ExtrasTest::RemoveAccounts();
    }

    // Runs the dialog on the crash file, chooses the address, types the comment and presses
    // the button.
    void Run(const QString& crashFile, const QString& address, const QString& comment, const char* button)
    {
        CCrashDlg dialog(crashFile);
        DialogTest::WhileModal([&] { return dialog.DoModal(); },
                               [&](QWidget*) {
                                   dialog.findChild<QComboBox*>(QStringLiteral("1217"))->setCurrentText(address);
                                   dialog.findChild<QPlainTextEdit*>(QStringLiteral("1508"))->setPlainText(comment);
                                   dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
                               });
    }

    ScriptedDialogPresenter m_presenter;
    size_t m_delivered = 0;
};

TEST_F(CrashReportServers, OkMailsTheReportAndClearsTheStringError)
{
    const QString crashFile = ExtrasTest::WriteCrashFile(QByteArray("Signal: SIGSEGV\r\nCall stack:\r\n  main\r\n\0\x07", 40));
    m_presenter.AnswerNextBox(IDOK);
    Run(crashFile, QStringLiteral("login@localhost"), QStringLiteral("c"), "1");
    const std::vector<std::string> messages = g_smtp->DeliveredMessages(m_delivered + 1);
    ASSERT_EQ(messages.size(), m_delivered + 1) << g_smtp->LogText();
    // The Maildir keeps the lines with LF ends.
    std::string mail = messages.back();
    std::erase(mail, '\r');
    EXPECT_NE(mail.find("To: maker@localhost"), std::string::npos) << mail;
    EXPECT_NE(mail.find("login@localhost"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Buffer Error: copy cut"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Signal: SIGSEGV"), std::string::npos) << mail;
    EXPECT_NE(mail.find("main\n\\x00\\x07"), std::string::npos) << mail;
    EXPECT_NE(mail.find("User comments:\nc\nFU\n"), std::string::npos) << mail;
    EXPECT_EQ(MainValue(u"#Stat_LastStrOpError"), QString());
    EXPECT_EQ(MainValue(u"Crash_email"), QStringLiteral("login@localhost"));
    EXPECT_FALSE(QFile::exists(crashFile));
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_TRUE(m_presenter.Shown().constFirst().contains(QStringLiteral("Thank you")));
}

TEST_F(CrashReportServers, RefusedSendKeepsTheStringErrorAndOffersSaving)
{
    const QString crashFile = ExtrasTest::WriteCrashFile("Signal: SIGBUS\r\n");
    m_presenter.AnswerNextBox(IDNO);
    Run(crashFile, QStringLiteral("nologin@localhost"), QString(), "1");
    EXPECT_EQ(g_smtp->DeliveredMessages(0, 0).size(), m_delivered);
    EXPECT_EQ(MainValue(u"#Stat_LastStrOpError"), QStringLiteral("copy cut"));
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    const QString box = m_presenter.Shown().constFirst();
    EXPECT_TRUE(box.contains(QStringLiteral("could not be sent"))) << box.toStdString();
    // The server's own reply is shown.
    EXPECT_TRUE(box.contains(QStringLiteral("5"))) << box.toStdString();
    EXPECT_FALSE(QFile::exists(crashFile));
}

TEST_F(CrashReportServers, CancelOrAnUnreadableFileSendsNothing)
{
    const QString crashFile = ExtrasTest::WriteCrashFile("Signal: SIGSEGV\r\n");
    Run(crashFile, QStringLiteral("login@localhost"), QStringLiteral("c"), "2");
    EXPECT_FALSE(QFile::exists(crashFile));
    // A crash "file" that is a folder cannot be read: OK closes without sending.
    QTemporaryDir folder;
    Run(folder.path(), QStringLiteral("login@localhost"), QStringLiteral("c"), "1");
    EXPECT_EQ(g_smtp->DeliveredMessages(0, 0).size(), m_delivered);
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    EXPECT_EQ(MainValue(u"#Stat_LastStrOpError"), QStringLiteral("copy cut"));
}
} // namespace
