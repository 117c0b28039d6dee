// Reply and Forward on the e-mail page for a message fetched from dovecot started by this
// program: the composer opens on the quoted message in the real editor.
#include "ComposerTestSupport.h"
#include "SendingServers.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/CPop3Connection.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/accounts/EmailAccountSettings.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/CEmailPP.h"
#include "mailui/CListCtrlViewRich.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ReplyComposer.h"
#include "platform/WideText.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Time allowed for the editor to become ready, three times what a new window gets, so a slow
// editor start is not taken for a failure.
constexpr int kLoadMs = 30000;
// Each part serves a check below: the subject's & and angle brackets must survive as text, the
// script must not reach the editor, and the second part must become an attachment of a forward.
// The line ends are written out as CRLF, as mail requires.
const std::string kMessage =
    "From: Ann Smith <ann@example.org>\r\nTo: alice@localhost\r\nSubject: Plans & <dates>\r\n"
    "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nMessage-ID: <plans@example.org>\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
    "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
    "<html><body><p>Let us meet on <b>Friday</b> at noon.</p><script>alert(1)</script></body></html>\r\n"
    "--b1\r\nContent-Type: text/plain; name=\"agenda.txt\"\r\nContent-Disposition: attachment; filename=\"agenda.txt\"\r\n\r\n"
    "1. plans\r\n--b1--\r\n";

// Gives nullptr until a visible composer exists that is not in the snapshot, so it can be polled;
// a composer left from an earlier pass is skipped.
QWidget* NewComposer(const QWidgetList& before)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<CSendEmailDlg*>(window) && !before.contains(window) && window->isVisible())
            return window;
    return nullptr;
}
} // namespace

TEST(EmailPageReply, ReplyAndForwardOpenAComposerOnTheFetchedMessage)
{
    ComposerTest::Prepare();
    // The installation's live-update list names the online server, whose tracking pictures
    // the blocking of the quoted page keeps; without it the list would be fetched first.
    QFile list(QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2"));
    // A list already on disk is kept as it is; the file is opened and written just when it is
    // missing.
    ASSERT_TRUE(list.exists() || (list.open(QIODevice::WriteOnly) && list.write("[COMMON]\r\nCVO_SERVER=tracker.test\r\n") > 0));
    list.close();
    // The quoted page opens in the HTML editor, whatever mode earlier composers chose.
    WriteRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ComposerTest::SetAccounts(1);
    EmailAccountSettings account;
    // Account 0 is read first, so the settings not assigned below keep the values it already had.
    ASSERT_TRUE(TheAccountList().GetAccount(0, account));
    account.sEmail = QStringLiteral("alice@localhost");
    account.sPOP3server = QStringLiteral("localhost");
    account.iPort = SendingDovecot().Pop3Port();
    account.sLogin = QStringLiteral("alice");
    account.POP3_passwd = QStringLiteral("pop-secret");
    ASSERT_TRUE(account.SaveAccountSettings(0));
    // The shared list is loaded again after the save, and must still hold exactly one account.
    ASSERT_EQ(TheAccountList().Reload(), 1);

    // Delivery has to precede the login, because a POP3 session works on the mail present when it
    // starts. Message numbers count from 1, so Retrieve(1) asks for the first message.
    SendingDovecot().Deliver("alice", kMessage);
    CPop3Connection pop3;
    ASSERT_TRUE(pop3.ConnectAndLogin(account));
    CEmailRawMessage raw;
    ASSERT_TRUE(pop3.Retrieve(1, raw));
    MAILDETAILS record;
    {
        CEmailHelperClient helper;
        FillMailDetails(raw, record, TRUE, TRUE, helper);
    }
    {
        // The lock covers just the change and is released before the page is built on the same
        // data. assign replaces whatever the list held, so there is one row, the count waited for
        // below.
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        TheEmailData().lists[0].assign(1, record);
    }

    CEmailPP page(TheEmailData());
    EmailPageCommands commands;
    // The page is captured by reference and also acts as parent; it is a local of the test, so it
    // outlives the clicks that run these commands. The account parameter is an index and hides the
    // settings object of the same name.
    commands.reply = [&page](int account, int index, bool replyAll) {
        OpenReplyComposer(&page, TheEmailData(), account, index, CSendEmailDlg::REPLY, replyAll);
    };
    commands.forward = [&page](int account, int index) {
        OpenReplyComposer(&page, TheEmailData(), account, index, CSendEmailDlg::FORWARD, false);
    };
    page.SetCommands(commands);
    page.resize(900, 500);
    page.show();
    // The page stands alone here, with no sheet around it to activate it, so the test makes that
    // call itself.
    page.OnSetActive();
    ASSERT_TRUE(RunEventsUntil([&] { return page.CurrentList() && page.CurrentList()->GetItemCount() == 1; }, 10000));

    // 1056 is the Reply button and 1058 the Forward button; the branch at the end of the pass
    // checks what differs between them.
    for (const int id : {1056, 1058}) {
        // Taken before the click, so the composer this pass opens is the one found.
        const QWidgetList before = QApplication::topLevelWidgets();
        auto* button = page.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr);
        // The row is clicked as a user picks it; a refresh that rebuilds the list (a late
        // one of the page's start) drops the selection, so it is clicked again until the
        // buttons follow it.
        ASSERT_TRUE(RunEventsUntil([&] {
            CListCtrlViewRich* list = page.CurrentList();
            if (list->GetSelectedCount() != 1)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualRect(list->model()->index(0, 0)).center());
            return button->isEnabled();
        }, 5000));
        button->click();
        // Turns null by itself when the dialog is destroyed, which the wait at the end of the pass
        // relies on.
        QPointer<CSendEmailDlg> composer;
        // The predicate assigns and tests at once: it stores the result of the search and ends the
        // wait as soon as that is not null.
        ASSERT_TRUE(RunEventsUntil([&] { return (composer = qobject_cast<CSendEmailDlg*>(NewComposer(before))); }, 10000));
        ASSERT_TRUE(RunEventsUntil([&] { return composer->IsEditorReady(); }, kLoadMs));
        QVariant text;
        // innerText gives the text without its tags, so the sentence can be matched in one piece
        // although Friday is bold in the message.
        ASSERT_EQ(composer->Editor()->RunScript(QStringLiteral("document.body.innerText"), &text), S_OK);
        QVariant scripts;
        composer->Editor()->RunScript(QStringLiteral("document.getElementsByTagName('script').length"), &scripts);
        EXPECT_TRUE(text.toString().contains(QStringLiteral("Let us meet on Friday at noon."))) << text.toString().toStdString();
        EXPECT_TRUE(text.toString().contains(QStringLiteral("----- Original Message -----")));
        // Put into the quote unescaped, <dates> would be parsed as a tag and be missing from the
        // text.
        EXPECT_TRUE(text.toString().contains(QStringLiteral("Plans & <dates>"))) << text.toString().toStdString();
        EXPECT_EQ(scripts.toInt(), 0);
        if (id == 1056) {
            // The row shows the sender as the address book names a resolved address.
            EXPECT_TRUE(composer->RecipientRow(CSendEmailDlg::TO_ROW)->currentText().contains(QStringLiteral("Ann Smith")))
                << composer->RecipientRow(CSendEmailDlg::TO_ROW)->currentText().toStdString();
            EXPECT_TRUE(composer->m_arrAttachments.isEmpty());
            ComposerTest::Screenshot(composer, QStringLiteral("reply_composer"));
        } else {
            // Must stop the test on failure, since the next line reads element 0. The leading
            // slash in that check demands the exact file name at the end of a path.
            ASSERT_EQ(composer->m_arrAttachments.size(), 1);
            EXPECT_TRUE(composer->m_arrAttachments[0].endsWith(QStringLiteral("/agenda.txt")));
        }
        // Makes the original and the current body equal before the window closes, so the quoted
        // text does not count as an edit.
        composer->m_strOriginalBody = composer->CurrentBody();
        composer->close();
        // Keeps events running for up to five seconds so that the closed composer can be destroyed
        // before the next pass.
        RunEventsUntil([&] { return composer.isNull(); }, 5000);
    }
    EXPECT_EQ(ComposerTest::Presenter().Unscripted(), 0);
}
