/*
 * Runs the e-mail page and its check worker against live Dovecot and SMTP servers. Mail is sent by
 * SMTP, moved into the Dovecot mailboxes, then fetched by clicking the page's own button. The
 * worker reports through TheEmailData, which the test polls while it keeps the event loop running.
 * The same button first starts a full check and later cancels a long one.
 */
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CResizableSheetNonModal.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/tests/StoreTestInstall.h"
#include "mail/worker/CMailCheckWorker.h"
#include "mailui/CEmailPP.h"
#include "mailui/tests/EmailPageFixture.h"
#include "mailui/tests/EmailPageServers.h"
#include "platform/DialogService.h"
#include "platform/WindowHandle.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Points an account at the local servers: login "alice" gives alice@localhost. The ports are read
// from the running servers, and the login must be one of the users created there with this
// password.
void SaveAccount(int number, const QString& shortName, const char* login)
{
    EmailAccountSettings account;
    account.sEmail = QStringLiteral("%1@localhost").arg(QString::fromLatin1(login));
    account.sShortName = shortName;
    account.sPOP3server = QStringLiteral("localhost");
    account.iPort = EmailPageServers::Dovecot().Pop3Port();
    account.sLogin = QString::fromLatin1(login);
    account.POP3_passwd = QStringLiteral("pop-secret");
    account.sSMTPserver = QStringLiteral("localhost");
    account.iSMTPPort = EmailPageServers::Smtp().Port();
    account.iCoIleSekund = 3600;
    account.sTypeOfCustomSoundNotification = 1; // no sound in the test
    ASSERT_TRUE(account.SaveAccountSettings(number));
}

// Sends through exim and hands what exim delivered to the recipient's dovecot mailbox.
void SendThroughExim(const char* user, const QString& subject)
{
    SmtpSession session;
    // Counting first tells the new message from earlier ones: with 2 already delivered, the wait
    // below is for 3, and the last one is taken. This holds as long as one message is sent at a
    // time.
    const size_t before = EmailPageServers::Smtp().DeliveredMessages().size();
    ASSERT_EQ(session.SendMail(nullptr, nullptr, EmailAddressPair("sender@localhost", "Sender"),
                               QStringLiteral("%1@localhost").arg(QString::fromLatin1(user)), "", "", subject,
                               QStringLiteral("Hello\r\n"), "localhost", 0, FALSE, "", "", {}, {}, FALSE, FALSE,
                               "iso-8859-1", EmailPageServers::Smtp().Port(), 0, TRUE, TRUE, QString()),
              1)
        << session.GetErrorText().toStdString() << EmailPageServers::Smtp().LogText();
    const std::vector<std::string> delivered = EmailPageServers::Smtp().DeliveredMessages(before + 1, 30000);
    ASSERT_EQ(delivered.size(), before + 1);
    EmailPageServers::Dovecot().Deliver(user, delivered.back());
}

// Builds a complete message with a body of 20000 characters. The number goes into Subject and
// Message-ID, so no two fillers are alike.
std::string Filler(int n)
{
    std::ostringstream text;
    text << "From: Bulk <bulk@example.org>\r\nTo: alice@localhost\r\nSubject: bulk " << n << "\r\nMessage-ID: <bulk" << n
         << "@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n"
         << std::string(20000, 'x') << "\r\n";
    return text.str();
}

} // namespace

// First checks two accounts holding three messages in all, then starts a much longer check and
// cancels it through the same button.
TEST(EmailPageServers, CheckAllFillsBothListsAndCancelStopsACheck)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
    SaveAccount(0, QStringLiteral("Alice"), "alice");
    SaveAccount(1, QStringLiteral("Bob"), "bob");
    ASSERT_EQ(TheAccountList().Reload(), 2);
    SendThroughExim("alice", QStringLiteral("for alice one"));
    SendThroughExim("alice", QStringLiteral("for alice two"));
    SendThroughExim("bob", QStringLiteral("for bob"));

    WindowHandle mainWindow{[](UINT, WPARAM, LPARAM) { return LRESULT(0); }};
    CEmailPP page(TheEmailData());
    page.resize(900, 500);
    page.show();
    page.OnSetActive();
    // The list is dereferenced from here on, so the test waits until the page has one.
    RunEventsUntil([&] { return page.CurrentList() != nullptr; }, 2000);
    CMailCheckWorker worker;
    page.SetMailCheckWorker(&worker);
    worker.Start(mainWindow.Handle());
    page.Button(1050)->click();
    // Two messages for Alice and one for Bob make 3. Waiting for bCheckRunning to drop as well
    // ensures that the check has ended before the counts are compared.
    ASSERT_TRUE(RunEventsUntil([&] { return page.CurrentList()->GetItemCount() == 3 && !TheEmailData().bCheckRunning; },
                               60000))
        << page.CurrentList()->GetItemCount();
    // Both accounts' lists are filled, and their tabs say so.
    page.Sheet()->SetActivePage(2);
    RunEventsUntil([&] { return page.SelectedAccount() == 1; }, 2000);
    EXPECT_EQ(page.CurrentList()->GetItemCount(), 1);
    EXPECT_EQ(page.Sheet()->GetTabControl()->tabText(1), QStringLiteral("Alice  2/2"));
    EXPECT_EQ(page.Sheet()->GetTabControl()->tabText(2), QStringLiteral("Bob  1/1"));
    page.Sheet()->SetActivePage(0);
    RunEventsUntil([&] { return page.SelectedAccount() == -1; }, 2000);
    DialogTest::SaveScreenshot(&page, QStringLiteral("email_page_checked"));

    // A long check: the button turns into Cancel, and Cancel stops the check long before
    // it has fetched the whole mailbox (no wall-clock bound: a loaded machine is slow).
    constexpr int kLongCheck = 1500;
    for (int n = 0; n < kLongCheck; ++n)
        EmailPageServers::Dovecot().Deliver("alice", Filler(n));
    page.Button(1050)->click();
    // Both waits are needed before the second click: the check must be running and the button must
    // already read Cancel, or the click would not test cancelling.
    ASSERT_TRUE(RunEventsUntil([&] { return TheEmailData().bCheckRunning.load() != 0; }, 20000));
    ASSERT_TRUE(RunEventsUntil([&] { return page.Button(1050)->text() == QStringLiteral("&Cancel"); }, 20000));
    page.Button(1050)->click();
    ASSERT_TRUE(RunEventsUntil([&] { return TheEmailData().bCheckRunning.load() == 0; }, 60000));
    {
        // A complete check would leave 1500 fillers plus the 2 earlier messages, 1502 in all, in
        // Alice's list; anything less shows that it was cut short.
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        EXPECT_LT(TheEmailData().lists[0].size(), size_t(kLongCheck + 2));
    }
    // The worker is stopped and waited for before the page lets go of it. It is declared after the
    // page and so destroyed first, which is why the page must not keep its pointer.
    worker.Stop();
    worker.WaitForEnd(5000);
    page.SetMailCheckWorker(nullptr);
    DialogService::SetPresenter(nullptr);
}
