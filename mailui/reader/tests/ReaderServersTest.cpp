// The reader over messages of a POP3 account served by dovecot, opened as the e-mail page
// opens it: deleting on the server with the copy in the trash folder, and deletes that
// cannot be done.
#include "foundation/html/CWebBrowser2.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/CPop3Connection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/MailFolders.h"
#include "mailui/reader/CEmailViewMessage.h"
#include "mailui/reader/ReaderOpeners.h"
#include "mailui/reader/tests/ReaderTestMessages.h"
#include "mailui/serverops/PageServerOperations.h"
#include "mailui/tests/EmailPageServers.h"
#include "mailui/tests/EmailPageFixture.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace {

// Milliseconds WithReader gives the reader to learn its attachments before the check is given up.
constexpr int kLoadMs = 30000;

// The settings serve twice: Mailbox stores them as account 0 for the reader, and the tests log in
// with them directly, so both sides work on the same mailbox. The port is asked from the running
// server, not fixed.
EmailAccountSettings Alice()
{
    EmailAccountSettings account;
    account.sEmail = QStringLiteral("alice@localhost");
    account.sShortName = QStringLiteral("ALICE");
    account.sPOP3server = QStringLiteral("localhost");
    account.iPort = EmailPageServers::Dovecot().Pop3Port();
    account.bUseSslForPop3 = POP3_SECURITY_NONE;
    account.sLogin = QStringLiteral("alice");
    account.POP3_passwd = QStringLiteral("pop-secret");
    return account;
}

// The server's messages by unique identifier, in server order.
std::vector<std::pair<std::string, std::string>> ServerMessages()
{
    std::vector<std::pair<std::string, std::string>> messages;
    // A session of its own shows what the server really holds, independent of the records kept in
    // memory.
    CPop3Connection connection(15000);
    EXPECT_TRUE(connection.ConnectAndLogin(Alice()));
    int count = 0, size = 0;
    EXPECT_TRUE(connection.Stat(&count, &size));
    EXPECT_TRUE(connection.ListUids());
    // POP3 numbers messages from 1, so message n ends up at index n - 1 of the result; with two
    // messages, n takes 1 and 2.
    for (int n = 1; n <= count; ++n) {
        std::string uid;
        CEmailRawMessage raw;
        connection.GetMessageUid(n, uid);
        EXPECT_TRUE(connection.Retrieve(n, raw));
        messages.emplace_back(uid, raw.GetText());
    }
    // This session deletes nothing, so it ends with FALSE where the deleting client of the second
    // test passes TRUE.
    connection.Disconnect(FALSE, FALSE);
    return messages;
}

// A fresh mailbox with the messages, listed with their bodies as a check lists them.
void Mailbox(const std::vector<std::string>& messages)
{
    // Accounts left in the first slots would be loaded too, and the Reload below expects exactly
    // one.
    for (int account = 0; account < 3; ++account)
        EmailAccountSettings().DeleteAccountSettings(account);
    ASSERT_TRUE(Alice().SaveAccountSettings(0));
    ASSERT_EQ(TheAccountList().Reload(), 1);
    // The tests compare the whole content of the trash, so copies from an earlier test must be
    // gone.
    QDir(GetMailFolderPath(QString::fromLatin1(kTrashFolder))).removeRecursively();
    EmailPageServers::Dovecot().ClearMailbox("alice");
    for (const std::string& message : messages)
        EmailPageServers::Dovecot().Deliver("alice", message);
    // Held until the list is complete, so nobody who takes the same lock sees it half filled.
    // ServerMessages does not take this lock and can be called under it.
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    auto& list = TheEmailData().lists[0];
    list.clear();
    CEmailHelperClient helper;
    // The records are built from what the server returns after delivery, in its order, so record 0
    // describes message 1 and the identifiers match.
    for (const auto& [uid, text] : ServerMessages()) {
        CEmailRawMessage raw;
        raw.SetText(text.c_str());
        MAILDETAILS record;
        FillMailDetails(raw, record, TRUE, TRUE, helper);
        // The unique identifier belongs to the server and is not part of the message text, so it
        // is set separately.
        record.sUid = QString::fromStdString(uid);
        record.nSize = int32_t(text.size());
        list.push_back(record);
    }
}

// Copies the identifiers under the lock, so the tests compare a snapshot without holding it.
std::vector<QString> ListedUids()
{
    std::vector<QString> uids;
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    for (const MAILDETAILS& record : TheEmailData().lists[0])
        uids.push_back(record.sUid);
    return uids;
}

// Each test fills the mailbox itself with Mailbox before it opens the reader; the fixture only
// prepares the live-update list and the scripted boxes.
class ReaderServers : public testing::Test {
protected:
    void SetUp() override
    {
        ReaderTestMessages::WriteLiveUpdateList();
        DialogService::SetPresenter(&m_boxes);
    }
    void TearDown() override
    {
        // The presenter is a member of the fixture and dies with it, so the service must drop its
        // pointer first.
        DialogService::SetPresenter(nullptr);
        // WithReader sets the clock; without this, later tests would run on the time it left.
        Clock::UseSystemTime();
    }

    // Opens the first listed message as the e-mail page does and runs check on the shown
    // reader once its preview is there; gives what the reader reported.
    ReaderOutcome WithReader(const std::function<void(CEmailViewMessage&)>& check)
    {
        ReaderOutcome outcome;
        // ReadServerMessage returns only when the reader closes, so the check runs from the second
        // callback while the reader is open, and outcome is filled after that.
        DialogTest::WhileModal([&] { outcome = ReadServerMessage(nullptr, 0, 0, 0); return 0; },
                               [&](QWidget* modal) {
                                   auto* reader = qobject_cast<CEmailViewMessage*>(modal);
                                   ASSERT_NE(reader, nullptr);
                                   ASSERT_TRUE(RunEventsUntil([&] { return reader->AttachmentsKnown(); }, kLoadMs));
                                   // Puts the check a second later than the load on the program's
                                   // clock.
                                   Clock::SetNow(Clock::NowMs() + 1000);
                                   check(*reader);
                                   // Closing the reader lets ReadServerMessage return its outcome.
                                   reader->reject();
                               });
        return outcome;
    }

    // Deletes through the reader's confirmation, keeping a copy or not.
    static void ConfirmDelete(CEmailViewMessage& reader, bool keepCopy)
    {
        // The click opens the confirmation, a second modal window above the reader, so it needs a
        // WhileModal of its own.
        DialogTest::WhileModal([&] { reader.Button(1141)->click(); return 0; },
                               [&](QWidget* box) {
                                   // Set explicitly, so the result does not depend on the state
                                   // the box opens with. Controls are found by their number as
                                   // object name; 1 is the value of IDOK.
                                   box->findChild<QCheckBox*>(QStringLiteral("1045"))->setChecked(keepCopy);
                                   box->findChild<QPushButton*>(QStringLiteral("1"))->click();
                               });
    }

    ScriptedDialogPresenter m_boxes;
};

TEST_F(ReaderServers, DeleteKeepsTheWholeMessageInTheTrashAndDropsOnlyItsRecord)
{
    // The first message is the one opened and deleted; the second shows that nothing else goes
    // with it.
    Mailbox({ReaderTestMessages::WithParts(), ReaderTestMessages::Plain("Stays", "I stay on the server.")});
    const auto before = ServerMessages();
    ASSERT_EQ(before.size(), 2u);
    const ReaderOutcome outcome = WithReader([&](CEmailViewMessage& reader) {
        EXPECT_EQ(reader.m_details.sSubject, QStringLiteral("Pictures"));
        // Of the three parts beside the HTML, logo.png is shown inside the page and not counted;
        // notes.txt is inline but never referred to, so it counts with report.pdf, which makes 2.
        EXPECT_EQ(reader.Button(1287)->text(), QStringLiteral("Attachments: 2"));
        ASSERT_TRUE(reader.Button(1141)->isEnabled());
        ConfirmDelete(reader, true);
        EXPECT_TRUE(reader.m_bDeleted);
        EXPECT_FALSE(reader.Button(1141)->isEnabled());
        EXPECT_TRUE(reader.isEnabled());
    });
    EXPECT_TRUE(outcome.deleted);
    const auto after = ServerMessages();
    ASSERT_EQ(after.size(), 1u);
    // Compares identifier and text together, so the remaining message is the same one, unchanged.
    EXPECT_EQ(after[0], before[1]);
    // The copy must equal the full text retrieved before the delete, attachments included.
    EXPECT_EQ(EmailPageFixture::TrashTexts(), std::vector<std::string>{before[0].second});
    EXPECT_EQ(ListedUids(), std::vector<QString>{QString::fromStdString(before[1].first)});
    EXPECT_FALSE(TheAccountList().Copy()[0].bBusy);
    EXPECT_EQ(m_boxes.Unscripted(), 0) << m_boxes.Shown().join('\n').toStdString();
}

TEST_F(ReaderServers, ADeleteThatCannotBeDoneLosesNothing)
{
    Mailbox({ReaderTestMessages::Plain("Gone", "Deleted by another client."),
             ReaderTestMessages::Plain("Other", "Another message.")});
    const auto before = ServerMessages();
    {
        // Another client deletes the shown message meanwhile.
        CPop3Connection other(15000);
        ASSERT_TRUE(other.ConnectAndLogin(Alice()));
        ASSERT_TRUE(other.Delete(1));
        // In POP3 a delete only marks the message and the removal comes with the orderly end of
        // the session, so this client must finish before the reader tries.
        ASSERT_TRUE(other.Disconnect(TRUE, FALSE));
    }
    // Queued before the reader opens, because the error box appears while ConfirmDelete is still
    // running.
    m_boxes.AnswerNextBox(IDOK);
    const ReaderOutcome outcome = WithReader([&](CEmailViewMessage& reader) {
        ConfirmDelete(reader, true);
        EXPECT_FALSE(reader.m_bDeleted);
        EXPECT_TRUE(reader.Button(1141)->isEnabled());
    });
    EXPECT_FALSE(outcome.deleted);
    ASSERT_FALSE(m_boxes.Shown().isEmpty());
    EXPECT_TRUE(m_boxes.Shown().join('\n').contains(QStringLiteral("There was no such e-mail on server!")))
        << m_boxes.Shown().join('\n').toStdString();
    const auto after = ServerMessages();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0], before[1]);
    // The server now holds one message but the list still has two records: a failed delete does
    // not drop the record.
    EXPECT_EQ(ListedUids().size(), 2u);
    // No copy may stay behind although keeping one was ticked.
    EXPECT_TRUE(EmailPageFixture::TrashTexts().empty());
    EXPECT_FALSE(TheAccountList().Copy()[0].bBusy);

    // The list changed under the reader: another message at its index is never deleted.
    const std::vector<QString> uids = ListedUids();
    // Index 1 holds uids[1] but the call names uids[0], so it must refuse. The message at index 1
    // is still on the server, and a delete by index alone would remove it.
    EXPECT_FALSE(DeleteListedMessageOnServer(nullptr, TheEmailData(), 0, 1, uids[0], TRUE));
    EXPECT_EQ(ServerMessages().size(), 1u);
    EXPECT_EQ(ListedUids(), uids);
}

} // namespace
