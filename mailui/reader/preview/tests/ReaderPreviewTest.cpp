// The reader's preview and print files for every view and option, checked against golden
// files, with the mail helper module the installation registers. Set CALVORO_UPDATE_GOLDEN
// to write the golden files anew (then read them before committing).
#include "HtmlTestApp.h"
#include "PreviewFixtures.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "mail/store/CEmailHelperClient.h"
#include "mailui/reader/preview/ReaderPreview.h"
#include "mailui/sending/BlockExternalHtmlReferences.h"
#include "mailui/sending/MessageTracking.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace PreviewTest;

namespace {
// The UTF-8 byte order mark that decoded previews start with. It is three bytes long, which is why
// the tests call mid(3) before they compare text.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// Deletes the stored values so that the next read gives the built-in defaults. The list has to
// name each option that ReaderViewOptions loads or stores, or a value left by one test would reach
// the next. A value that is not there is no error here, as the result of the deletion is ignored.
void ClearOptions()
{
    for (LPCWSTR name : {u"Email_reader_view_type", u"Dont_ACTIVATE_URLs", u"Block_hotlinked_images", u"Block_scripts",
                         u"Block_CVOnline_images", u"email_reader_attachment_show_pic", u"Tweak_adjust_web_charset"}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, name);
            RegCloseKey(key);
        }
    }
}

// The installation is made once for the whole suite, while the stored options are cleared before
// each test. Tests may therefore write options without restoring them.
class ReaderPreview : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        HtmlTest::EnsureApplication();
        // The same host stands in the footer of kHtmlBody and in the pictures of the tracking
        // tests, so the name has to change in all of them together.
        Install(QStringLiteral("tracker.test"));
    }
    void SetUp() override { ClearOptions(); }

    // Keeps the folder beside the bytes because the page can hold the folder's path, which the
    // golden comparison and the picture checks need.
    struct Built {
        PreviewResult result;
        QByteArray bytes;
        QString folder;
    };
    // Runs one message through BuildPreviewFile in a new folder, so builds do not see each other's
    // files. The options are passed in as they are and not loaded from the registry.
    static Built Build(const std::string& header, const std::string& body, int view, const ReaderViewOptions& options,
                       bool ownSent = false, bool withParts = true)
    {
        Built built;
        built.folder = HtmlTest::NewFolder();
        ReaderAttachments parts;
        // The part files are written before the build, so they are already in the folder when the
        // preview is made. Without parts the request still points to a list, only an empty one.
        if (withParts) {
            WriteParts(built.folder);
            parts = HtmlParts();
        }
        MAILDETAILS message = Message(header, body);
        PreviewRequest request;
        request.viewType = view;
        request.folder = built.folder;
        request.message = &message;
        request.attachments = &parts;
        request.ownSentMessage = ownSent;
        built.result = BuildPreviewFile(request, options);
        // Read back from disk, so the tests check what was really written. If nothing was written,
        // bytes is empty.
        built.bytes = ReadFile(built.result.path);
        return built;
    }
};

// The file against golden/<name>; the temporary folder's path reads "%FOLDER%" there.
void ExpectGolden(const QString& name, QByteArray bytes, const QString& folder)
{
    // Each build gets a new folder, so its address in the page has to be replaced by a fixed word
    // before comparing. The search text is the fully encoded form, since that is how the page
    // spells the address.
    bytes.replace(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toUtf8(), "file://%FOLDER%");
    const QString path = QStringLiteral(GOLDEN_DIR "/") + name;
    // In this mode the file is written and nothing is compared, so a passing run says nothing
    // about whether the output is right.
    if (std::getenv("CALVORO_UPDATE_GOLDEN")) {
        QDir().mkpath(QStringLiteral(GOLDEN_DIR));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return;
    }
    const QByteArray golden = ReadFile(path);
    // ReadFile gives empty bytes for a missing file, so this tells a missing golden file from a
    // page that differs.
    ASSERT_FALSE(golden.isEmpty()) << "no golden file " << path.toStdString();
    EXPECT_EQ(bytes.toStdString(), golden.toStdString()) << name.toStdString();
}
} // namespace

TEST_F(ReaderPreview, EveryViewAndSwitchMatchesItsGoldenFile)
{
    // A message the user sent with a hidden tracking tag of the fixed tracking server.
    const std::string sentHeader = "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit";
    const std::string sentBody =
        "<HTML><BODY>Sent by me\r\n<!-- Track your messages with CVOnline: https://www.calvoro.com/help/tracking -->\r\n"
        "<img src=\"http://198.51.100.24/CVOnline/mailwatch/mailwatch.php?srmid=5&img=1\" border=\"0\"></BODY></HTML>";
    // HTML whose first marker lies past the first 10000 characters.
    const std::string longHeader = "Content-Type: text/html; charset=us-ascii";
    // The dots fill positions 0 to 9999, so the first tag starts at 10000, just past the part that
    // is examined. The message is then treated as text although its header says HTML.
    const std::string longBody = std::string(10000, '.') + "<p>late <a href=\"http://example.org/\">link</a><br>";

    enum Fixture { HtmlMessage, PlainMessage, SentMessage, LongMessage };
    // The fields golden to ownSent choose the input and the file to compare with; htmlFile,
    // charsetTimer and silent are the expected results.
    struct Case {
        const char* golden;
        Fixture fixture;
        int view;
        std::function<void(ReaderViewOptions&)> change;
        bool ownSent;
        bool htmlFile;
        bool charsetTimer;
        bool silent;
    };
    const auto none = [](ReaderViewOptions&) {};
    // Cases with a change function alter the default options in one respect, so a difference
    // between two golden files points to that setting. In the HTML view silent is expected unless
    // script and image blocking are both off, and it is not expected in the plain or wrapped
    // views. The charset timer is expected in the plain view and for HTML mail in the HTML view,
    // but not in the wrapped view or for plain mail shown as HTML.
    const Case cases[] = {
        {"html_view1_plain.txt", HtmlMessage, kViewPlainText, none, false, false, true, false},
        {"html_view2.html", HtmlMessage, kViewHtml, none, false, true, true, true},
        {"html_view2_images_shown.html", HtmlMessage, kViewHtml, [](ReaderViewOptions& o) { o.blockImages = false; },
         false, true, true, true},
        {"html_view2_scripts_kept.html", HtmlMessage, kViewHtml, [](ReaderViewOptions& o) { o.blockScripts = false; },
         false, true, true, true},
        {"html_view2_no_blocking.html", HtmlMessage, kViewHtml,
         [](ReaderViewOptions& o) { o.blockScripts = o.blockImages = false; }, false, true, true, false},
        {"html_view2_online_images_blocked.html", HtmlMessage, kViewHtml,
         [](ReaderViewOptions& o) { o.blockOnlineImages = true; }, false, true, true, true},
        {"html_view2_own_sent.html", HtmlMessage, kViewHtml, none, true, true, true, true},
        {"html_view2_no_pictures.html", HtmlMessage, kViewHtml, [](ReaderViewOptions& o) { o.showPictures = false; },
         false, true, true, true},
        {"html_view5_wrapped.html", HtmlMessage, kViewWrappedText, none, false, true, false, false},
        {"plain_view1.txt", PlainMessage, kViewPlainText, none, false, false, true, false},
        {"plain_view2.html", PlainMessage, kViewHtml, none, false, true, false, true},
        {"plain_view2_urls_plain.html", PlainMessage, kViewHtml, [](ReaderViewOptions& o) { o.activateUrls = false; },
         false, true, false, true},
        {"plain_view5_wrapped.html", PlainMessage, kViewWrappedText, none, false, true, false, false},
        {"plain_view5_urls_plain.html", PlainMessage, kViewWrappedText,
         [](ReaderViewOptions& o) { o.activateUrls = false; }, false, true, false, false},
        {"sent_fixed_server_view2_own_sent.html", SentMessage, kViewHtml, none, true, true, true, true},
        {"long_view2.txt", LongMessage, kViewHtml, none, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Made anew for each case, so a change does not carry over to the next one.
        ReaderViewOptions options;
        c.change(options);
        // Header and body are chosen by the same chain of tests, so a new fixture has to be added
        // to both; otherwise it falls through to the long message.
        const std::string& header = c.fixture == HtmlMessage ? kHtmlHeader
            : c.fixture == PlainMessage                      ? kPlainHeader
            : c.fixture == SentMessage                       ? sentHeader
                                                             : longHeader;
        const std::string& body = c.fixture == HtmlMessage ? kHtmlBody
            : c.fixture == PlainMessage                    ? kPlainBody
            : c.fixture == SentMessage                     ? sentBody
                                                           : longBody;
        // The part list belongs to the HTML fixture alone. It adds three files to the folder,
        // which the file count below takes into account.
        const bool withParts = c.fixture == HtmlMessage;
        const Built built = Build(header, body, c.view, options, c.ownSent, withParts);
        ASSERT_TRUE(built.result.written);
        EXPECT_EQ(built.result.html, c.htmlFile);
        EXPECT_EQ(QFileInfo(built.result.path).fileName(), PreviewFileName(c.htmlFile));
        EXPECT_EQ(built.result.armCharsetTimer, c.charsetTimer);
        EXPECT_EQ(built.result.silent, c.silent);
        // Only the preview and the parts: the temporary name is gone.
        EXPECT_EQ(QDir(built.folder).entryList(QDir::Files).size(), (withParts ? 3 : 0) + 1);
        ExpectGolden(QString::fromLatin1(c.golden), built.bytes, built.folder);
    }
}

TEST_F(ReaderPreview, HtmlViewBlocksAndResolvesAsTheOptionsSay)
{
    // Default options: scripts and remote pictures are blocked, and the online service's pictures
    // are not.
    const Built built = Build(kHtmlHeader, kHtmlBody, kViewHtml, ReaderViewOptions());
    ASSERT_TRUE(built.bytes.startsWith(kUtf8Mark));
    const QString page = QString::fromUtf8(built.bytes.mid(3));
    // Charset names are compared in lower case because their case carries no meaning.
    EXPECT_EQ(built.result.charset.toLower(), u"iso-8859-2"_qs);
    // Finding these words shows that both steps worked: the quoted-printable text became bytes,
    // and the bytes were read as iso-8859-2.
    EXPECT_TRUE(page.contains(u"Zażółć gęślą jaźń"_qs));
    // Both spellings of the inline reference lead to the extracted file.
    EXPECT_EQ(page.count(u"src=\"logo.png\""_qs), 2) << page.toStdString();
    // No reference may be left in either spelling, since a browser could not resolve it from the
    // preview file.
    EXPECT_FALSE(page.contains(u"cid:"_qs, Qt::CaseInsensitive));
    EXPECT_FALSE(page.contains(u"http://images.example.net"_qs));
    EXPECT_FALSE(page.contains(u"<script"_qs, Qt::CaseInsensitive));
    // The tracking picture of the online service stays while its own option is off.
    EXPECT_TRUE(page.contains(u"src=\"http://tracker.test/CVOnline/mailwatch/mailwatch.php"_qs));
    // The page has its own links: no more are made.
    EXPECT_FALSE(page.contains(u"href=\"http://www.example.org/agenda"_qs));
    // Ordinary pictures are shown at the end; other files are not.
    EXPECT_TRUE(page.contains(u"<IMG SRC=\""_qs + QUrl::fromLocalFile(built.folder).toString(QUrl::FullyEncoded) +
                              u"/photo%201.png\"><BR>photo 1.png"_qs));
    // The text file is neither linked nor named in the page, although it was in the list of parts.
    EXPECT_FALSE(page.contains(u"notes.txt"_qs));
}

TEST_F(ReaderPreview, PlainMessageInHtmlViewIsEscapedWithBreaksAndLinks)
{
    const Built built = Build(kPlainHeader, kPlainBody, kViewHtml, ReaderViewOptions(), false, false);
    const QString page = QString::fromUtf8(built.bytes.mid(3));
    // The markup characters become entities first-hand text can show, and the line end becomes a
    // BR tag, so the message keeps its lines in the HTML view.
    EXPECT_TRUE(page.contains(u"Hello &lt;team&gt; &amp; friends,<BR>"_qs)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"href=\"http://www.example.org/agenda\""_qs, Qt::CaseInsensitive)) << page.toStdString();
    EXPECT_TRUE(page.contains(u"Cześć – Привет – 日本"_qs));
}

TEST_F(ReaderPreview, RawViewsHoldTheReceivedBytes)
{
    // The second line holds 0x80, 0x81 and 0xFF, so a raw view that decoded and encoded the text
    // again would be likely to change it.
    const std::string body = "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1\r\n\x80\x81\xFF\r\n";
    const std::string header = "Subject: raw\r\nContent-Type: text/plain; charset=iso-8859-2";
    const Built raw = Build(header, body, kViewRawText, ReaderViewOptions(), false, false);
    EXPECT_EQ(raw.bytes.toStdString(), body);
    EXPECT_FALSE(raw.result.html);
    const Built withHeaders = Build(header, body, kViewRawWithHeaders, ReaderViewOptions(), false, false);
    // The header is stored without a closing line break, so the expected file has two of them
    // before the body: one ends the last header line and one makes the blank line.
    EXPECT_EQ(withHeaders.bytes.toStdString(), header + "\r\n\r\n" + body);
    // Decoded, every character survives.
    const Built plain = Build(header, body, kViewPlainText, ReaderViewOptions(), false, false);
    EXPECT_TRUE(QString::fromUtf8(plain.bytes.mid(3)).contains(u"Zażółć gęślą jaźń"_qs));
    EXPECT_EQ(plain.result.charset.toLower(), u"iso-8859-2"_qs);
}

TEST_F(ReaderPreview, OnlyTheFirst10000CharactersDecideTheFileType)
{
    const std::string header = "Content-Type: text/html; charset=us-ascii";
    // With 12000 letters in front, the tag lies outside the examined part, and the HTML view falls
    // back to a text file.
    const Built late = Build(header, std::string(12000, 'x') + "<br>late", kViewHtml, ReaderViewOptions(), false, false);
    EXPECT_FALSE(late.result.html);
    EXPECT_EQ(QFileInfo(late.result.path).fileName(), u"email_preview.txt"_qs);
    // Here the tag takes positions 9990 to 9993 and so lies wholly inside the first 10000
    // characters.
    const Built early = Build(header, std::string(9990, 'x') + "<br>early", kViewHtml, ReaderViewOptions(), false, false);
    EXPECT_TRUE(early.result.html);

    struct Probe {
        const char16_t* text;
        bool html;
    };
    // The case of a tag does not matter, but its form does: a bare P tag counts and one with an
    // attribute does not. A body tag after a DOCTYPE is not enough either, so in the first probe
    // it is the HTML tag that decides.
    for (const Probe& p : {Probe{u"<HTML><body>", true}, Probe{u"a<BR>b", true}, Probe{u"<A HREF=\"x\">", true},
                           Probe{u"<P>", true}, Probe{u"<Head>", true}, Probe{u"<p class=x>", false},
                           Probe{u"<!DOCTYPE html><body>", false}, Probe{u"plain", false}})
        EXPECT_EQ(LooksLikeHtml(QString::fromUtf16(p.text)), p.html) << QString::fromUtf16(p.text).toStdString();
}

TEST_F(ReaderPreview, DamagedMessagesStillGiveAReadablePreview)
{
    struct Damaged {
        const char* what;
        std::string header;
        std::string body;
    };
    // Apart from the broken base64, each message holds the word Readable in plain letters, which
    // is what the check below looks for.
    const Damaged messages[] = {
        {"unterminated multipart", "Content-Type: multipart/mixed; boundary=\"b\"",
         "--b\r\nContent-Type: text/html\r\n\r\n<p>Readable part</p><p>cut of"},
        {"html only multipart", "Content-Type: multipart/mixed; boundary=\"b\"",
         "--b\r\nContent-Type: text/html\r\n\r\n<p>Readable part</p>\r\n--b--\r\n"},
        {"unknown charset", "Content-Type: text/html; charset=x-no-such-charset", "<p>Readable part</p>"},
        {"broken base64", "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64", "Readable part!!!***"},
        {"no header", "", "Readable part"},
        {"nul bytes", "Content-Type: text/plain", std::string("Readable part\0after", 19)},
    };
    for (const Damaged& m : messages) {
        SCOPED_TRACE(m.what);
        for (int view : {kViewPlainText, kViewHtml, kViewRawText, kViewRawWithHeaders, kViewWrappedText}) {
            SCOPED_TRACE(view);
            const Built built = Build(m.header, m.body, view, ReaderViewOptions(), false, false);
            ASSERT_TRUE(built.result.written);
            // Text that is not valid base64 has no fixed decoded form, so for that message the
            // decoded views only have to produce a file. The raw views do not decode and still
            // have to show the received text.
            if (std::string(m.what) != "broken base64" || view == kViewRawText || view == kViewRawWithHeaders) {
                EXPECT_TRUE(built.bytes.contains("Readable") || built.bytes.contains("UmVhZGFibGUg")) << built.bytes.toStdString();
            }
        }
    }
}

TEST_F(ReaderPreview, OwnTrackingTagsAreDisarmedForBothServers)
{
    // The footer and the hidden tag are tried with both server addresses, which gives four
    // combinations.
    for (const QString& server : {FixedTrackingServerAddress(), u"tracker.test"_qs}) {
        for (int type : {TRACK_FOOTER, TRACK_HIDDEN}) {
            SCOPED_TRACE(server.toStdString() + " type " + std::to_string(type));
            // The tag is made by the same function that sending uses, so a change in the shape of
            // the tag that the blocker no longer recognises shows up here.
            const QString sent = InsertTrackingTag(u"<HTML><BODY>Hello</BODY></HTML>"_qs, type, server, u"00000001-0002-0003-00000004"_qs);
            const QString shown = BlockOwnTrackingTags(sent);
            EXPECT_FALSE(shown.contains(u"<img src=\"http://"_qs + server)) << shown.toStdString();
            // The tag is disarmed by turning the space after img into an underscore. A browser
            // does not know such an element and loads nothing, while the address can still be read
            // in the source.
            EXPECT_TRUE(shown.contains(u"<img_src=\"http://"_qs + server + u"/CVOnline/mailwatch/mailwatch.php"_qs));
            EXPECT_TRUE(shown.contains(
                u"CVOnline tag has been blocked since you're opening your own message from \"Sent items\" folder."_qs));
            // The claim that the sender was notified has to go as well, since the reader is the
            // sender here.
            EXPECT_FALSE(shown.contains(u"has notified the sender"_qs));
            if (type == TRACK_HIDDEN) {
                EXPECT_FALSE(shown.contains(TrackingCommentLine()));
            }
        }
    }
    // Somebody else's server is not ours to touch.
    const QString foreign = InsertTrackingTag(u"<HTML><BODY>x</BODY></HTML>"_qs, TRACK_FOOTER, u"elsewhere.test"_qs, u"1"_qs);
    // The whole text has to come back unchanged, not just the picture.
    EXPECT_EQ(BlockOwnTrackingTags(foreign), foreign);
}

TEST_F(ReaderPreview, OnlineTrackingPictureSurvivesTheBlockerOnlyWhileAllowed)
{
    // Three pictures that differ in one point each: the service's host with its tracking path, the
    // same host with another path, and another host with a similar path. Only the first may stay,
    // so host and path both have to match.
    const QString html = u"<p><IMG SRC=\"http://tracker.test/CVOnline/mailwatch/mailwatch.php?srmid=1\">"
                         u"<img src=\"http://tracker.test/other.png\"><img src=\"http://evil.test/CVOnline/x.png\"></p>"_qs;
    CEmailHelperClient helper;
    ASSERT_TRUE(helper.IsAvailable());
    // SetUp has removed the stored option, so this call runs with the default, which lets the
    // tracking picture through.
    const QString kept = BlockExternalHtmlReferences(helper, html, u"blocked"_qs);
    EXPECT_TRUE(kept.contains(u"SRC=\"http://tracker.test/CVOnline/mailwatch/mailwatch.php?srmid=1\""_qs)) << kept.toStdString();
    EXPECT_FALSE(kept.contains(u"src=\"http://tracker.test/other.png"_qs));
    EXPECT_FALSE(kept.contains(u"src=\"http://evil.test"_qs));
    // Written straight to the registry while the same helper stays in use, so the blocker has to
    // read the option on each call and must not keep an earlier answer.
    WriteRegInt(u"Block_CVOnline_images", 1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString blocked = BlockExternalHtmlReferences(helper, html, u"blocked"_qs);
    EXPECT_FALSE(blocked.contains(u"SRC=\"http://tracker.test/CVOnline"_qs)) << blocked.toStdString();
}

TEST_F(ReaderPreview, HostileAttachmentNamesCannotLeaveTheirAttribute)
{
    ReaderAttachments parts(3);
    // The quote and angle bracket would end the src attribute if the name were copied as it is. In
    // the address they have to appear percent-encoded, as %22 and %3E.
    parts[0].fileName = u"a\"><script>x()</script>.png"_qs;
    // This id carries the cid: prefix, while the one in HtmlParts does not; references have to be
    // found in both forms.
    parts[0].contentId = u"cid:one"_qs;
    parts[0].type = 1;
    parts[1].fileName = u"b\" onerror=\"x().gif"_qs;
    parts[2].fileName = u"c <b>&amp;.jpg"_qs;
    // Both references, in lower and upper case, lead to the same encoded name.
    const QString replaced = ReplaceInlinePartReferences(u"<img src=\"cid:one\"><img src=\"CID:one\">"_qs, parts);
    EXPECT_EQ(replaced, u"<img src=\"a%22%3E%3Cscript%3Ex%28%29%3C%2Fscript%3E.png\">"
                        u"<img src=\"a%22%3E%3Cscript%3Ex%28%29%3C%2Fscript%3E.png\">"_qs);
    const QString appended = AppendPictureAttachments(u"<p>x</p>"_qs, parts, u"/tmp/f"_qs);
    EXPECT_FALSE(appended.contains(u"\" onerror"_qs));
    EXPECT_FALSE(appended.contains(u"<b>"_qs));
    // The name is plain text even where it looks like an entity, so its ampersand is escaped again
    // and &amp; comes out as &amp;amp;.
    EXPECT_TRUE(appended.contains(u"<BR>c &lt;b&gt;&amp;amp;.jpg\r\n"_qs)) << appended.toStdString();
    // A part of type 1 with a content id is not added at the end, even if the page has no
    // reference to it.
    EXPECT_EQ(AppendPictureAttachments(u"<p>x</p>"_qs, {parts[0]}, u"/tmp/f"_qs), u"<p>x</p>"_qs);

    // A shorter id does not eat into a longer one.
    ReaderAttachments ids(2);
    ids[0] = {u"short.png"_qs, {}, u"ab"_qs, 1, {}, {}};
    ids[1] = {u"long.png"_qs, {}, u"abc"_qs, 1, {}, {}};
    // The shorter id stands first in the list, yet cid:abc has to give long.png and not short.png
    // followed by a c. The mixed spelling Cid: and the unknown id x stay as they were.
    EXPECT_EQ(ReplaceInlinePartReferences(u"a:cid:abc cid:ab Cid:ab cid:x"_qs, ids), u"a:long.png short.png Cid:ab cid:x"_qs);
}

TEST_F(ReaderPreview, PicturesAreKnownByTheirExtension)
{
    // Only the last extension counts, in any letter case, so x.y.png is a picture.
    for (const char16_t* name : {u"a.jpeg", u"a.JPG", u"b.gif", u"c.bmp", u"d.Png", u"e.tiff", u"f.tif", u"x.y.png"})
        EXPECT_TRUE(IsPictureAttachment(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    // The name png has no dot and so no extension, and a.png.exe ends in another one.
    for (const char16_t* name : {u"png", u"a.png.exe", u"a.svg", u"a.", u"", u"a.webp"})
        EXPECT_FALSE(IsPictureAttachment(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
}

TEST_F(ReaderPreview, MenuCommandsStoreTheirOptionAndSayWhenToRebuild)
{
    // SetUp has cleared the stored values, so these are the defaults.
    ReaderViewOptions loaded = ReaderViewOptions::Load();
    // A missing image option blocks.
    EXPECT_TRUE(loaded.blockImages);
    EXPECT_TRUE(loaded.IsChecked(kCommandBlockImages));
    EXPECT_TRUE(loaded.IsEnabled(kCommandAllowOnlineImages));
    EXPECT_TRUE(loaded.IsChecked(kCommandHtml));
    EXPECT_FALSE(loaded.IsChecked(kCommandPlainText));

    struct Command {
        int command;
        int view;
        bool rebuild;
    };
    // The rows build on each other, because each toggle is stored and the next row loads it.
    // Scripts, images and online images are toggled twice and end where they began, which the
    // steps after the loop rely on; links are toggled three times.
    for (const Command& c : {Command{kCommandActivateUrls, kViewHtml, true}, Command{kCommandActivateUrls, kViewWrappedText, true},
                             Command{kCommandActivateUrls, kViewPlainText, false}, Command{kCommandBlockScripts, kViewHtml, true},
                             Command{kCommandBlockScripts, kViewWrappedText, false}, Command{kCommandBlockImages, kViewHtml, true},
                             Command{kCommandBlockImages, kViewRawText, false}, Command{kCommandAllowOnlineImages, kViewHtml, true},
                             Command{kCommandAllowOnlineImages, kViewRawWithHeaders, false}}) {
        SCOPED_TRACE(std::to_string(c.command) + " in view " + std::to_string(c.view));
        ReaderViewOptions options = ReaderViewOptions::Load();
        // Set in the object alone, so the stored view type does not change and the same has to be
        // done to the options loaded again below.
        options.viewType = c.view;
        const bool checked = options.IsChecked(c.command);
        // The result depends on the view: script blocking asks for a rebuild in the HTML view but
        // not in the wrapped view, while link activation does so in both.
        EXPECT_EQ(options.ApplyMenuCommand(c.command), c.rebuild);
        EXPECT_NE(options.IsChecked(c.command), checked);
        // Stored at once, so that the next reader starts with it.
        ReaderViewOptions next = ReaderViewOptions::Load();
        next.viewType = c.view;
        EXPECT_NE(next.IsChecked(c.command), checked);
    }
    ReaderViewOptions options = ReaderViewOptions::Load();
    ASSERT_TRUE(options.blockImages); // toggled twice above
    // This turns image blocking off, so the exception for online images has nothing left to apply
    // to and its menu entry is disabled.
    options.ApplyMenuCommand(kCommandBlockImages);
    EXPECT_FALSE(options.IsEnabled(kCommandAllowOnlineImages));
    // With -1 as the default, a value that was never written cannot pass for a stored 0.
    EXPECT_EQ(ReadRegInt(u"Block_hotlinked_images", -1, CALVORO_MAIN_KEY, HKEY_CURRENT_USER), 0);

    EXPECT_TRUE(options.ApplyMenuCommand(kCommandWrappedText));
    EXPECT_EQ(options.viewType, kViewWrappedText);
    // Choosing a view changes only the object, so without this call the next Load would still give
    // the HTML view.
    options.StoreViewType();
    EXPECT_EQ(ReaderViewOptions::Load().viewType, kViewWrappedText);
    // A number above the last view has to give the HTML view and not be taken over.
    WriteRegInt(u"Email_reader_view_type", 9, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(ReaderViewOptions::Load().viewType, kViewHtml);
}

TEST_F(ReaderPreview, AFileThatCannotBeReplacedStaysAndTheWindowKeepsRunning)
{
    const QString folder = HtmlTest::NewFolder();
    // A folder in the file's place cannot be deleted as a file.
    ASSERT_TRUE(QDir(folder).mkpath(u"email_preview.txt/inside"_qs));
    int pumped = 0;
    int stopped = 0;
    PreviewFileHooks hooks;
    // The hooks stand in for the window: they only count how often the builder asks for messages
    // to be handled and for navigation to stop.
    hooks.pumpMessages = [&] { ++pumped; };
    hooks.stopNavigation = [&] { ++stopped; };
    MAILDETAILS message = Message("Subject: x", "text");
    PreviewRequest request;
    request.viewType = kViewRawText;
    request.folder = folder;
    // No attachments are set, and the raw view is built without them.
    request.message = &message;
    const PreviewResult result = BuildPreviewFile(request, ReaderViewOptions(), hooks);
    EXPECT_FALSE(result.written);
    // The path is filled in even when the write failed, so the caller can still tell which file
    // was meant.
    EXPECT_EQ(result.path, QDir(folder).filePath(u"email_preview.txt"_qs));
    EXPECT_TRUE(QFileInfo(result.path).isDir());
    // Exactly 14 pumps are expected before the deletion is given up, with navigation stopped once.
    // A change to the number of attempts has to be made here too.
    EXPECT_EQ(pumped, 14);
    EXPECT_EQ(stopped, 1);

    // A plain old file is replaced at once, without pumping.
    pumped = 0;
    const QString old = QDir(folder).filePath(u"email_preview.html"_qs);
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    // Closing writes out the text and releases the handle, which could otherwise stand in the way
    // of the deletion.
    file.close();
    EXPECT_TRUE(DeletePreviewFile(old, hooks));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(pumped, 0);
}

TEST_F(ReaderPreview, PrintHeaderEscapesMarkupInHtmlOnly)
{
    // Sender and subject both contain markup characters, and the subject also has quotes, which
    // have to become &quot;.
    const QString html = BuildPrintHeader(u"A&B <a@b.c>"_qs, u"Mon 14"_qs, u"1 < 2 & \"3\""_qs, true);
    EXPECT_EQ(html, u"<table border=0><tr><td>From:<td>A&amp;B &lt;a@b.c&gt;\r\n<tr><td>Date and time:<td>Mon 14\r\n"
                    u"<tr><td>Subject:<td>1 &lt; 2 &amp; &quot;3&quot;</table><HR><BR>\r\n"_qs);
    // In the text form nothing is escaped. The percent signs show that a subject is not taken as a
    // format string: %s has to come out as it went in.
    const QString text = BuildPrintHeader(u"A&B <a@b.c>"_qs, u"Mon 14"_qs, u"100% %s"_qs, false);
    EXPECT_EQ(text, u"From: A&B <a@b.c>\r\nDate and time: Mon 14\r\nSubject: 100% %s\r\n--------\r\n\r\n"_qs);
}

TEST_F(ReaderPreview, PrintFilesKeepEveryCharacter)
{
    MAILDETAILS message = Message(kHtmlHeader, kHtmlBody);
    // The %c format depends on the locale, so the expected date is worked out the same way and not
    // written as fixed text.
    const QString date = message.dtDate.Format("%c");
    {
        const Built built = Build(kHtmlHeader, kHtmlBody, kViewHtml, ReaderViewOptions());
        QString printPath;
        // The print file is made from the preview already in the folder, so Build has to run
        // first.
        ASSERT_TRUE(BuildPrintFile(built.folder, true, message, built.result.charset, printPath));
        EXPECT_EQ(printPath, QDir(built.folder).filePath(u"email_print_preview.html"_qs));
        const QByteArray bytes = ReadFile(printPath);
        ASSERT_TRUE(bytes.startsWith(kUtf8Mark));
        const QString page = QString::fromUtf8(bytes.mid(3));
        EXPECT_TRUE(page.startsWith(BuildPrintHeader(message.sFrom, date, message.sSubject, true)));
        EXPECT_TRUE(page.contains(u"Spotkanie &lt;jutro&gt; &amp; &quot;dziś&quot; – łódź"_qs));
        // The preview's own mark is left out when its text is put behind the print header, so the
        // mark stands only at the start of the file.
        EXPECT_TRUE(page.endsWith(QString::fromUtf8(built.bytes.mid(3))));
    }
    {
        // A raw preview is read in the message's charset.
        const std::string body = "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1\r\n";
        const Built built = Build("Content-Type: text/plain; charset=iso-8859-2", body, kViewRawText,
                                  ReaderViewOptions(), false, false);
        QString printPath;
        // A raw preview has no mark to say how it is encoded, so the charset passed here decides
        // how the bytes are read. The result is written as UTF-8.
        ASSERT_TRUE(BuildPrintFile(built.folder, false, message, u"ISO-8859-2"_qs, printPath));
        const QString text = QString::fromUtf8(ReadFile(printPath).mid(3));
        EXPECT_EQ(text, BuildPrintHeader(message.sFrom, date, message.sSubject, false) + u"Zażółć gęślą jaźń\r\n"_qs);
    }
    QString untouched = u"unchanged"_qs;
    // A new folder holds no preview, so there is nothing to print: the call fails and leaves the
    // path variable as it was.
    EXPECT_FALSE(BuildPrintFile(HtmlTest::NewFolder(), true, message, QString(), untouched));
    EXPECT_EQ(untouched, u"unchanged"_qs);
}


TEST_F(ReaderPreview, AServerListThatCannotBeFetchedIsTriedOnceInARun)
{
    // Without the installation's list and without a network, every reference to the online
    // service would try the download again and report it in a box of its own.
    const QString list = QString::fromUtf16(GetUserDataPath()) + u"/Live_update.dat2"_qs;
    ASSERT_TRUE(QFile::rename(list, list + u".kept"_qs));
    // Points the download at a local port where no server is expected to answer, so the attempt
    // fails without using a network.
    ASSERT_TRUE(WriteRegString(UpdateSource::kSiteValue, u"http://127.0.0.1:9"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    ScriptedDialogPresenter presenter;
    // Catches the message boxes, so they can be counted and do not wait for a user.
    DialogService::SetPresenter(&presenter);
    const QString first = GetOnlineServerAddress();
    const QString second = GetOnlineServerAddress();
    // The presenter is a local object and has to be taken out before it is destroyed.
    DialogService::SetPresenter(nullptr);
    ASSERT_TRUE(QFile::rename(list + u".kept"_qs, list));
    // Even after the failed download there is an address to work with, and the second call gives
    // the same one.
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(second, first);
    // Two calls but one box: the failure is remembered, so the second call neither tries nor
    // reports again.
    EXPECT_EQ(presenter.Shown().filter(QStringLiteral("box|")).size(), 1) << presenter.Shown().join(u'\n').toStdString();
    // Once the list is there, its address serves again.
    EXPECT_EQ(GetOnlineServerAddress(), u"tracker.test"_qs);
}
