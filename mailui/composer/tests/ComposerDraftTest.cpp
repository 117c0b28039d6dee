// Drafts and the body made for sending: the stored draft read back by Python's email
// package, one draft after two saves, a failed save keeping the previous draft, and only
// the user's own pictures travelling inline.
#include "ComposerTestSupport.h"

#include "HtmlTestApp.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/HtmlAddressDialog.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/MailFolders.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerCommands.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/PythonScript.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// An upper limit for loading the editor; waiting ends as soon as it is ready.
constexpr int kLoadMs = 30000;

// One line per finding: the number of defects, the content types in order, subject, To.
const char kParseMessage[] = R"(
import sys
from email import policy
from email.parser import BytesParser
msg = BytesParser(policy=policy.default).parse(sys.stdin.buffer)
defects = list(msg.defects)
types = []
for part in msg.walk():
    defects += part.defects
    types.append(part.get_content_type())
print(len(defects))
print(' '.join(types))
print(msg['Subject'])
print(msg['To'])
for part in msg.walk():
    if part.get_content_maintype() == 'image':
        print(part['Content-ID'], len(part.get_content()))
    if part.get_content_type() == 'text/html':
        print('cid-ref' if 'cid:' in part.get_content() else 'no-cid')
)";

// Gives bare file names without the folder. A missing folder gives an empty list, which is the
// state SetUp leaves.
QStringList DraftFiles()
{
    return QDir(GetMailFolderPath(QString::fromLatin1(kDraftsFolder)))
        .entryList({QStringLiteral("*") + QString::fromLatin1(kMessageExtension)}, QDir::Files);
}

// Feeds the raw stored message to the script and returns its lines: 0 the defects, 1 the content
// types, 2 the subject, 3 the recipient, then the lines for pictures and HTML parts. Blank lines
// are dropped, so an empty subject would move the later ones up; the tests here set one.
QStringList ParseStored(const QString& path)
{
    CEmailFile file;
    EXPECT_TRUE(file.ReadFile(path));
    QByteArray output;
    EXPECT_TRUE(PythonScript::Run(kParseMessage, file.m_sText, output));
    return QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts);
}

class ComposerDrafts : public testing::Test {
protected:
    // Plain text mode and signatures are switched off so that the body is HTML with nothing added.
    // Removing the drafts folder makes the file counts start at zero.
    void SetUp() override
    {
        ComposerTest::Prepare();
        ComposerTest::SetAccounts(1);
        WriteRegString(u"SEND_MAIL_IN_PLAIN_TEXT", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"_Setup_email_signatures_add_to_all_outgoing", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        ComposerTest::SetSignatures({});
        QDir(GetMailFolderPath(QString::fromLatin1(kDraftsFolder))).removeRecursively();
    }
    void TearDown() override
    {
        if (composer)
            composer->deleteLater();
        // A box that the test did not script counts as a failure, so an unexpected question cannot
        // pass unnoticed.
        EXPECT_EQ(ComposerTest::Presenter().Unscripted(), 0);
    }

    // The order matters: the constructor provides the path of the body file, the prepared HTML
    // goes there and is closed at the end of its block, and the fields are filled before show
    // starts loading the editor. The window is returned once it can be used.
    CSendEmailDlg& Open(int mode, const QString& preparedHtml = QString())
    {
        composer = new CSendEmailDlg(mode, nullptr, FALSE);
        if (!preparedHtml.isEmpty()) {
            QFile file(composer->m_strTempHtmlPath);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(preparedHtml.toUtf8());
        }
        composer->m_strTo = u"Friend <friend@example.org>"_qs;
        // Letters outside ASCII, so the subject has to survive header encoding and decoding.
        composer->m_strSubject = u"Plans for Łódź"_qs;
        composer->m_strBody = u"See you soon"_qs;
        composer->show();
        EXPECT_TRUE(RunEventsUntil([this] { return composer->IsEditorReady(); }, kLoadMs));
        return *composer;
    }

    void InsertPictureAsTheUserDoes(const QString& path) { ComposerTest::InsertPicture(composer, path); }

    // Becomes null when the window is destroyed, so TearDown does not touch one that is already
    // gone.
    QPointer<CSendEmailDlg> composer;
};
} // namespace

TEST_F(ComposerDrafts, TwoSavesLeaveOneDraftThatPythonReadsWithItsPicture)
{
    CSendEmailDlg& window = Open(CSendEmailDlg::NEW_MESSAGE);
    // The length 8 is given explicitly for the PNG signature; the filler after it is no valid
    // picture, but the type follows from the name or signature.
    const QString picture = ComposerTest::MakeFile(u"smile.png"_qs, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'p'));
    InsertPictureAsTheUserDoes(picture);
    // Queued beforehand, because the box appears inside SaveDraft and is answered there.
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    ASSERT_TRUE(window.SaveDraft());
    const QString first = window.m_strDraftPath;
    // After its first save the window edits a stored draft, so the next save has to replace that
    // file instead of adding one.
    EXPECT_EQ(window.m_nMode, CSendEmailDlg::REEDIT);
    ASSERT_EQ(DraftFiles().size(), 1);

    window.SubjectEdit()->setText(u"Plans for Łódź, second"_qs);
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    ASSERT_TRUE(window.SaveDraft());
    // The one file left is the new one. With the changed path checked next, this proves that the
    // first draft was removed.
    ASSERT_EQ(DraftFiles(), QStringList{QFileInfo(window.m_strDraftPath).fileName()});
    EXPECT_NE(window.m_strDraftPath, first);

    const QStringList found = ParseStored(window.m_strDraftPath);
    // Four fixed lines, one for the picture and one for the HTML part make six at least.
    ASSERT_GE(found.size(), 6) << found.join(u'\n').toStdString();
    EXPECT_EQ(found[0], u"0"_qs) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found[1].contains(u"text/html"_qs) && found[1].contains(u"image/png"_qs)) << found[1].toStdString();
    EXPECT_EQ(found[2], u"Plans for Łódź, second"_qs);
    EXPECT_TRUE(found[3].contains(u"friend@example.org"_qs)) << found[3].toStdString();
    // The HTML has to refer to the picture by its content id; a path on this disk would mean
    // nothing to a recipient.
    EXPECT_TRUE(found.contains(u"cid-ref"_qs)) << found.join(u'\n').toStdString();
    // The saved body counts as the unchanged one: closing asks nothing.
    const int shown = ComposerTest::Presenter().Shown().size();
    // The number of boxes was taken just before, so one more would mean that closing had asked
    // about changes.
    window.OnCommand(ComposerCommand::Close);
    EXPECT_EQ(ComposerTest::Presenter().Shown().size(), shown);
}

TEST_F(ComposerDrafts, AFailedSaveKeepsThePreviousDraftAndItsPath)
{
    CSendEmailDlg& window = Open(CSendEmailDlg::NEW_MESSAGE);
    const QString attachment = ComposerTest::MakeFile(u"notes.txt"_qs, "notes");
    // The file is read again when a draft is built, which is why removing it later makes the
    // second save fail.
    window.AddAttachment(attachment);
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    ASSERT_TRUE(window.SaveDraft());
    const QString first = window.m_strDraftPath;
    // The attachment vanishes: the message cannot be built, the user is told.
    ASSERT_TRUE(QFile::remove(attachment));
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    EXPECT_FALSE(window.SaveDraft());
    // The old draft may go only after the new one is written, so path, file and count have to be
    // as they were after the first save.
    EXPECT_EQ(window.m_strDraftPath, first);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_EQ(DraftFiles().size(), 1);
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    window.OnCommand(ComposerCommand::Close);
}

TEST_F(ComposerDrafts, OnlyTheUsersOwnPicturesTravelInline)
{
    // A reply whose quoted mail names one of the user's files, beside a part of the
    // answered message in the composer's own folder.
    const QString secret = ComposerTest::MakeFile(u"private.png"_qs, "secret picture");
    // Stands in for the folder that holds the parts of the answered message; the composer is told
    // about it below.
    const QString folder = QString::fromUtf16(GetTempFilesFolder()) + u"/_cv_tmp_##_msg_test"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile part(folder + u"/part.png"_qs);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("part picture");
    part.close();
    const QString prepared = u"<html><body><div>Reply</div><blockquote><img src=\"%1\"><img src=\"%2\">"
                             "</blockquote></body></html>"_qs.arg(QUrl::fromLocalFile(secret).toString(),
                                                                  QUrl::fromLocalFile(folder + u"/part.png"_qs).toString());
    // Built by hand instead of through Open, because the folder has to be set before the window is
    // shown.
    composer = new CSendEmailDlg(CSendEmailDlg::REPLY, nullptr, FALSE);
    composer->m_strTempFolder = folder;
    {
        // The inner block closes the file, so the HTML is fully written before the editor loads
        // it.
        QFile file(composer->m_strTempHtmlPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(prepared.toUtf8());
    }
    composer->show();
    ASSERT_TRUE(RunEventsUntil([this] { return composer->IsEditorReady(); }, kLoadMs));
    const QString mine = ComposerTest::MakeFile(u"mine.gif"_qs, "GIF89a");
    InsertPictureAsTheUserDoes(mine);

    const QString body = composer->PrepareBodyForSending();
    QStringList inlined = composer->m_arrInlineFiles;
    // Both lists are sorted because the order of the inline files is not part of the test.
    inlined.sort();
    QStringList expected{folder + u"/part.png"_qs, mine};
    expected.sort();
    EXPECT_EQ(inlined, expected);
    // The content id is "cv_emoticon" followed by the file name, so part.png becomes
    // cv_emoticonpart.png.
    EXPECT_TRUE(body.contains(u"cid:cv_emoticonpart.png"_qs));
    EXPECT_TRUE(body.contains(u"cid:cv_emoticonmine.gif"_qs));
    // The picture that only the quoted mail names keeps its file address and is not in the list of
    // inline files, so its content does not leave this computer.
    EXPECT_TRUE(body.contains(QUrl::fromLocalFile(secret).toString())) << body.toStdString();
    // The editor still shows every picture from disk.
    QStringList sources;
    // The content ids belong to the body made for sending. If they were written into the editor as
    // well, its pictures could no longer be loaded.
    ASSERT_EQ(composer->Editor()->GetImageSources(sources), S_OK);
    for (const QString& source : sources)
        EXPECT_TRUE(source.startsWith(u"file:"_qs)) << source.toStdString();
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    composer->OnCommand(ComposerCommand::Close);
    // Closing the composer takes its folder in "Temp Files" with it.
    delete composer.data();
    // The delete also clears the guarded pointer, so TearDown has no window left to remove.
    EXPECT_FALSE(QFileInfo::exists(folder));
}
