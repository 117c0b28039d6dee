// The composer window in plain-text mode, used as a person does: rows, attachments, the Bcc
// row, the crash backup, signatures and closing.
#include "ComposerTestSupport.h"

#include "foundation/RegistryAccess.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerAttachmentList.h"
#include "mailui/composer/ComposerCommands.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {
QString MainText(LPCWSTR name)
{
    return GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

void SetMain(LPCWSTR name, int value)
{
    WriteRegInt(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Ten signatures are one more than there are shortcuts. Signature n stands at index n - 1, with
// index 1 replaced by an HTML one and index 2 by an RTF one.
std::vector<std::pair<QString, QString>> TenSignatures()
{
    std::vector<std::pair<QString, QString>> signatures;
    for (int i = 1; i <= 10; ++i)
        signatures.push_back({QStringLiteral("Sig %1").arg(i), QStringLiteral("-- \r\nSignature %1").arg(i)});
    // The @HTML: prefix marks stored HTML. The title is there to show that it does not end up in a
    // plain body.
    signatures[1] = {u"Html"_qs, u"@HTML:<html><head><title>Title</title></head><BODY><b>Bold</b> sign</BODY></html>"_qs};
    // The leading blanks check that RTF is recognised even when it does not start at the first
    // character.
    signatures[2] = {u"Rtf"_qs, u"  {\\rtf1 old}"_qs};
    return signatures;
}

// Opens composers in plain-text mode with two accounts and ten signatures. Open keeps the newest
// window in the member, so a test that opens several releases the earlier one itself where it
// needs to.
class ComposerWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ComposerTest::Prepare();
        ComposerTest::SetAccounts(2);
        SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", 1);
        SetMain(u"Email_show_BCC", 0);
        SetMain(u"_Setup_email_signatures_add_to_all_outgoing", 0);
        WriteRegString(u"EMAIL_BACKUP_CACHE", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        ComposerTest::SetSignatures(TenSignatures());
    }
    void TearDown() override
    {
        if (composer)
            composer->deleteLater();
        ASSERT_EQ(ComposerTest::Presenter().Unscripted(), 0);
    }

    // Sets the body before show, so it counts as the text the opener gave and not as a change made
    // by the user.
    CSendEmailDlg& Open(int mode = CSendEmailDlg::NEW_MESSAGE, const QString& body = QString())
    {
        composer = new CSendEmailDlg(mode, nullptr, FALSE);
        composer->m_strBody = body;
        composer->show();
        // Tests measure positions and heights right after this, which needs the window laid out
        // and on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(composer));
        return *composer;
    }

    QPointer<CSendEmailDlg> composer;
};
} // namespace

TEST_F(ComposerWindow, AttachmentListComesAndGoesAndKeepsEachFileOnce)
{
    CSendEmailDlg& window = Open();
    ComposerTest::Screenshot(&window, u"composer_plain"_qs);
    QWidget* body = window.BodyEdit();
    // Taken while no attachment is shown; the list must take its space from the body and give back
    // exactly this height.
    const int bodyHeight = body->height();
    ComposerAttachmentList* list = window.AttachmentList();
    EXPECT_FALSE(list->isVisible());

    const QString empty = ComposerTest::MakeFile(u"empty.txt"_qs, QByteArray());
    const QString large = ComposerTest::MakeFile(u"report.pdf"_qs, QByteArray(5000, 'x'));
    window.AddAttachment(empty);
    // The layout changes while events run, so visibility and height are waited for.
    ASSERT_TRUE(RunEventsUntil([&] { return list->isVisible(); }, 5000));
    ASSERT_TRUE(RunEventsUntil([&] { return body->height() <= bodyHeight - CSendEmailDlg::ATTACHMENT_SPACE; }, 5000))
        << body->height() << " was " << bodyHeight;
    // The same path again adds no row, and neither does the next path, which names a file that
    // does not exist.
    window.AddAttachment(empty);
    window.AddAttachment(ComposerTest::MakeFile(u"gone.txt"_qs, "x") + u".missing"_qs);
    // A drop as a file manager makes it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(large)});
    // A drop is preceded by an enter event that the window has to accept, so both are sent in that
    // order.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // Four attempts, counting the drop, leave two rows: the empty file once and the dropped
    // report.
    ASSERT_EQ(list->count(), 2);
    // A file of 0 bytes is shown as 1 KB, and 5000 bytes as 5 KB.
    EXPECT_EQ(list->item(0)->text(), u"empty.txt (1 KB)"_qs);
    EXPECT_EQ(list->item(1)->text(), u"report.pdf (5 KB)"_qs);
    // The paths are kept in the order of the rows, so a row's index also finds its file.
    EXPECT_EQ(window.m_arrAttachments, (QStringList{empty, large}));
    EXPECT_EQ(list->currentRow(), 1);
    ComposerTest::Screenshot(&window, u"composer_attachments"_qs);

    // Del removes the selection; the last one gone, the body has its space again.
    list->setFocus();
    // The file added last is the current row, so the first Del removes report.pdf and leaves
    // empty.txt.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(window.m_arrAttachments.isEmpty());
    ASSERT_TRUE(RunEventsUntil([&] { return !list->isVisible() && body->height() == bodyHeight; }, 5000))
        << body->height() << " was " << bodyHeight;
}

TEST_F(ComposerWindow, BccRowMovesTheControlsBelowAndHidingEmptiesIt)
{
    CSendEmailDlg& window = Open();
    QWidget* subject = window.SubjectEdit();
    QWidget* body = window.BodyEdit();
    const int subjectTop = subject->y();
    const int bodyBottom = body->geometry().bottom();
    // The distance from To to Cc is the height of one row, which is how far the controls below
    // must move.
    const int rowHeight = window.RecipientRow(CSendEmailDlg::CC_ROW)->y() - window.RecipientRow(CSendEmailDlg::TO_ROW)->y();
    EXPECT_FALSE(window.IsBccRowShown());

    window.MenuAction(ComposerCommand::ShowBcc)->trigger();
    ASSERT_TRUE(RunEventsUntil([&] { return subject->y() > subjectTop; }, 5000));
    // Allows 4 pixels, as layout rounding may differ from the measured distance.
    EXPECT_NEAR(subject->y() - subjectTop, rowHeight, 4);
    // The lower edge stays, so the body gives up the height of the new row and the window does not
    // grow.
    EXPECT_EQ(body->geometry().bottom(), bodyBottom);
    EXPECT_TRUE(window.MenuAction(ComposerCommand::ShowBcc)->isChecked());
    EXPECT_EQ(MainText(u"Email_show_BCC"), u"1"_qs);
    window.RecipientRow(CSendEmailDlg::BCC_ROW)->setEditText(u"hidden@example.org"_qs);
    ComposerTest::Screenshot(&window, u"composer_bcc"_qs);

    // The same command hides the row again. Its address is dropped with it, so no hidden recipient
    // stays in the message.
    window.OnCommand(ComposerCommand::ShowBcc);
    ASSERT_TRUE(RunEventsUntil([&] { return subject->y() == subjectTop; }, 5000));
    EXPECT_EQ(window.RecipientRow(CSendEmailDlg::BCC_ROW)->currentText(), QString());
    EXPECT_EQ(MainText(u"Email_show_BCC"), u"0"_qs);
}

TEST_F(ComposerWindow, OpensWithTheBccRowWhenStoredOrGiven)
{
    SetMain(u"Email_show_BCC", 1);
    EXPECT_TRUE(Open().IsBccRowShown());
    // The member is about to be reused, and TearDown releases just the window it holds then.
    composer->deleteLater();
    SetMain(u"Email_show_BCC", 0);
    // Not opened through Open, because the Bcc address has to be set before show. With the setting
    // off, the address alone must bring up the row.
    composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
    composer->m_strBcc = u"boss@example.org"_qs;
    composer->show();
    EXPECT_TRUE(composer->IsBccRowShown());
}

TEST_F(ComposerWindow, CrashBackupRestoresOnlyALongTextWhenTheOpenerGaveNoBody)
{
    struct Case {
        QString backup;
        QString given;
        QString body;
    };
    // The 16 characters of the first text are restored and the 10 of the second are too few. In
    // the third case the opener's body wins over the backup.
    const Case cases[] = {
        {u"Lost letter text"_qs, QString(), u"Lost letter text"_qs},
        {u"0123456789"_qs, QString(), QString()},
        {u"Lost letter text"_qs, u"Given"_qs, u"Given"_qs},
    };
    for (const Case& c : cases) {
        WriteRegString(u"EMAIL_BACKUP_CACHE", c.backup, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        CSendEmailDlg& window = Open(CSendEmailDlg::NEW_MESSAGE, c.given);
        EXPECT_EQ(window.BodyEdit()->toPlainText(), c.body) << c.backup.toStdString();
        composer->deleteLater();
        // Cleared so that the next round and TearDown do not touch a window already on its way
        // out.
        composer = nullptr;
    }
}

TEST_F(ComposerWindow, CrashBackupFollowsTheBodyAndClosingClearsIt)
{
    CSendEmailDlg& window = Open();
    window.BodyEdit()->setPlainText(u"Dear friend, the backup keeps this."_qs);
    ASSERT_TRUE(RunEventsUntil([] { return MainText(u"EMAIL_BACKUP_CACHE") == u"Dear friend, the backup keeps this."_qs; },
                               CSendEmailDlg::BACKUP_INTERVAL_MS * 3));
    // The typed text makes closing ask; with No the message is dropped and its backup emptied.
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    window.OnCommand(ComposerCommand::Close);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(MainText(u"EMAIL_BACKUP_CACHE"), QString());
}

TEST_F(ComposerWindow, ClosingAsksOnlyAboutAChangedBody)
{
    CSendEmailDlg& window = Open(CSendEmailDlg::NEW_MESSAGE, u"Unchanged"_qs);
    const int shownBefore = ComposerTest::Presenter().Shown().size();
    window.OnCommand(ComposerCommand::Close);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ComposerTest::Presenter().Shown().size(), shownBefore);

    CSendEmailDlg& edited = Open(CSendEmailDlg::NEW_MESSAGE, u"Unchanged"_qs);
    edited.BodyEdit()->appendPlainText(u"more"_qs);
    // Cancel must leave the window open. Escape takes the same way out as closing, so it asks too.
    ComposerTest::Presenter().AnswerNextBox(IDCANCEL);
    QTest::keyClick(edited.BodyEdit(), Qt::Key_Escape);
    EXPECT_TRUE(edited.isVisible());
    EXPECT_TRUE(ComposerTest::Presenter().Shown().last().contains(u"Do you want to save changes to this message?"_qs));
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    edited.close();
    EXPECT_FALSE(edited.isVisible());
}

TEST_F(ComposerWindow, SignatureMenuGivesShortcutsToTheFirstNineOnly)
{
    CSendEmailDlg& window = Open();
    const QList<QAction*> items = window.SignaturePopup()->actions();
    ASSERT_EQ(items.size(), 12); // ten, a separator and the configuration
    EXPECT_EQ(items[0]->text(), u"Sig 1  \tCtrl+F1"_qs);
    EXPECT_EQ(items[8]->text(), u"Sig 9  \tCtrl+F9"_qs);
    EXPECT_EQ(items[9]->text(), u"Sig 10"_qs);
    EXPECT_TRUE(items[9]->shortcut().isEmpty());
    // Index 10 is the separator, which makes the configuration entry number 11.
    EXPECT_EQ(items[11]->data().toInt(), ComposerCommand::SignatureSetup);

    // Ctrl+F1 inserts the first at the caret, and the caret stays where it was.
    window.BodyEdit()->setPlainText(u"Hello"_qs);
    window.BodyEdit()->moveCursor(QTextCursor::End);
    window.BodyEdit()->setFocus();
    // The text goes in behind the caret: position 5, the end of Hello, stays valid and the
    // signature starts on a new line.
    QTest::keyClick(window.BodyEdit(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(window.BodyEdit()->toPlainText(), u"Hello\n-- \nSignature 1"_qs);
    EXPECT_EQ(window.BodyEdit()->textCursor().position(), 5);

    // An HTML signature loses its title and tags in plain text.
    window.BodyEdit()->setPlainText(QString());
    // Signature commands count from SignatureFirst, so + 1 is the HTML signature of TenSignatures
    // and + 2 below the RTF one.
    window.OnCommand(ComposerCommand::SignatureFirst + 1);
    EXPECT_EQ(window.BodyEdit()->toPlainText(), u"\nBold sign"_qs);

    // An RTF one is refused with the offer to configure signatures.
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    window.OnCommand(ComposerCommand::SignatureFirst + 2);
    EXPECT_EQ(window.BodyEdit()->toPlainText(), u"\nBold sign"_qs);
    EXPECT_TRUE(ComposerTest::Presenter().Shown().last().contains(u"RTF signature"_qs));
}

TEST_F(ComposerWindow, AutomaticSignatureInPlainModeFollowsTheSwitches)
{
    // The account names its signature, and Sig 4 is one of the ordinary text entries in
    // TenSignatures.
    ComposerTest::SetAccounts(1, u"Sig 4"_qs);
    SetMain(u"_Setup_email_signatures_add_to_all_outgoing", 1);
    SetMain(u"_Setup_email_signatures_skip_repiles", 1);
    struct Case {
        int mode;
        int skipReplies;
        QString body;
    };
    // The skip setting concerns replies: a new message is signed although it is on, and a reply is
    // signed once it is off.
    const Case cases[] = {
        {CSendEmailDlg::NEW_MESSAGE, 1, u"Text\n-- \nSignature 4"_qs},
        {CSendEmailDlg::REPLY, 1, u"Text"_qs},
        {CSendEmailDlg::REPLY, 0, u"Text\n-- \nSignature 4"_qs},
    };
    for (const Case& c : cases) {
        SetMain(u"_Setup_email_signatures_skip_repiles", c.skipReplies);
        CSendEmailDlg& window = Open(c.mode, u"Text"_qs);
        EXPECT_EQ(window.BodyEdit()->toPlainText(), c.body) << c.mode;
        // The signature is appended without moving the caret, so typing starts above it.
        EXPECT_EQ(window.BodyEdit()->textCursor().position(), 0);
        composer->deleteLater();
        composer = nullptr;
    }
}

TEST_F(ComposerWindow, MenusShowTheWindowsSettingsAndWriteThem)
{
    CSendEmailDlg& window = Open();
    ComposerTest::Screenshot(window.MenuBar()->actions().last()->menu(), u"composer_menu_configuration"_qs);
    window.OnCommand(ComposerCommand::PriorityHigh);
    EXPECT_EQ(window.m_nPriority, 1);
    EXPECT_TRUE(window.MenuAction(ComposerCommand::PriorityHigh)->isChecked());
    window.OnCommand(ComposerCommand::AfterSendNothing);
    EXPECT_EQ(ReadRegDword(u"AFTER_SEND_AB", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 2u);
    EXPECT_TRUE(window.MenuAction(ComposerCommand::AfterSendNothing)->isChecked());
    // The starting value comes from the stored settings, so the test checks that it flips and not
    // what it was.
    const bool keep = window.m_bKeepCopy;
    window.OnCommand(ComposerCommand::KeepCopy);
    // BOOL is an integer type, so it is reduced to true or false before the comparison.
    EXPECT_EQ(window.m_bKeepCopy != FALSE, !keep);
    EXPECT_EQ(MainText(u"_Email_SEND_keep_cop"), keep ? u"0"_qs : u"1"_qs);
    // Plain text keeps its charset row.
    window.OnCommand(ComposerCommand::EncodingFirst + 18);
    EXPECT_EQ(window.m_nPlainCharset, 18);
    EXPECT_EQ(MainText(u"_Email_encoding"), u"18"_qs);
    EXPECT_TRUE(window.MenuAction(ComposerCommand::EncodingFirst + 18)->isChecked());
    // Turning the address book off empties the rows and the buttons follow.
    window.RecipientRow(CSendEmailDlg::TO_ROW)->setEditText(u"a@example.org"_qs);
    window.OnCommand(ComposerCommand::UseAddressBook);
    EXPECT_EQ(window.RecipientRow(CSendEmailDlg::TO_ROW)->currentText(), QString());
    EXPECT_FALSE(window.findChild<QWidget*>(u"1134"_qs)->isEnabled());
    // The command is a toggle: the first call turned the address book off, this one turns it on
    // again and enables the button.
    window.OnCommand(ComposerCommand::UseAddressBook);
    EXPECT_TRUE(window.findChild<QWidget*>(u"1134"_qs)->isEnabled());
    // The From list shows each account with its server.
    ASSERT_EQ(window.FromList()->count(), 2);
    EXPECT_EQ(window.FromList()->itemText(1), u"user2@example.org  (smtp.example.org)"_qs);
}

TEST_F(ComposerWindow, StoredTrackingModeOutOfRangeCountsAsNoTracking)
{
    // -2 and 1 are kept as stored, while 7 and -9 lie outside the range and both become -1.
    for (const auto& [stored, mode] : {std::pair{u"-2"_qs, -2}, std::pair{u"1"_qs, 1}, std::pair{u"7"_qs, -1},
                                       std::pair{u"-9"_qs, -1}}) {
        WriteRegString(u"Track_mail_sel", stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // The mode is read in the constructor, so a temporary composer that is not shown is
        // enough.
        EXPECT_EQ(CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE).m_nTrackMode, mode) << stored.toStdString();
    }
}

TEST_F(ComposerWindow, OffersToBecomeTheDefaultSenderUntilTold)
{
    // Prepare stored 1 here to keep the question out of the other tests, so it has to be turned on
    // for this one.
    WriteRegString(u"_Setup_Email_dont_check_for_cv_def_sender", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    // Queued first, because the question comes up while the window opens.
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    Open();
    EXPECT_TRUE(ComposerTest::Presenter().Shown().last().contains(u"is not a default e-mail sender"_qs));
    // The box carries the name of the setting that silences it, which is the value written further
    // down.
    EXPECT_TRUE(ComposerTest::Presenter().Shown().last().contains(u"_Setup_Email_dont_check_for_cv_def_sender"_qs));
    composer->deleteLater();
    // Besides testing the silent case, this restores what Prepare stored, and later tests rely on
    // that.
    WriteRegString(u"_Setup_Email_dont_check_for_cv_def_sender", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const int shown = ComposerTest::Presenter().Shown().size();
    Open();
    EXPECT_EQ(ComposerTest::Presenter().Shown().size(), shown);
}
