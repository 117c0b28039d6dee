// Reply, forward and re-edit pages and the bounce report, checked against golden texts,
// with the mail helper module the installation registers.
#include "foundation/RegistryAccess.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mailui/sending/BuildBounceReport.h"
#include "mailui/sending/CEmailReplyBody.h"
#include "mailui/sending/PlainTextToHtmlDocument.h"
#include "mailui/sending/WriteTextAsHtmlFile.h"
#include "mail/store/CEmailHelperClient.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {
// The busy cursor needs an application with a screen (offscreen in tests).
class Application : public testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for as long as it lives, so they have to
        // outlast this method; hence the statics.
        static int argc = 1;
        static char name[] = "sending_logic_test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process. If another environment has made one,
        // m_application stays null and TearDown leaves that object alone.
        if (!QCoreApplication::instance())
            m_application = std::make_unique<QApplication>(argc, argv);
    }
    // The application goes while the test program is still running, not during the destruction of
    // static objects after main.
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};
// Registered during static initialization, before the tests run. The test framework takes
// ownership of the environment and deletes it.
const auto* const g_application = testing::AddGlobalTestEnvironment(new Application);

std::string Text(const QString& text)
{
    return text.toStdString();
}

// Latin-1 turns each byte into one character, so the checks see the bytes of the file as written.
// A file that cannot be opened gives an empty string, which callers must rule out before they
// check that something is absent.
QString PageOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The header and body are raw source, while the sender, subject and date are set directly and need
// not agree with the header. Name and subject carry quotes and tags, so a page that copies them
// without escaping fails the checks.
MAILDETAILS Message(const std::string& header, const std::string& body)
{
    MAILDETAILS message;
    message.sRawHeader = header;
    // The body is passed as a C string, so a test body must not contain a zero byte.
    message.SetBody(body.c_str());
    message.sFrom = QStringLiteral("\"Eve <b>\" <eve@example.net>");
    message.sFromRaw = QStringLiteral("\"Eve <b>\" <eve@example.net>");
    message.sSenderName = QStringLiteral("Eve <b>");
    message.sSubject = QStringLiteral("Q&A \"><script>alert(1)</script>");
    message.sDateText = QStringLiteral("Mon, 14 Dec 2026 10:00:00 +0000");
    return message;
}

// The header stops without a line break after its last field, as the other headers in these tests
// do.
const std::string kMultipartHeader =
    "From: \"Eve <b>\" <eve@example.net>\r\nTo: me@example.org\r\nSubject: x\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"outer\"";
// The outer part holds a related part, with the page and its two pictures, and one attachment. In
// the page =3D stands for an equals sign, and the iso-8859-2 bytes B3, F3 and BC are the letters
// that the forward test expects as references 322, 243 and 378. The page also has a script and
// local file addresses in an image, a link with a leading space and upper case, and a style.
const std::string kMultipartBody =
    "--outer\r\nContent-Type: multipart/related; boundary=\"inner\"\r\n\r\n"
    "--inner\r\nContent-Type: text/html; charset=iso-8859-2\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
    "<html><head><script>steal()</script></head><body background=3D\"cid:bg1\" bgcolor=3D\"#ffffee\">"
    "<p>Witaj =B3=F3d=BC <img src=3D\"cid:pic1\"> <img src=3D\"file:///etc/passwd\">"
    "<a href=3D\" FILE:///home/u/.ssh/id_rsa\">key</a> <span style=3D\"background:url(file:///x.png)\">s</span></p>"
    "</body></html>\r\n"
    "--inner\r\nContent-Type: image/png\r\nContent-ID: <pic1>\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n"
    "--inner\r\nContent-Type: image/gif\r\nContent-ID: <bg1>\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lGODlh\r\n"
    "--inner--\r\n"
    "--outer\r\nContent-Type: application/octet-stream; name=\"notes.txt\"\r\n"
    "Content-Disposition: attachment; filename=\"notes.txt\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
    "aGVsbG8=\r\n--outer--\r\n";

class ReplyBody : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        // The tests expect HTML pages with face Verdana and size 3, so the settings are written
        // before each test and do not depend on what the registry held before.
        WriteRegString(u"SEND_MAIL_IN_PLAIN_TEXT", QStringLiteral("0"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"HTML_last_font", QStringLiteral("Verdana"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"HTML_last_font_size", QStringLiteral("3"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
};
} // namespace

TEST_F(ReplyBody, GoldenReplyForwardAndReeditPages)
{
    // The head with its title is dropped from all three pages, while the attributes of the BODY
    // tag move to the new BODY tag.
    const QString source = QStringLiteral("<html><head><title>t</title></head><body text=\"#000080\">"
                                          "<div>Hello <b>there</b> <img src=\"cid:a1\"></div></body></html>");
    // The blank in the file name must be percent-encoded in the address: "a 1.png" becomes
    // a%201.png.
    const QList<CEmailReplyBody::InlinePart> parts{{QStringLiteral("cid:a1"), QStringLiteral("a 1.png")}};
    QString charset;
    // A reply starts with an empty line in the user's font, then puts the message head and the
    // quoted body into a BLOCKQUOTE. Name and subject are escaped, so R&D <b> shows up as R&amp;D
    // &lt;b&gt;.
    const QString reply = CEmailReplyBody::ComposePage(
        source, QStringLiteral("iso-8859-2"), QStringLiteral("/tmp/m"), parts, QStringLiteral("me@example.org"),
        QStringLiteral("eve@example.net"), QStringLiteral("Eve & \"Co\" <x>"), QStringLiteral("Mon, 14 Dec 2026"),
        QStringLiteral("R&D <b>"), CEmailReplyBody::REPLY, charset);
    // A charset that is given comes back unchanged and is also named in the META tag.
    EXPECT_EQ(charset, QStringLiteral("iso-8859-2"));
    // All three modes must give this same inner text; they differ only in what stands around it.
    const QString inner = QStringLiteral("<div>Hello <b>there</b> <img src=\"file:///tmp/m/a%201.png\"></div>");
    EXPECT_EQ(Text(reply),
              Text(QStringLiteral("<HTML>\r\n<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\"> \t\t</HEAD>\r\n"
                             "<BODY text=\"#000080\">\r\n<DIV><FONT face=\"Verdana\" size=3>&nbsp;</FONT></DIV>"
                             "<BLOCKQUOTE style=\"PADDING-RIGHT: 0px; PADDING-LEFT: 5px; MARGIN-LEFT: 5px; BORDER-LEFT: #000000 2px solid; MARGIN-RIGHT: 0px\">\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\">----- Original Message ----- </DIV>\r\n"
                             " \t\t<DIV style=\"BACKGROUND: #e4e4e4; FONT: 10pt arial; font-color: black\"><B>From:</B> "
                             "<A title=\"eve@example.net\" href=\"mailto:eve@example.net\">Eve &amp; &quot;Co&quot; &lt;x&gt;</A> </DIV>\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\"><B>Recipient:</B> <A title=\"me@example.org\" href=\"mailto:me@example.org\">me@example.org</A> </DIV>\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\"><B>Sent:</B> Mon, 14 Dec 2026</DIV>\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\"><B>Subject:</B> R&amp;D &lt;b&gt;</DIV>\r\n"
                             " \t\t<DIV><BR></DIV>\r\n \t\t") +
                  inner + QStringLiteral("\r\n</BLOCKQUOTE></BODY></HTML>")));
    // A forward has the same head without the BLOCKQUOTE and says To: where a reply says
    // Recipient:. The empty charset makes the page name utf-8.
    const QString forward = CEmailReplyBody::ComposePage(
        source, QString(), QStringLiteral("/tmp/m"), parts, QStringLiteral("me@example.org"),
        QStringLiteral("eve@example.net"), QStringLiteral("Eve"), QStringLiteral("Mon, 14 Dec 2026"),
        QStringLiteral("Plan"), CEmailReplyBody::FORWARD, charset);
    EXPECT_EQ(Text(forward),
              Text(QStringLiteral("<HTML>\r\n<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"> \t\t</HEAD>\r\n"
                             "<BODY text=\"#000080\">\r\n<DIV><FONT face=\"Verdana\" size=3>&nbsp;</FONT></DIV>\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\">----- Original Message ----- </DIV>\r\n"
                             " \t\t<DIV style=\"BACKGROUND: #e4e4e4; FONT: 10pt arial; font-color: black\"><B>From:</B> "
                             "<A title=\"eve@example.net\" href=\"mailto:eve@example.net\">Eve</A> </DIV>\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\"><B>To:</B> <A title=\"me@example.org\" href=\"mailto:me@example.org\">me@example.org</A> </DIV>\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\"><B>Sent:</B> Mon, 14 Dec 2026</DIV>\r\n"
                             " \t\t<DIV style=\"FONT: 10pt arial\"><B>Subject:</B> Plan</DIV>\r\n"
                             " \t\t<DIV><BR></DIV>\r\n \t\t") +
                  inner + QStringLiteral("\r\n</BODY></HTML>")));
    // A page opened for editing again gets neither the empty font line nor the message head, so
    // the address, date and subject arguments can be empty.
    const QString reedit = CEmailReplyBody::ComposePage(source, QStringLiteral("utf-8"), QStringLiteral("/tmp/m"), parts,
                                                        QString(), QString(), QString(), QString(), QString(),
                                                        CEmailReplyBody::REEDIT, charset);
    EXPECT_EQ(Text(reedit), Text(QStringLiteral("<HTML>\r\n<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"> \t\t</HEAD>\r\n"
                                     "<BODY text=\"#000080\">\r\n") +
                          inner + QStringLiteral("\r\n</BODY></HTML>")));
}

TEST_F(ReplyBody, QuotedBodyPointsToThePartFilesAndLosesLocalFileAddresses)
{
    // The first reference is the beginning of the second. Replacing cid:a1 wherever it occurs
    // would turn cid:a10 into the address of one.png with a stray 0 behind it.
    const QList<CEmailReplyBody::InlinePart> parts{{QStringLiteral("cid:a1"), QStringLiteral("one.png")},
                                                   {QStringLiteral("cid:a10"), QStringLiteral("ten.png")}};
    // A reference matches in any case, and one without a part stays as it is. An attribute with a
    // local file address is removed whole, while its neighbours stay: the broken_scheme link keeps
    // its title. The scheme is recognized even when a line break, written as a character
    // reference, or a blank splits it. In a style only the address inside url() goes. The word
    // file: inside the path of an https address is no scheme and stays.
    const struct {
        const char* name;
        const char* body;
        const char* inner;
    } cases[] = {
        {"any_case", "<img src=\"CID:a1\">", "<img src=\"file:///tmp/m/one.png\">"},
        {"longest_reference", "<img src=\"cid:a10\"><img src=\"cid:A1\">",
         "<img src=\"file:///tmp/m/ten.png\"><img src=\"file:///tmp/m/one.png\">"},
        {"unknown_reference", "<img src=\"cid:b1\">", "<img src=\"cid:b1\">"},
        {"broken_scheme", "<a href=\"fi&#10;le:///etc/x\" title=\"t\">k</a>", "<a title=\"t\">k</a>"},
        {"unquoted", "<img src=file:///etc/x alt=p>", "<img alt=\"p\">"},
        {"style_address", "<p style=\"background: url( 'F ILE:///x.png' )\">s</p>", "<p style=\"background: url()\">s</p>"},
        {"other_schemes_stay", "<a href=\"https://example.org/file:x\">w</a>", "<a href=\"https://example.org/file:x\">w</a>"},
    };
    for (const auto& c : cases) {
        QString charset;
        // The re-edit mode is used because it adds nothing around the body, so the expected text
        // can be compared from the BODY tag to its end.
        const QString page = CEmailReplyBody::ComposePage(
            QStringLiteral("<html><body>%1</body></html>").arg(QString::fromLatin1(c.body)), QString(),
            QStringLiteral("/tmp/m"), parts, QString(), QString(), QString(), QString(), QString(),
            CEmailReplyBody::REEDIT, charset);
        EXPECT_TRUE(page.contains(QStringLiteral("<BODY>\r\n%1\r\n</BODY>").arg(QString::fromLatin1(c.inner))))
            << c.name << ": " << Text(page);
    }
}

TEST(AsciiWithCharacterReferences, EveryCharacterOutsideAsciiBecomesOneReference)
{
    // The angle brackets stay as they are: the function makes text ASCII and does not escape
    // markup. The last character here is a pair of two UTF-16 units and must give the single
    // reference 128512, not one for each half.
    QString text = QStringLiteral("a<\u0142>\U0001F600 ");
    text += QChar(0xD800); // a half pair stands for the replacement character
    text += QStringLiteral("z");
    // The lone half comes out as 65533, the number of the replacement character U+FFFD.
    EXPECT_EQ(AsciiWithCharacterReferences(text).toStdString(), "a<&#322;>&#128512; &#65533;z");
    EXPECT_EQ(AsciiWithCharacterReferences(QString()).toStdString(), "");
}

TEST_F(ReplyBody, ForwardOfARealMessageCarriesItsPartsAndNothingLocalOrActive)
{
    MAILDETAILS message = Message(kMultipartHeader, kMultipartBody);
    QString htmlPath, folder, charset, plain;
    // The old entry shows that the call replaces the list: afterwards it holds only the file of
    // this message.
    QStringList attachments{QStringLiteral("/old/attachment")};
    CEmailReplyBody body;
    ASSERT_TRUE(body.PrepareBody(htmlPath, attachments, folder, charset, plain, QStringLiteral("me@example.org"),
                                 message, CEmailReplyBody::FORWARD));
    ASSERT_FALSE(folder.isEmpty());
    // Only the real attachment is listed. The two pictures belong to the page and are reached
    // through its addresses instead.
    EXPECT_EQ(attachments, QStringList{folder + QStringLiteral("/notes.txt")});
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    // The charset comes from the HTML part, since the header of the whole message names none.
    EXPECT_EQ(charset, QStringLiteral("iso-8859-2"));
    const QString page = PageOf(htmlPath);
    // The checks for absent text below would pass on an empty page, so an unreadable file has to
    // stop the test here.
    ASSERT_FALSE(page.isEmpty());
    // The page is ASCII: other characters are references, whatever charset reads it.
    EXPECT_TRUE(page.contains(QStringLiteral("Witaj &#322;&#243;d&#378;"))) << page.toStdString();
    // Both references, the picture and the background, have matching parts, so none may be left
    // over.
    EXPECT_FALSE(page.contains(QStringLiteral("cid:"), Qt::CaseInsensitive)) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("file:///etc"), Qt::CaseInsensitive)) << page.toStdString();
    // This link differs from the plain form by a leading blank and an upper-case scheme, and must
    // be dropped all the same.
    EXPECT_FALSE(page.contains(QStringLiteral(".ssh"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("url(file"), Qt::CaseInsensitive)) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << page.toStdString();
    // Harmless attributes of the BODY tag survive next to the background that is rewritten.
    EXPECT_TRUE(page.contains(QStringLiteral("bgcolor=\"#ffffee\""))) << page.toStdString();
    // The folder is encoded in the same way as the addresses in the page; a plain path could
    // differ from them in characters that need encoding. Only the folder is compared, as the
    // picture parts bring no file names of their own.
    const QString folderUrl = QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(page.contains(QStringLiteral("background=\"") + folderUrl + u'/')) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"") + folderUrl + u'/')) << page.toStdString();
    // Markup in the sender's name and the subject is text.
    EXPECT_TRUE(page.contains(QStringLiteral("Eve &lt;b&gt;</A>"))) << page.toStdString();
    // The subject closes a quote and opens a script, so it must appear with every one of these
    // characters escaped.
    EXPECT_TRUE(page.contains(QStringLiteral("Q&amp;A &quot;&gt;&lt;script&gt;"))) << page.toStdString();

    // The same object and message are used again as a reply: it takes no attachments along and
    // gets a folder of its own, so it does not share files with the forward made before.
    QStringList replyAttachments;
    QString replyPath, replyFolder, replyCharset;
    ASSERT_TRUE(body.PrepareBody(replyPath, replyAttachments, replyFolder, replyCharset, plain,
                                 QStringLiteral("me@example.org"), message, CEmailReplyBody::REPLY));
    EXPECT_TRUE(replyAttachments.isEmpty());
    EXPECT_NE(replyFolder, folder);
    EXPECT_TRUE(PageOf(replyPath).contains(QStringLiteral("<B>Recipient:</B>")));
}

TEST_F(ReplyBody, PlainAndBrokenSourcesComeOutEscaped)
{
    // The plain text gets its markup characters escaped and its line end turned into a BR. The cut
    // multipart has no closing boundary, yet its HTML part is still found and preferred to the
    // plain one, as the unescaped p tag shows. A message without any header is treated as plain
    // text, so x<y becomes x&lt;y.
    const struct {
        const char* name;
        std::string header;
        std::string body;
        const char* expected;
    } cases[] = {
        {"plain", "From: eve@example.net\r\nContent-Type: text/plain; charset=us-ascii", "if a < b && c > d\r\nthen",
         "if a &lt; b &amp;&amp; c &gt; d<BR>"},
        {"cut_multipart", "From: eve@example.net\r\nContent-Type: multipart/alternative; boundary=\"b\"",
         "--b\r\nContent-Type: text/plain\r\n\r\n1 < 2 & 3\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>cut",
         "<p>cut"},
        {"no_header", "", "x<y", "x&lt;y"},
    };
    for (const auto& c : cases) {
        MAILDETAILS message = Message(c.header, c.body);
        // Message() fills in a display name; clearing it leads to the address being used as the
        // link text, which the last check looks for.
        message.sSenderName.clear();
        QString htmlPath, folder, charset, plain;
        QStringList attachments;
        CEmailReplyBody body;
        ASSERT_TRUE(body.PrepareBody(htmlPath, attachments, folder, charset, plain, QStringLiteral("me@example.org"),
                                     message, CEmailReplyBody::REPLY))
            << c.name;
        const QString page = PageOf(htmlPath);
        // Tags are compared without regard to case, since only the text and its escaping matter
        // here.
        EXPECT_TRUE(page.contains(QString::fromLatin1(c.expected), Qt::CaseInsensitive)) << c.name << "\n" << page.toStdString();
        // Without a display name the sender is shown by address.
        EXPECT_TRUE(page.contains(QStringLiteral(">eve@example.net</A>"))) << c.name << "\n" << page.toStdString();
    }
}

TEST(PlainTextToHtmlDocument, EscapesAndWrapsWithTheCharset)
{
    MAILDETAILS message = Message("Content-Type: text/plain; charset=iso-8859-1", "a<b> & \"c\"\r\nd");
    CEmailHelperClient helper;
    QString text;
    // With TRUE the text is an output: it is made from the body of the message, escaped, with a BR
    // before each line end, and the charset of the message goes into the META tag.
    PlainTextToHtmlDocument(text, message, TRUE, helper);
    EXPECT_EQ(text.toStdString(), QStringLiteral("<HTML><HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></HEAD><BODY>\r\n"
                                   "a&lt;b&gt; &amp; &quot;c&quot;<BR>\r\nd\r\n</BODY></HTML>").toStdString());
    text = QStringLiteral("<p>ready</p>");
    // With FALSE the text is an input that is already HTML: it is wrapped without escaping, no
    // charset is named and the body of the message does not appear.
    PlainTextToHtmlDocument(text, message, FALSE, helper);
    EXPECT_EQ(text, QStringLiteral("<HTML><HEAD></HEAD><BODY>\r\n<p>ready</p>\r\n</BODY></HTML>"));
}

TEST(BuildBounceReport, GoldenReport)
{
    // The report writes local time with its offset, so the zone is set for the expected +0000;
    // tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // The clock is held still, because the same moment appears in four places of the report and
    // must match to the second.
    Clock::SetNow(1797595200000LL); // Fri, 18 Dec 2026 12:00:00 UTC
    MAILDETAILS message = Message("From: Eve <eve@mail.example.net>\r\nTo: Bob <bob@example.org>\r\nSubject: hi", "x");
    message.sFrom = QStringLiteral("Eve <eve@mail.example.net>");
    // The line break inside the sender must not reach the report, where it would start a Bcc field
    // of its own. The expected To line has the break removed and the rest joined on.
    message.sFromRaw = QStringLiteral("Eve <eve@mail.example.net>\r\nBcc: injected@example.com");
    QString report, domain;
    // The list already has an entry to show that the call appends the sender's bare address and
    // keeps what was there, unlike the attachment list of PrepareBody.
    QStringList recipients{QStringLiteral("first@example.org")};
    ASSERT_TRUE(BuildBounceReport(message, report, domain, recipients));
    EXPECT_EQ(domain, QStringLiteral("mail.example.net"));
    EXPECT_EQ(recipients, (QStringList{QStringLiteral("first@example.org"), QStringLiteral("eve@mail.example.net")}));
    // The middle of the boundary is the sender's domain in capitals without its dots:
    // mail.example.net gives MAILEXAMPLENET.
    const QString boundary = QStringLiteral("------------Boundary-00=_MAILEXAMPLENET_WE199000000000");
    const QString date = QStringLiteral("Fri, 18 Dec 2026 12:00:00 +0000");
    EXPECT_EQ(report.toStdString(),
              (QStringLiteral("Date: ") + date + QStringLiteral("\r\nContent-Type: Multipart/report;\r\n\treport-type=\"delivery-status\";\r\n\tboundary=\"") +
                  boundary +
                  QStringLiteral("\"\r\nFrom: MAILER-DAEMON@mail.example.net (Mail Delivery Subsystem)\r\nAuto-Submitted: auto-generated (failure)\r\n"
                                 "To: Eve <eve@mail.example.net>Bcc: injected@example.com\r\nSubject: Undelivered mail: User unknown\r\nStatus: RO\r\n\r\n\r\n--") +
                  boundary +
                  QStringLiteral("\r\nContent-Description: Notification\r\nContent-Type: Text/Plain\r\n\r\n"
                                 "This is an automatically generated Delivery Status Notification.\r\n\r\nThe original message was received at ") +
                  date +
                  QStringLiteral("\r\nfrom example.org-smtpd\r\n\r\nI'm sorry to inform you that the message you have sent\r\n"
                                 "could not be delivered to one or more destinations.\r\n\r\n"
                                 "----- The following addresses had permanent delivery errors -----\r\n<bob@example.org>: (unrecoverable error)\r\n\r\n"
                                 "----- Transcript of session follows -----\r\nmail.local: unknown name: bob\r\n"
                                 "550 <bob@example.org>: User unknown in virtual mailbox table\r\n\r\n--") +
                  boundary +
                  QStringLiteral("\r\nContent-Description: Delivery error report\r\nContent-Disposition: inline\r\nContent-Type: Message/delivery-status\r\n\r\n"
                                 "Reporting-MTA: dns; mx1.example.org\r\nReceived-From-MTA: dns; mail.example.net-smtpd\r\nArrival-Date: ") +
                  date +
                  QStringLiteral("\r\nFinal-Recipient: rfc822; <bob@example.org>\r\nX-Actual-Recipient: rfc822; bob@example.org\r\n\r\n"
                                 "Action: failed\r\nStatus: 5.1.1\r\nLast-Attempt-Date: ") +
                  date +
                  QStringLiteral("\r\nDiagnostic-Code: smtp; 550 <bob@example.org>: User unknown in virtual mailbox table\r\n--") + boundary +
                  QStringLiteral("--")).toStdString());

    // A To without "@" takes the sender's domain for the "mx1." line.
    message.sRawHeader = "From: Eve <eve@mail.example.net>\r\nTo: undisclosed-recipients:;";
    ASSERT_TRUE(BuildBounceReport(message, report, domain, recipients));
    // The sender's domain is mail.example.net, so the line reads mx1.mail.example.net instead of
    // ending in an empty domain.
    EXPECT_TRUE(report.contains(QStringLiteral("Reporting-MTA: dns; mx1.mail.example.net\r\n"))) << report.toStdString();
    // The clock is shared by the whole program, so later tests get the real time back.
    Clock::UseSystemTime();
}
