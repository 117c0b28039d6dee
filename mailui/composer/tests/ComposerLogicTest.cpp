// The composer's logic without a window: the charset table, which local pictures may travel
// with a message, and the file a plain body becomes when the editor takes it over.
#include "foundation/RegistryAccess.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/CharsetTable.h"
#include "mailui/composer/ComposerTempFile.h"
#include "mailui/composer/InlinePicturePolicy.h"
#include "mailui/sending/WriteTextAsHtmlFile.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// Builds the address through QUrl because the temporary folder's name contains #, which in a URL
// pasted together by hand would start a fragment and cut the path.
QString Url(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

// The file is closed, and so written out, when the helper returns; what is read afterwards is
// complete.
void Write(const QString& path, const QByteArray& bytes = "picture")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Creates the key first, because these tests run without ComposerTest::Prepare, which does it for
// the window tests.
void SetMain(LPCWSTR name, const QString& value)
{
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}
} // namespace

TEST(CharsetTable, FindsTheFirstRowOfACharsetWhateverItsCaseAndBlanks)
{
    struct Case {
        QString name;
        int row;
    };
    // Row 0 is a valid answer, so a missing or empty name gives -1. iso-2022-jp and csiso2022jp
    // are separate rows, 18 and 20, and blanks around a name do not count.
    const Case cases[] = {
        {u"iso-2022-jp"_qs, 18}, {u" ISO-2022-JP "_qs, 18}, {u"csiso2022jp"_qs, 20}, {u"iso-8859-6"_qs, 0},
        {u"iso-8859-1"_qs, 31},  {u"unicode"_qs, 29},       {u"utf-8"_qs, -1},       {QString(), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharsetTable::FindCharsetRow(c.name), c.row) << c.name.toStdString();
    // Stops here if the table has another length, so the at() below stays in bounds.
    ASSERT_EQ(CharsetTable::Rows().size(), 32);
    EXPECT_EQ(CharsetTable::Rows().at(18), u"Japanese (JIS)\tiso-2022-jp"_qs);
    // The name comes back in the table's own spelling, although the search ignores case.
    EXPECT_EQ(CharsetTable::GetCharsetName(20), u"csISO2022JP"_qs);
    // Row 31 is the last, so 32 is the first index past the end. Both sides out of range give an
    // empty name.
    EXPECT_EQ(CharsetTable::GetCharsetName(32), QString());
    EXPECT_EQ(CharsetTable::GetCharsetName(-1), QString());
}

TEST(CharsetTable, StoredPlainCharsetOutOfRangeFallsBackToTheLanguageDefault)
{
    // Without a language line the default is Western, the table's last row.
    for (const auto& [stored, row] : {std::pair{u"5"_qs, 5}, std::pair{u"31"_qs, 31}, std::pair{u"32"_qs, 31},
                                      std::pair{u"-3"_qs, 31}}) {
        // 31 and 32 both lead to row 31, the first as a valid stored row and the second as the
        // default.
        SetMain(u"_Email_encoding", stored);
        EXPECT_EQ(CSendEmailDlg::DefaultPlainCharsetRow(), row) << stored.toStdString();
    }
}

// A picture is accepted by where its file really lies and by its type. The test lays out allowed
// folders, one allowed file and neighbours of each that must be refused.
TEST(InlinePicturePolicy, InlinesOnlyPicturesThatReachedTheMessageFromItsUserOrOpener)
{
    QTemporaryDir root;
    // The blank and the # in the folder name make sure that URLs are decoded before paths are
    // compared.
    const QString temp = root.filePath(u"Temp Files/_cv_tmp_##_msg_1"_qs);
    const QString emoticons = root.filePath(u"Emoticons"_qs);
    const QString home = root.filePath(u"home"_qs);
    for (const QString& folder : {temp, emoticons, home})
        ASSERT_TRUE(QDir().mkpath(folder));
    Write(temp + u"/part.png"_qs);
    // Lies in an allowed folder but is no picture, so its refusal depends on the type alone.
    Write(temp + u"/notes.txt"_qs);
    Write(emoticons + u"/smile.gif"_qs);
    Write(home + u"/holiday.jpg"_qs);
    Write(home + u"/private.png"_qs);
    Write(home + u"/id_rsa"_qs, "secret key");
    // A link inside the message's folder that leads to the user's other files.
    ASSERT_TRUE(QFile::link(home + u"/private.png"_qs, temp + u"/link.png"_qs));

    InlinePicturePolicy policy;
    policy.AllowFolder(temp);
    policy.AllowFolder(emoticons);
    // Allows this one file and not its folder: private.png beside it stays refused.
    policy.AllowFile(home + u"/holiday.jpg"_qs);

    struct Case {
        QString source;
        QString inlined;
    };
    // An empty result means refused. The path with two steps up leaves the message's folder and
    // its parent and ends at home/private.png, so comparing the beginning of the text would not
    // do. The link fails for the same reason, as its target lies outside.
    const Case cases[] = {
        {Url(temp + u"/part.png"_qs), temp + u"/part.png"_qs},
        {Url(emoticons + u"/smile.gif"_qs), emoticons + u"/smile.gif"_qs},
        {Url(home + u"/holiday.jpg"_qs), home + u"/holiday.jpg"_qs},
        {Url(home + u"/private.png"_qs), QString()},
        {Url(home + u"/id_rsa"_qs), QString()},
        {Url(temp + u"/notes.txt"_qs), QString()},
        {Url(temp + u"/link.png"_qs), QString()},
        {Url(temp + u"/../../home/private.png"_qs), QString()},
        {Url(temp + u"/missing.png"_qs), QString()},
        {u"http://example.org/a.png"_qs, QString()},
        {u"cid:cv_emoticonpart.png"_qs, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(policy.InlinePath(c.source), c.inlined) << c.source.toStdString();

    // A background may be a bare name, looked up in the given folder, a file URL or a full path;
    // the same permissions apply to each. A cid reference is no local file and gives an empty
    // path.
    EXPECT_EQ(policy.BackgroundPath(u"part.png"_qs, temp), temp + u"/part.png"_qs);
    EXPECT_EQ(policy.BackgroundPath(Url(home + u"/holiday.jpg"_qs), temp), home + u"/holiday.jpg"_qs);
    EXPECT_EQ(policy.BackgroundPath(home + u"/private.png"_qs, temp), QString());
    EXPECT_EQ(policy.BackgroundPath(u"CID:cv_emoticonpart.png"_qs, temp), QString());
    EXPECT_EQ(InlinePicturePolicy::ContentReference(temp + u"/part.png"_qs), u"cid:cv_emoticonpart.png"_qs);
}

TEST(WriteTextAsHtmlFile, WritesTheBodyInTheLastFontAndKeepsEveryCharacter)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"body.html"_qs);
    // The quotes would end the face attribute early, so they must come out as &quot;.
    SetMain(u"HTML_last_font", u"Liberation \"Serif\""_qs);
    // HTML font sizes run from 1 to 7; the stored 9 is not used and the file gets size 2.
    SetMain(u"HTML_last_font_size", u"9"_qs);
    ASSERT_TRUE(WriteTextAsHtmlFile(path, u"Zażółć &amp; 😀"_qs));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Characters beyond ASCII become decimal references, so the file reads the same in whatever
    // charset it is opened. The first accented letter, U+017C, gives 380. The emoji, U+1F600,
    // gives one reference, 128512, although it takes two UTF-16 units.
    EXPECT_EQ(file.readAll(), QByteArray("<HTML><HEAD>\r\n</HEAD>\r\n<BODY>\r\n<DIV><FONT face=\"Liberation &quot;Serif&quot;\" "
                                         "size=2>Za&#380;&#243;&#322;&#263; &amp; &#128512;</FONT></DIV></BODY></HTML>"));
    // An empty face falls back to Arial, while the size 5 is in range and kept.
    SetMain(u"HTML_last_font", QString());
    SetMain(u"HTML_last_font_size", u"5"_qs);
    EXPECT_EQ(LastHtmlFontFace(), u"Arial"_qs);
    EXPECT_EQ(LastHtmlFontSize(), 5);
    // A missing folder is not created; the failure is returned to the caller.
    EXPECT_FALSE(WriteTextAsHtmlFile(folder.filePath(u"no/such/folder/body.html"_qs), u"x"_qs));
}

TEST(ComposerTempFile, EveryComposerGetsAFileOfItsOwn)
{
    QStringList paths;
    for (int i = 0; i < 50; ++i)
        paths << ComposerTempFile::Reserve();
    // Names that were handed out twice would collapse here and leave fewer than 50.
    paths.removeDuplicates();
    ASSERT_EQ(paths.size(), 50);
    for (const QString& path : paths) {
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"_cv_tmp_##_"_qs)) << path.toStdString();
        EXPECT_TRUE(path.endsWith(u".html"_qs));
        // The empty file already exists when its name is returned, which keeps the name taken.
        // Existing therefore does not mean having content, and HasContent tells the two apart.
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(ComposerTempFile::HasContent(path));
        QFile::remove(path);
    }
}
