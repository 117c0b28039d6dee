// The reader window clicked through offscreen with the built mail modules: the openers,
// the command guard, the attachment count, answering marks, the adjacent messages, the
// message file, printing, the view types and closing readers while a long message is still
// being taken apart. Screenshots go to screenshots/ of this build folder.
#include "foundation/BCMenu.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CTrackLookButton.h"
#include "foundation/html/CWebBrowser2.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mail/store/MessageLog.h"
#include "mail/tests/StoreTestInstall.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/reader/CEmailViewMessage.h"
#include "mailui/reader/RawMessageFile.h"
#include "mailui/reader/ReaderOpeners.h"
#include "mailui/reader/ServerMessageMarks.h"
#include "mailui/reader/preview/ReaderPreview.h"
#include "mailui/reader/tests/ReaderTestMessages.h"
#include "mailui/tests/EmailPageFixture.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/WindowHandle.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

// Limit in milliseconds for the waits on a page load or a finished extraction; these waits are
// checked, so running out of time fails the test.
constexpr int kLoadMs = 30000;

// A file that cannot be opened gives an empty array, just as an empty file does, so a missing file
// surfaces as a failed comparison in the caller.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tests read the attachment button, the preview file and the page as soon as this turns true,
// so all three conditions have to hold together.
bool PreviewShown(const CEmailViewMessage& reader)
{
    return reader.AttachmentsKnown() && !reader.ShownPreviewPath().isEmpty() &&
           reader.Preview()->GetReadyState() == CWebBrowser2::Complete;
}

// ASSERT_TRUE leaves only this helper: a failed write is recorded as a fatal failure, but the
// calling test runs on.
void MainInt(LPCWSTR name, int value)
{
    ASSERT_TRUE(WriteRegInt(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

// The common ground of the window tests: scripted message boxes, one account named Home, the HTML
// view, the inline-attachment setting at 0 and the system clock. A test that needs something else
// changes it after SetUp and before it opens its reader.
class ReaderWindow : public testing::Test {
protected:
    // Runs once, before the first test of the fixture, so what is prepared here is shared by its
    // tests.
    static void SetUpTestSuite()
    {
        EmailPageFixture::Prepare();
        StoreTestInstall::Prepare();
        ReaderTestMessages::WriteLiveUpdateList();
    }
    void SetUp() override
    {
        DialogService::SetPresenter(&m_boxes);
        EmailPageFixture::SetAccounts({QStringLiteral("Home")});
        // Written again before each test, because some tests leave another view type or inline
        // setting behind and the next reader would start with it.
        MainInt(u"Email_reader_view_type", kViewHtml);
        MainInt(u"Tweak_ShowInlineAttachments", 0);
        Clock::UseSystemTime();
    }
    void TearDown() override
    {
        Clock::UseSystemTime();
        // Reply and forward leave composer windows open. They are gathered before any is deleted,
        // and as QPointers, so that a composer destroyed along with an earlier one reads as null
        // and is not deleted twice.
        std::vector<QPointer<QWidget>> composers;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<CSendEmailDlg*>(window))
                composers.emplace_back(window);
        for (const QPointer<QWidget>& composer : composers)
            delete composer.data();
        // Checked after the composers are gone, so that a box raised while they close counts too.
        // The failure text lists the boxes shown.
        EXPECT_EQ(m_boxes.Unscripted(), 0) << m_boxes.Shown().join(u'\n').toStdString();
        // The presenter is a member of this fixture and dies with it, so DialogService must let go
        // of its address first.
        DialogService::SetPresenter(nullptr);
    }

    // A reader over the message without any account context, shown and loaded, with the
    // command guard behind it.
    std::unique_ptr<CEmailViewMessage> OpenReader(const std::string& raw,
                                                  const std::function<void(CEmailViewMessage&)>& context = {})
    {
        auto reader = std::make_unique<CEmailViewMessage>();
        reader->m_details = ReaderTestMessages::Record(raw);
        reader->m_bNoAccountContext = TRUE;
        // Runs before show(), so a test can set the account, the opener or other fields that
        // opening reads, and can take back the no-account flag set just above.
        if (context)
            context(*reader);
        reader->show();
        EXPECT_TRUE(RunEventsUntil([&] { return PreviewShown(*reader); }, kLoadMs));
        // Moves the clock a second on, past the 300 ms after opening in which clicks are ignored,
        // so that the tests can click at once. TearDown returns to the system time.
        Clock::SetNow(Clock::NowMs() + 1000);
        return reader;
    }

    // A stored message file under the mail root's folder.
    QString StoreMessage(const std::string& raw, const QString& folder, const QString& name)
    {
        // The folder is created if it is missing, and mkpath also accepts one that exists. A
        // failed write fails the test, yet the path is still returned.
        const QString path = GetMailFolderPath(folder) + u'/' + name;
        QDir().mkpath(GetMailFolderPath(folder));
        CEmailFile file;
        file.m_sText = raw;
        EXPECT_TRUE(file.WriteFile(path));
        return path;
    }

    ScriptedDialogPresenter m_boxes;
};

// ReadStoredMessageFile blocks in a modal reader, so the checks run in the second callback of
// WhileModal, which ends the dialog with reject() to let the opener return.
TEST_F(ReaderWindow, AStoredFileOpensWithoutTheActionsThatNeedAnAccount)
{
    const std::string raw = ReaderTestMessages::Plain("Lunch", "See you at noon.");
    const QString path = StoreMessage(raw, QStringLiteral("USER_Kept"), QStringLiteral("lunch.cv_mail"));
    // Set at the end of the modal callback; without it, a reader that never came up would leave
    // all the checks inside unrun and unnoticed.
    bool checked = false;
    DialogTest::WhileModal(
        [&] { return ReadStoredMessageFile(nullptr, path, false) ? 1 : 0; },
        [&](QWidget* modal) {
            auto* reader = qobject_cast<CEmailViewMessage*>(modal);
            ASSERT_NE(reader, nullptr);
            ASSERT_TRUE(RunEventsUntil([&] { return PreviewShown(*reader); }, kLoadMs));
            // With no account behind the message, reply (1197), forward (1058) and the steps to
            // the adjacent messages (1512 and 1166) are among the buttons that must be disabled.
            for (int id : {1199, 1197, 1057, 1058, 1141, 1512, 1166})
                EXPECT_FALSE(reader->Button(id)->isEnabled()) << id;
            for (int id : {1198, 1200, IDOK})
                EXPECT_TRUE(reader->Button(id)->isEnabled()) << id;
            // With nothing attached the button still shows its count of 0, but it cannot be
            // clicked.
            EXPECT_EQ(reader->Button(1287)->text(), QStringLiteral("Attachments: 0"));
            EXPECT_FALSE(reader->Button(1287)->isEnabled());
            EXPECT_EQ(reader->windowTitle(), reader->m_details.sFrom + QStringLiteral(" ,\"Lunch\""));
            EXPECT_TRUE(FileBytes(reader->ShownPreviewPath()).contains("See you at noon."));
            RunEventsUntil([] { return false; }, 500); // the engine paints the page a moment later
            DialogTest::SaveScreenshot(reader, QStringLiteral("reader_stored_file"));
            checked = true;
            reader->reject();
        });
    EXPECT_TRUE(checked);

    // The content is no stored message, so the opener must return false without showing a reader.
    // The call stands outside WhileModal, where nothing would close a dialog.
    QFile damaged(GetMailFolderPath(QStringLiteral("USER_Kept")) + QStringLiteral("/damaged.cv_mail"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a stored message");
    damaged.close();
    EXPECT_FALSE(ReadStoredMessageFile(nullptr, damaged.fileName(), false));
}

// A path counts as sent when the folder right below "Email Messages" is CV_sent, in any case and
// with either kind of slash. CV_sent_old fails because the whole folder name has to match, and
// /home/u/cv_sent fails because the parent is missing.
TEST_F(ReaderWindow, OnlyTheSentFolderMakesAnOwnMessage)
{
    const struct {
        const char* path;
        BOOL own;
    } cases[] = {
        {"/home/u/.local/share/VelmoSoftware/Calvoro/Email Messages/CV_sent/a.cv_mail", TRUE},
        {"C:\\Data\\EMAIL MESSAGES\\cv_sent\\a.cv_mail", TRUE},
        {"/home/u/.local/share/VelmoSoftware/Calvoro/Email Messages/CV_sent_old/a.cv_mail", FALSE},
        {"/home/u/.local/share/VelmoSoftware/Calvoro/Email Messages/USER_x/a.cv_mail", FALSE},
        {"/home/u/cv_sent/a.cv_mail", FALSE},
    };
    // One reader serves all the rows, so the FALSE rows that follow the TRUE ones also show that
    // m_bOwnSentMessage is cleared again and not just set.
    CEmailViewMessage reader;
    for (const auto& c : cases) {
        EXPECT_EQ(reader.CheckSentFolderPath(QString::fromLatin1(c.path)), c.own) << c.path;
        EXPECT_EQ(reader.m_bOwnSentMessage, c.own) << c.path;
    }
}

// Does without OpenReader, which would move the clock past the very interval that is tested here.
TEST_F(ReaderWindow, ClicksWithinThreeHundredMillisecondsOfOpeningDoNothing)
{
    CEmailViewMessage reader;
    reader.m_details = ReaderTestMessages::Record(ReaderTestMessages::Plain("Guard", "Hello."));
    reader.m_bNoAccountContext = TRUE;
    // Set before show(), so that the opening time is known. The clicks then fall 0, 300 and 301 ms
    // after it: the first two are ignored, which puts the limit itself inside the guard, and the
    // third closes the reader with IDOK.
    Clock::SetNow(1700000000000);
    reader.show();
    ASSERT_TRUE(RunEventsUntil([&] { return PreviewShown(reader); }, kLoadMs));
    reader.Button(IDOK)->click();
    EXPECT_TRUE(reader.isVisible());
    Clock::Advance(300);
    reader.Button(IDOK)->click();
    EXPECT_TRUE(reader.isVisible());
    Clock::Advance(1);
    reader.Button(IDOK)->click();
    EXPECT_FALSE(reader.isVisible());
    EXPECT_EQ(reader.result(), IDOK);
}

// The message carries logo.png, notes.txt and report.pdf. With the setting at 0 the two parts of
// type 0, the notes and the report, are counted, which gives 2; the picture, which the HTML names
// by its content identifier, has type 1 and is left out. With the setting at 1 it counts as well,
// which gives 3.
TEST_F(ReaderWindow, AnInlinePartTheHtmlNeverNamesCountsAsAnAttachment)
{
    const struct {
        int showInline;
        const char* button;
    } cases[] = {{0, "Attachments: 2"}, {1, "Attachments: 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showInline);
        // Has to be written before the reader opens, because the count is compared as soon as the
        // message has loaded.
        MainInt(u"Tweak_ShowInlineAttachments", c.showInline);
        auto reader = OpenReader(ReaderTestMessages::WithParts());
        EXPECT_EQ(reader->Button(1287)->text(), QString::fromLatin1(c.button));
        EXPECT_TRUE(reader->Button(1287)->isEnabled());
        std::map<QString, int> types;
        for (const ReaderAttachment& part : reader->Attachments())
            types[part.fileName] = part.type;
        EXPECT_EQ(types[QStringLiteral("logo.png")], 1);
        EXPECT_EQ(types[QStringLiteral("notes.txt")], 0);
        EXPECT_EQ(types[QStringLiteral("report.pdf")], 0);
        // The "CID:" reference of the picture now names the extracted file.
        const QByteArray preview = FileBytes(reader->ShownPreviewPath());
        EXPECT_TRUE(preview.contains("logo.png")) << preview.toStdString();
        EXPECT_FALSE(preview.contains("CID:logo")) << preview.toStdString();
        // The extracted parts lie in the reader's temporary folder under their own names, next to
        // the preview that refers to them.
        EXPECT_TRUE(QFile::exists(reader->TempFolder() + QStringLiteral("/report.pdf")));
        if (c.showInline == 0) {
            RunEventsUntil([] { return false; }, 500); // the engine paints the page a moment later
            DialogTest::SaveScreenshot(reader.get(), QStringLiteral("reader_attachments"));
        }
    }
}

TEST_F(ReaderWindow, TheTemporaryFolderGoesWithTheReader)
{
    // Declared outside the inner block so that the path outlives the reader. The reader is
    // destroyed at the closing brace, and the folder must be gone by then, with the extracted
    // files in it.
    QString folder;
    {
        auto reader = OpenReader(ReaderTestMessages::WithParts());
        folder = reader->TempFolder();
        EXPECT_TRUE(folder.contains(QStringLiteral("/_cv_tmp_##_msg_"))) << folder.toStdString();
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/logo.png")));
    }
    EXPECT_FALSE(QDir(folder).exists());
}

// The last argument of MarkServerMessageAnswered chooses the mark: TRUE for replied, FALSE for
// forwarded. Each mark replaces the other, both in the message list and in the two logs.
TEST_F(ReaderWindow, TheLaterAnswerWinsAndOnlyTheSameMessageIsMarked)
{
    MAILDETAILS record = ReaderTestMessages::Record(ReaderTestMessages::Plain("Marks", "Answer me."));
    record.sUid = QStringLiteral("UID-1");
    EmailPageFixture::AddMessages(0, {record});
    // The log key is built from the message identifier, sender, date text and subject. The UID is
    // no part of it; that one serves to check that the list index still holds the same message.
    const QString key = MakeMessageLogKey(record.sMessageId, record.sFrom, record.sDateText, record.sSubject);
    const auto inLog = [&](const QString& log) { return UpdateMessageLog(key, MessageLogTest, log, kMessageLogLength); };
    // Gives a copy taken under the lock, so the flags can be looked at after the lock is released
    // and each call sees the current state of the list.
    const auto listed = [] {
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        return TheEmailData().lists[0][0];
    };

    EXPECT_TRUE(MarkServerMessageAnswered(TheEmailData(), 0, 0, QStringLiteral("UID-1"), FALSE));
    EXPECT_TRUE(listed().bForwarded);
    EXPECT_FALSE(listed().bReplied);
    EXPECT_TRUE(inLog(kForwardedMessagesLog));
    EXPECT_FALSE(inLog(kRepliedMessagesLog));

    // The same message marked a second time, now as replied: the forwarded flag and its log entry
    // from the first call must both disappear.
    EXPECT_TRUE(MarkServerMessageAnswered(TheEmailData(), 0, 0, QStringLiteral("UID-1"), TRUE));
    EXPECT_TRUE(listed().bReplied);
    EXPECT_FALSE(listed().bForwarded);
    EXPECT_TRUE(inLog(kRepliedMessagesLog));
    EXPECT_FALSE(inLog(kForwardedMessagesLog));

    // Another message at the index, an index past the list, no identifier: nothing changes.
    const struct {
        int index;
        const char* uid;
    } refused[] = {{0, "UID-2"}, {1, "UID-1"}, {0, ""}};
    // Each refused call asks for the forwarded mark while the message stands as replied, so a call
    // wrongly accepted would show in the flag and in the log alike.
    for (const auto& c : refused) {
        EXPECT_FALSE(MarkServerMessageAnswered(TheEmailData(), 0, c.index, QString::fromLatin1(c.uid), FALSE)) << c.uid;
        EXPECT_TRUE(listed().bReplied);
        EXPECT_FALSE(inLog(kForwardedMessagesLog));
    }
}

// Goes the whole way from a button click in the reader to the record in the server list: reply
// first, then forward, where the later click must replace the earlier mark.
TEST_F(ReaderWindow, ReplyAndForwardFromTheReaderMarkTheServerRecord)
{
    MAILDETAILS record = ReaderTestMessages::Record(ReaderTestMessages::Plain("Question", "Can you answer?"));
    record.sUid = QStringLiteral("UID-Q");
    EmailPageFixture::AddMessages(0, {record});
    // The composers open without the address-book module and without the question about
    // the default mail program.
    MainInt(u"_Setup_Email_dont_check_for_cv_def_sender", 1);
    // One answer is queued although two composers open. A further box would have no script, which
    // TearDown reports as a failure.
    m_boxes.AnswerNextBox(IDNO);
    // The raw text is empty, so the details filled in by OpenReader hold nothing of the message.
    // The reader has to take the record from the list by account 0, index 0 and the UID, which the
    // subject check below confirms.
    auto reader = OpenReader(std::string(), [](CEmailViewMessage& opened) {
        opened.m_bNoAccountContext = FALSE;
        opened.m_nAccount = 0;
        opened.m_nMessage = 0;
        opened.m_strUidl = QStringLiteral("UID-Q");
    });
    EXPECT_EQ(reader->m_details.sSubject, QStringLiteral("Question"));
    // A reader tied to an account runs ACCOUNT_TIMER and has button 1141 enabled, unlike the
    // reader over a stored file.
    EXPECT_TRUE(reader->IsTimerActive(CEmailViewMessage::ACCOUNT_TIMER));
    EXPECT_TRUE(reader->Button(1141)->isEnabled());
    reader->Button(1197)->click();
    EXPECT_TRUE(reader->m_bAnswered);
    {
        // The inner block gives the lock back before the forward button is clicked, since that
        // click changes the same record.
        std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
        EXPECT_TRUE(TheEmailData().lists[0][0].bReplied);
        EXPECT_FALSE(TheEmailData().lists[0][0].bForwarded);
    }
    reader->Button(1058)->click();
    std::lock_guard<CCriticalSection> lock(TheEmailData().Lock());
    EXPECT_TRUE(TheEmailData().lists[0][0].bForwarded);
    EXPECT_FALSE(TheEmailData().lists[0][0].bReplied);
}

// The reader does not look for the neighbour itself: it sends a message to its opener and uses the
// answer to decide whether to stay open.
TEST_F(ReaderWindow, PreviousAndNextAskTheOpenerWhichMayCloseTheReader)
{
    struct Asked {
        UINT message;
        WPARAM direction;
        LPARAM deleted;
    };
    // The list and the answer are declared ahead of the opener and the reader. Locals are
    // destroyed in reverse order, so what the callback refers to outlives both.
    std::vector<Asked> asked;
    LRESULT answer = 0;
    WindowHandle opener([&](UINT message, WPARAM w, LPARAM l) {
        asked.push_back({message, w, l});
        return answer;
    });
    // The opener is reached through m_hOpener, and the reader has to count as opened from a folder
    // with an account context, so the no-account flag is taken back here.
    auto reader = OpenReader(ReaderTestMessages::Plain("Steps", "One of many."), [&](CEmailViewMessage& opened) {
        opened.m_bNoAccountContext = FALSE;
        opened.m_bFromFolder = TRUE;
        opened.m_hOpener = opener.Handle();
    });
    reader->Button(1512)->click(); // the first row: the opener has nothing above
    EXPECT_TRUE(reader->isVisible());
    // With this answer the opener says that it has opened the neighbour, so the reader must close
    // itself, with IDCANCEL as its result.
    answer = CEmailViewMessage::ADJACENT_OPENED;
    // The deleted state goes along in the LPARAM, which is why the first request carries 0 and the
    // second 1. The WPARAM holds the direction: 0x100 for previous (1512), 0x200 for next (1166).
    reader->m_bDeleted = TRUE;
    reader->Button(1166)->click();
    EXPECT_FALSE(reader->isVisible());
    EXPECT_EQ(reader->result(), IDCANCEL);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].message, CEmailViewMessage::WM_OPEN_ADJACENT_MESSAGE);
    EXPECT_EQ(asked[0].direction, 0x100u);
    EXPECT_EQ(asked[0].deleted, 0);
    EXPECT_EQ(asked[1].direction, 0x200u);
    EXPECT_EQ(asked[1].deleted, 1);
}

TEST(RawMessageFile, HeaderBlankLineAndBodyAsReceivedThroughATemporaryName)
{
    QTemporaryDir folder;
    // The last two bytes are not valid UTF-8, so a conversion to text on the way would change
    // them. No line break ends the header: the writer has to add it together with the blank line.
    const std::string header = "Subject: Bytes\r\nX-Raw: \xE9\xFF";
    const std::string body = std::string("line one\r\n\0two\xC3", 14);
    const QString path = folder.filePath(QStringLiteral("a.eml"));
    int code = 0;
    QString text;
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // This is longer than the new content, so overwriting in place without cutting the file would
    // leave a tail that the comparison below finds.
    old.write("an older, longer file that is replaced whole, nothing of it left behind");
    old.close();
    ASSERT_TRUE(WriteRawMessageFile(path, header, body, code, text));
    EXPECT_EQ(FileBytes(path), QByteArray::fromStdString(header + "\r\n\r\n" + body));
    // a.eml has to be the one file in the folder: the temporary file must have been renamed to it,
    // not left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.eml")});

    // The parent folder does not exist, so nothing can be created; the call must return false and
    // give both a nonzero code and a text for it.
    EXPECT_FALSE(WriteRawMessageFile(folder.filePath(QStringLiteral("missing/b.eml")), header, body, code, text));
    EXPECT_NE(code, 0);
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(ReaderWindow, SaveMessageToFileWritesTheMessageOrSaysWhyNot)
{
    const std::string raw = ReaderTestMessages::WithParts();
    auto reader = OpenReader(raw);
    QTemporaryDir folder;
    // Has no suffix, so the dialog appends its default one and the message ends up in "saved.eml".
    const QString path = folder.filePath(QStringLiteral("saved"));
    DialogTest::WhileModal([&] { reader->OnMoreCommand(CEmailViewMessage::MORE_SAVE); return 0; },
                           [&](QWidget* modal) {
                               auto* files = qobject_cast<QFileDialog*>(modal);
                               ASSERT_NE(files, nullptr);
                               EXPECT_EQ(files->defaultSuffix(), QStringLiteral("eml"));
                               files->selectFile(path);
                               // QFileDialog makes accept() protected while QDialog has it public;
                               // the cast allows the call, and being virtual it still runs the
                               // file dialog's own version.
                               static_cast<QDialog*>(files)->accept();
                           });
    // The saved file must match the received message byte for byte, headers included.
    EXPECT_EQ(FileBytes(path + QStringLiteral(".eml")), QByteArray::fromStdString(raw));

    const QString unwritable = folder.filePath(QStringLiteral("no-such-folder/x.eml"));
    // The answer is queued before the command starts, because the error box comes up inside
    // OnSaveToFile, after the file dialog has closed.
    m_boxes.AnswerNextBox(IDOK);
    DialogTest::WhileModal([&] { reader->OnSaveToFile(); return 0; },
                           [&](QWidget* modal) {
                               auto* files = qobject_cast<QFileDialog*>(modal);
                               ASSERT_NE(files, nullptr);
                               // The dialog itself refuses a missing folder; the path is taken as typed.
                               files->selectFile(unwritable);
                               static_cast<QDialog*>(files)->done(QDialog::Accepted);
                           });
    const QStringList shown = m_boxes.Shown();
    ASSERT_FALSE(shown.isEmpty());
    // Just the start is compared, up to the bracket that opens the error code, so the test does
    // not depend on the code's value or on the text after it.
    EXPECT_TRUE(shown.back().startsWith(QStringLiteral("box|ERROR CREATING A FILE!|File name: [%1]\nError code: [")
                                            .arg(unwritable)))
        << shown.back().toStdString();
}

TEST_F(ReaderWindow, PrintsTheMessageWithItsHeaderToPdf)
{
    auto reader = OpenReader(ReaderTestMessages::Plain("Printed & filed", "Text on paper."));
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("message.pdf"));
    bool printed = false;
    // The preview comes up once the print file has loaded, after waits of its own.
    QTimer poll;
    // OnMoreCommand does not return before the preview is closed, so the preview has to be handled
    // by a timer that fires inside the command's own event loop. A tick without a preview simply
    // waits for the next one.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        // Stopped before the preview is used, so that no later tick handles the same dialog again.
        poll.stop();
        // The printer is turned to a PDF file before print() is called, so the pages go to the
        // temporary folder and not to a device.
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->findChild<QPrintPreviewWidget*>()->print();
        printed = true;
        preview->reject();
    });
    poll.start(50);
    reader->OnMoreCommand(CEmailViewMessage::MORE_PRINT);
    EXPECT_TRUE(printed);
    const QByteArray bytes = FileBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF")) << bytes.left(20).toStdString();
    // The name of the print file depends on whether the preview is HTML, so this is read from the
    // preview path first.
    const bool html = reader->ShownPreviewPath().endsWith(QStringLiteral(".html"));
    const QByteArray printFile = FileBytes(reader->TempFolder() + u'/' + PrintFileName(html));
    // An HTML print file may hold the ampersand of the subject escaped, a text one holds it bare;
    // either form is accepted.
    EXPECT_TRUE(printFile.contains("Printed &amp; filed") || printFile.contains("Printed & filed"));
    EXPECT_TRUE(printFile.contains("Text on paper."));
}

TEST_F(ReaderWindow, TheViewTypeMenuSwitchesViewsAndTheNextReaderKeepsTheChoice)
{
    auto reader = OpenReader(ReaderTestMessages::WithParts());
    EXPECT_EQ(reader->ViewType(), kViewHtml);
    BCMenu menu(reader.get());
    reader->FillViewTypeMenu(menu);
    const QPoint at = reader->Button(1200)->mapToGlobal(QPoint(0, reader->Button(1200)->height()));
    menu.popup(at);
    QApplication::processEvents();
    DialogTest::SaveScreenshot(&menu, QStringLiteral("reader_view_type_menu"));
    menu.close();
    ASSERT_NE(menu.FindCommand(kCommandAllowOnlineImages), nullptr);
    EXPECT_TRUE(menu.FindCommand(kCommandHtml)->isChecked());
    BCMenu more(reader.get());
    BCMenu friends(&more);
    reader->FillMoreMenu(more, friends);
    more.popup(reader->Button(1057)->mapToGlobal(QPoint(0, reader->Button(1057)->height())));
    QApplication::processEvents();
    DialogTest::SaveScreenshot(&more, QStringLiteral("reader_more_menu"));
    more.close();

    // The plain and both raw views share email_preview.txt, so the file name alone does not tell
    // them apart. The text column does: the raw view keeps the CR LF before the notes, and the
    // view with headers contains the Subject line.
    const struct {
        UINT command;
        int view;
        const char* file;
        const char* text;
        const char* shot;
    } views[] = {
        {kCommandPlainText, kViewPlainText, "email_preview.txt", "Our logo", "reader_view_plain_text"},
        {kCommandWrappedText, kViewWrappedText, "email_preview.html", "Our logo", "reader_view_wrapped_text"},
        {kCommandRawText, kViewRawText, "email_preview.txt", "\r\nNobody refers to these notes.", "reader_view_raw_text"},
        {kCommandRawWithHeaders, kViewRawWithHeaders, "email_preview.txt", "Subject: Pictures\r\n", "reader_view_raw_with_headers"},
        {kCommandHtml, kViewHtml, "email_preview.html", "Our logo", "reader_view_html"},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.shot);
        bool loaded = false;
        // Connected before the command is given. The ready state could still be that of the
        // previous page, whereas a new loadFinished belongs to a load that ended after this point.
        const auto connection = QObject::connect(reader->Preview(), &QWebEngineView::loadFinished, [&] { loaded = true; });
        reader->OnViewTypeCommand(v.command);
        EXPECT_EQ(reader->ViewType(), v.view);
        // The choice must be in the registry as soon as the command returns, because a reader
        // opened later takes its view type from there.
        EXPECT_EQ(ReadRegInt(u"Email_reader_view_type", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), v.view);
        EXPECT_TRUE(reader->ShownPreviewPath().endsWith(QString::fromLatin1(v.file)));
        ASSERT_TRUE(RunEventsUntil([&] { return loaded; }, kLoadMs));
        // The lambda refers to a flag that lives for one round of the loop while the reader lives
        // on, so the connection has to end with the round.
        QObject::disconnect(connection);
        EXPECT_TRUE(FileBytes(reader->ShownPreviewPath()).contains(v.text));
        // The engine paints the loaded page a moment later.
        RunEventsUntil([] { return false; }, 500);
        DialogTest::SaveScreenshot(reader.get(), QString::fromLatin1(v.shot));
    }
    // The first reader stays open with the headers view chosen; the second one, over another
    // message, has to start in that view without any command of its own.
    reader->OnViewTypeCommand(kCommandRawWithHeaders);
    auto next = OpenReader(ReaderTestMessages::Plain("Next", "Next message."));
    EXPECT_EQ(next->ViewType(), kViewRawWithHeaders);
    // The charset correction may already have rewritten the raw file as UTF-8 with its mark.
    QByteArray shown = FileBytes(next->ShownPreviewPath());
    if (shown.startsWith("\xEF\xBB\xBF"))
        shown.remove(0, 3);
    EXPECT_TRUE(shown.startsWith("From: Alice Example")) << shown.left(80).toStdString();
}

TEST_F(ReaderWindow, ClosingReadersWhileALongMessageIsTakenApartIsClean)
{
    // 100000 above the limit up to which a message is taken apart in the window itself, so a
    // worker does the job here.
    const std::string raw = ReaderTestMessages::Long(CEmailViewMessage::EXTRACT_IN_WINDOW_LIMIT + 100000);
    const MAILDETAILS record = ReaderTestMessages::Record(raw);
    int closedEarly = 0;
    // round % 5 lets 0 to 4 passes of the event loop go by before the reader is destroyed, ten
    // rounds for each, so the closing meets the worker at different stages.
    for (int round = 0; round < 50; ++round) {
        auto reader = std::make_unique<CEmailViewMessage>();
        reader->m_details = record;
        reader->m_bNoAccountContext = TRUE;
        reader->show();
        for (int i = 0; i < round % 5; ++i)
            QApplication::processEvents();
        // Has to be asked before reset(), which destroys the reader, perhaps while its worker
        // still runs.
        closedEarly += reader->ExtractionRunning() ? 1 : 0;
        reader.reset();
    }
    EXPECT_GT(closedEarly, 0) << "no reader was closed while its worker ran";
    // Gives anything the workers queued a chance to be delivered now that the readers are gone; a
    // late delivery to a destroyed reader would show up here.
    QApplication::processEvents();

    // Left alone, the worker's parts arrive and end the spinner.
    auto reader = std::make_unique<CEmailViewMessage>();
    reader->m_details = record;
    reader->m_bNoAccountContext = TRUE;
    reader->show();
    // Until the worker has delivered the parts their number is unknown, so the attachment button
    // must stay disabled.
    EXPECT_FALSE(reader->Button(1287)->isEnabled());
    ASSERT_TRUE(RunEventsUntil([&] { return reader->AttachmentsKnown(); }, kLoadMs));
    EXPECT_FALSE(reader->IsTimerActive(CEmailViewMessage::SPINNER_TIMER));
    EXPECT_EQ(reader->Button(1287)->text(), QStringLiteral("Attachments: 1"));
    EXPECT_TRUE(QFile::exists(reader->TempFolder() + QStringLiteral("/chart.png")));
    EXPECT_TRUE(FileBytes(reader->ShownPreviewPath()).contains("A long report line"));

    // A view chosen while the worker still writes the first preview is the one that stays.
    auto switched = std::make_unique<CEmailViewMessage>();
    switched->m_details = record;
    switched->m_bNoAccountContext = TRUE;
    switched->show();
    // Chosen right after show(), while the worker is still busy with the preview for the HTML
    // view. Its result must fill in the attachments without putting that preview back.
    switched->OnViewTypeCommand(kCommandRawText);
    ASSERT_TRUE(RunEventsUntil([&] { return switched->AttachmentsKnown(); }, kLoadMs));
    // One more pass of events, so that a late change of the view would happen before the checks
    // and not after them.
    QApplication::processEvents();
    EXPECT_EQ(switched->ViewType(), kViewRawText);
    EXPECT_TRUE(switched->ShownPreviewPath().endsWith(QStringLiteral("email_preview.txt")));
    // The raw view shows the boundary line and the part's own header, which a preview made from
    // the decoded parts would not contain.
    EXPECT_TRUE(FileBytes(switched->ShownPreviewPath()).contains("--MIX\r\nContent-Type: image/png"));
}

TEST_F(ReaderWindow, AFolderMessageIsMarkedInItsFolderAndCannotBeDeletedOnTheServer)
{
    const QString folder = QStringLiteral("USER_Answered");
    QDir().mkpath(GetMailFolderPath(folder));
    // An empty result means that the message was not stored, and the rest of the test needs it in
    // the folder.
    ASSERT_FALSE(SaveMessageToFolder(ReaderTestMessages::Plain("Filed", "Kept in a folder."), QString(), 0, FALSE, TRUE,
                                     FALSE, FALSE, FALSE, FALSE, QStringLiteral("user0@example.org"),
                                     QStringLiteral("Home"), folder, 0)
                     .isEmpty());
    CEmailFolderCache index;
    ASSERT_TRUE(index.SetFolder(folder));
    index.Load(FALSE);
    ASSERT_EQ(index.GetCount(), 1);
    MainInt(u"_Setup_Email_dont_check_for_cv_def_sender", 1);
    m_boxes.AnswerNextBox(IDNO);
    bool changed = false;
    DialogTest::WhileModal([&] { changed = ReadFolderMessage(nullptr, index, 0, false); return 0; },
                           [&](QWidget* modal) {
                               auto* reader = qobject_cast<CEmailViewMessage*>(modal);
                               ASSERT_NE(reader, nullptr);
                               ASSERT_TRUE(RunEventsUntil([&] { return PreviewShown(*reader); }, kLoadMs));
                               // This reader was not opened through OpenReader, so the clock has
                               // to be moved past the click guard here, or the forward click below
                               // would be ignored.
                               Clock::SetNow(Clock::NowMs() + 1000);
                               EXPECT_FALSE(reader->Button(1141)->isEnabled());
                               // The message was stored under the account name Home, the one
                               // account that SetUp creates, so the reader has to find index 0 for
                               // it.
                               EXPECT_EQ(reader->m_nAccount, 0);
                               BCMenu more;
                               BCMenu friends(&more);
                               reader->FillMoreMenu(more, friends);
                               EXPECT_FALSE(more.FindCommand(CEmailViewMessage::MORE_FOLDERS)->isEnabled());
                               reader->Button(1058)->click();
                               reader->reject();
                           });
    // The forward click must come back to the caller in two ways: as the opener's return value and
    // as the mark on entry 0 of the index that was passed in.
    EXPECT_TRUE(changed);
    EXPECT_TRUE(index.GetAt(0).m_bForwarded);
}

TEST_F(ReaderWindow, CommandsReachTheWindowsAboveAndTheAttachmentsDialog)
{
    // The callbacks record what the reader hands over. The header and the body are cut to their
    // first 5 and 6 characters, enough to recognise "From:" and the boundary line "--REL" with its
    // CR.
    QStringList filters;
    std::vector<int> settings;
    CEmailViewMessage::Services services;
    services.newFilter = [&](const QString& from, const QString& subject, const QString& header, const QString& body,
                             QWidget*) { filters << from << subject << header.left(5) << body.left(6); };
    services.openSettings = [&](int category, QWidget*) { settings.push_back(category); };
    CEmailViewMessage::SetServices(std::move(services));
    auto reader = OpenReader(ReaderTestMessages::WithParts());
    reader->Button(1198)->click();
    EXPECT_EQ(filters, (QStringList{reader->m_details.sFrom, QStringLiteral("Pictures"), QStringLiteral("From:"),
                                    QStringLiteral("--REL\r")}));
    reader->OnMoreCommand(22);
    EXPECT_EQ(settings, std::vector<int>{8});
    // The services are shared by all readers and outlive this test, while the callbacks refer to
    // its local variables, so they have to be removed before the test ends.
    CEmailViewMessage::SetServices({});

    // Starts at -1, so that a dialog that never appeared differs from one with an empty list. The
    // 2 rows expected match the button's count with the inline setting at 0.
    int rows = -1;
    DialogTest::WhileModal([&] { reader->Button(1287)->click(); return 0; },
                           [&](QWidget* modal) {
                               ASSERT_NE(modal->objectName(), QString());
                               auto* list = modal->findChild<QAbstractItemView*>();
                               ASSERT_NE(list, nullptr);
                               rows = list->model()->rowCount();
                               DialogTest::SaveScreenshot(modal, QStringLiteral("reader_attachments_dialog"));
                               static_cast<QDialog*>(modal)->reject();
                           });
    EXPECT_EQ(rows, 2);
}

TEST_F(ReaderWindow, ARawViewIsShownAgainInTheMessageCharset)
{
    MainInt(u"Email_reader_view_type", kViewRawText);
    // In ISO-8859-2 the bytes BF F3 B3 E6 after "Za" are the letters żółć, which gives the word
    // looked for at the end. Read as Latin-1 they would come out as ¿ó³æ.
    const std::string raw = std::string("From: Alice Example <alice@example.org>\r\nSubject: Znaki\r\nMIME-Version: 1.0\r\n"
                                        "Content-Type: text/plain; charset=iso-8859-2\r\n\r\nZa\xBF\xF3\xB3\xE6 g\xEA\x9C") +
                            "l\xB1 ja\xBC\xF1\r\n";
    auto reader = OpenReader(raw);
    // Waits until the charset is known and CHARSET_TIMER has stopped, so that the correction is no
    // longer pending when the page is read.
    ASSERT_TRUE(RunEventsUntil([&] { return !reader->MessageCharset().isEmpty() &&
                                            !reader->IsTimerActive(CEmailViewMessage::CHARSET_TIMER); },
                               kLoadMs));
    EXPECT_EQ(reader->MessageCharset().toLower(), QStringLiteral("iso-8859-2"));
    // Shown again in the message's charset, whatever the engine guessed first.
    QVariant text;
    // The script runs again at each try, since the page shown anew may still be loading when the
    // first answer arrives.
    ASSERT_TRUE(RunEventsUntil([&] {
        reader->Preview()->RunScript(QStringLiteral("document.body.innerText"), &text);
        return text.toString().contains(QStringLiteral("Zażółć"));
    }, kLoadMs)) << text.toString().toStdString();
}

} // namespace
