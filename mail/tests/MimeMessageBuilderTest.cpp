/*
 * Builds mail messages from small bodies and files made on the spot, then compares them with what
 * went in, mostly after a parse by Python and otherwise as raw text. Build supplies one fixed
 * sender, subject and recipient set, so a test using it varies only the body, the files and the
 * two format switches; tests of refused input call BuildMimeMessage themselves. A built message
 * passes through ToSystemCodePage before it is parsed, so the active code page takes part in the
 * result. Two tests change process-wide state, the code page and the TZ variable, and put it back
 * at their end.
 */
#include "mail/smtp/MimeMessageBuilder.h"
#include "mail/smtp/MimeBoundarySet.h"
#include "foundation/CMultiLanguage.h"
#include "platform/CodePage.h"

#include "PythonMimeParser.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <ctime>

namespace {

// The file goes into the test home under the given name, and a second call with that name replaces
// the content. QFile closes when the function returns, so the bytes are written out before the
// caller hands the path to the builder. A failed open is recorded as a test failure, but the path
// is still returned.
QString WriteFile(const QString& name, const QByteArray& content)
{
    const QString path = QString::fromStdString(TestHome::Root()) + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// The format ends a text part with line breaks of its own.
std::string WithoutTrailingBreaks(std::string text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The content depends on the size alone, so a parsed payload can be compared byte for byte. It
// holds bytes that a text path would damage: index 0 gives NUL, 38 gives 266 & 0xFF = 10 (LF) and
// 75 gives 525 & 0xFF = 13 (CR). The i / 251 term shifts the pattern: from index 250 to 251 the
// value goes from 214 to 222, a step of 8 instead of 7.
QByteArray BinaryContent(int size)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Keeps the message text apart from the delivery addresses, because a Bcc recipient must be among
// the addresses but not in the text.
struct Built {
    QString message;
    QStringList recipients;
};

// Empty file lists are passed as null pointers. The To list alternates name and address, so its
// four strings are two people, and the second has his address as his name too; EmailAddressPair
// takes the address first. The build is checked with EXPECT, so after a failure the caller still
// gets whatever was filled in.
Built Build(const QStringList& attachments, const QStringList& inlineFiles, const QString& body, bool html,
            bool plainOnly = false)
{
    Built built;
    EXPECT_TRUE(BuildMimeMessage(built.message, built.recipients, attachments.isEmpty() ? nullptr : &attachments,
                                 inlineFiles.isEmpty() ? nullptr : &inlineFiles,
                                 EmailAddressPair(QStringLiteral("sender@example.org"), QStringLiteral("Sender")),
                                 QStringLiteral("Report"), body,
                                 {QStringLiteral("Anna"), QStringLiteral("anna@example.org"),
                                  QStringLiteral("bob@example.org"), QStringLiteral("bob@example.org")},
                                 {}, {QStringLiteral("hidden@example.org")}, {}, {}, html, plainOnly,
                                 QStringLiteral("iso-8859-1"), 0, QString(), TRUE));
    return built;
}

} // namespace

// Each structure parses with an independent parser to the parts and texts that went in.
TEST(MimeMessageBuilder, StructuresParseToTheSameParts)
{
    const QByteArray attachment = BinaryContent(10000);
    const QByteArray picture = BinaryContent(300);
    const QString attachmentPath = WriteFile(QStringLiteral("report.pdf"), attachment);
    const QString picturePath = WriteFile(QStringLiteral("photo.gif"), picture);
    // The last line has 85 characters and a non-ASCII letter, so this text needs quoted-printable.
    // The line that starts with a dot must come back with that one dot.
    const QString plainBody = QStringLiteral("Hello,\r\n.a line with a dot\r\nCaf\u00e9 ") + QString(80, u'x') + "\r\n";
    const QString htmlBody = QStringLiteral("<html><body><p>Hello <b>world</b> &amp; co</p>\r\n<img src=\"cid:cv_emoticonphoto.gif\"></body></html>");

    // The types are the leaf parts in the order the parser returns them, and outerType is the
    // container that opens the message. An HTML body yields two leaves, a plain text derived from
    // it and then the HTML itself, which is why the checks below use parts[0] and parts[1].
    struct Case {
        const char* name;
        QStringList attachments;
        QStringList inlineFiles;
        bool html;
        std::vector<std::string> types;
        const char* outerType;
    } cases[] = {
        {"plain", {}, {}, false, {"text/plain"}, "multipart/alternative"},
        {"html", {}, {}, true, {"text/plain", "text/html"}, "multipart/alternative"},
        {"attachment", {attachmentPath}, {}, false, {"text/plain", "application/pdf"}, "multipart/mixed"},
        {"inline", {}, {picturePath}, true, {"text/plain", "text/html", "image/gif"}, "multipart/related"},
        {"both", {attachmentPath}, {picturePath}, true, {"text/plain", "text/html", "image/gif", "application/pdf"},
         "multipart/mixed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built built = Build(c.attachments, c.inlineFiles, c.html ? htmlBody : plainBody, c.html);
        // The hidden address is delivered to although no Bcc field may show it.
        EXPECT_EQ(built.recipients, (QStringList{"anna@example.org", "bob@example.org", "hidden@example.org"}));
        EXPECT_FALSE(built.message.contains(u"Bcc:"));
        EXPECT_TRUE(built.message.startsWith(QStringLiteral("MIME-Version: 1.0\r\nContent-Type: ") + c.outerType));
        std::vector<ParsedPart> parts;
        std::string defects, headers;
        ASSERT_TRUE(ParseWithPython(ToSystemCodePage(built.message), parts, defects, headers));
        EXPECT_EQ(defects, "");
        // This has to be an ASSERT: the loop below indexes both lists with the same i, and the
        // HTML branch reads parts[1].
        ASSERT_EQ(parts.size(), c.types.size());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].contentType, c.types[i]);
        EXPECT_NE(headers.find("To: \"Anna\" <anna@example.org>,"), std::string::npos) << headers;
        EXPECT_NE(headers.find("From: \"Sender\" <sender@example.org>"), std::string::npos);
        // The picture's reference names the Content-ID the builder gave it.
        std::string contentId;
        for (const ParsedPart& part : parts)
            if (part.fileName == "photo.gif")
                contentId = part.contentId;
        if (c.html) {
            QString sentHtml = htmlBody;
            // Without an inline picture the reference must go out as it was written. The check
            // also protects substr(1, ...), which throws on an empty string; otherwise it cuts off
            // the angle brackets, turning <x@y> into x@y.
            if (!contentId.empty())
                sentHtml.replace(u"cid:cv_emoticonphoto.gif"_qs,
                                 QStringLiteral("cid:") + QString::fromStdString(contentId.substr(1, contentId.size() - 2)));
            EXPECT_EQ(parts[1].payload, ToSystemCodePage(sentHtml));
            // Tags and entities gone; the source's line breaks too.
            std::string text = WithoutTrailingBreaks(parts[0].payload);
            // Removes leading breaks, since only the words matter here. If nothing but breaks were
            // left, find_first_not_of would return npos and the erase would empty the text.
            text.erase(0, text.find_first_not_of("\r\n"));
            EXPECT_EQ(text, "Hello world & co");
        } else {
            // Both sides lose their trailing breaks, because the body ends in one itself.
            EXPECT_EQ(WithoutTrailingBreaks(parts[0].payload), WithoutTrailingBreaks(ToSystemCodePage(plainBody)));
            EXPECT_TRUE(built.message.contains(u"Content-Transfer-Encoding: quoted-printable"));
        }
        for (const ParsedPart& part : parts) {
            if (part.fileName == "report.pdf") {
                EXPECT_EQ(part.payload, attachment.toStdString());
            }
            if (part.fileName == "photo.gif") {
                EXPECT_EQ(part.payload, picture.toStdString());
                EXPECT_TRUE(QRegularExpression(u"^<cv_emoticon1\\.[0-9a-f]{16}@calvoro\\.invalid>$"_qs)
                                .match(QString::fromStdString(part.contentId))
                                .hasMatch())
                    << part.contentId;
            }
        }
    }
}

// Each inline picture gets a Content-ID of its own of the form local@domain, and the HTML body's
// references (the file name as written, or percent-encoded) name it.
TEST(MimeMessageBuilder, InlinePicturesGetTheirOwnContentIds)
{
    // The space and the accented letter make the written and the percent-encoded form of this name
    // differ: %20 is the space and %C3%A9 is the letter in UTF-8.
    const QString first = WriteFile(QStringLiteral("my photo\u00e9.gif"), BinaryContent(50));
    const QString second = WriteFile(QStringLiteral("a.gif"), BinaryContent(60));
    const QString html = QStringLiteral("<p><img src=\"cid:cv_emoticonmy photo\u00e9.gif\"><img src=\"cid:cv_emoticona.gif\">"
                                        "<img src=\"cid:cv_emoticonmy%20photo%C3%A9.gif\"></p>");
    const Built built = Build({}, {first, second}, html, true);
    std::vector<ParsedPart> parts;
    std::string defects, headers;
    ASSERT_TRUE(ParseWithPython(ToSystemCodePage(built.message), parts, defects, headers));
    // Text, HTML and then the two pictures in the order they were passed, so parts[2] belongs to
    // the first file and parts[3] to the second.
    ASSERT_EQ(parts.size(), 4u);
    // The capture leaves out the angle brackets, as a cid: reference does. Spaces and further @
    // signs are refused, so a raw file name with a space could not pass as an identifier.
    const QRegularExpression bareAddress(u"^<([^<>@\\s]+@[^<>@\\s]+)>$"_qs);
    const QRegularExpressionMatch a = bareAddress.match(QString::fromStdString(parts[2].contentId));
    const QRegularExpressionMatch b = bareAddress.match(QString::fromStdString(parts[3].contentId));
    ASSERT_TRUE(a.hasMatch()) << parts[2].contentId;
    ASSERT_TRUE(b.hasMatch()) << parts[3].contentId;
    EXPECT_NE(a.captured(1), b.captured(1));
    const QString sentHtml = QString::fromStdString(parts[1].payload);
    // The third reference is the encoded form of the first name and must resolve to the same
    // identifier, hence %1 twice.
    EXPECT_EQ(sentHtml, QStringLiteral("<p><img src=\"cid:%1\"><img src=\"cid:%2\"><img src=\"cid:%1\"></p>")
                            .arg(a.captured(1), b.captured(1)));
    // Another message, other identifiers.
    const Built again = Build({}, {first, second}, html, true);
    EXPECT_FALSE(again.message.contains(a.captured(1)));
}

// With plainOnly set, an attachment that is passed in is left out without failing the build. The
// charset label comes from the system code page, not from the iso-8859-1 that Build names, and the
// body follows the blank line unchanged.
TEST(MimeMessageBuilder, PlainTextOnlyCarriesMimeVersionAndNoStructure)
{
    const QString path = WriteFile(QStringLiteral("a.txt"), "abc");
    const Built built = Build({path}, {}, QStringLiteral("Just text\r\n"), false, true);
    EXPECT_TRUE(built.message.contains(u"\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset="_qs +
                                       CMultiLanguage::CharsetOfCodePage(int(GetACP())) +
                                       u"\r\nContent-Transfer-Encoding: 8bit\r\n"_qs));
    EXPECT_TRUE(built.message.endsWith(u"\r\n\r\nJust text\r\n"));
    EXPECT_FALSE(built.message.contains(u"NextPart"));
    EXPECT_FALSE(built.message.contains(u"a.txt"));
}

// A file that cannot be opened, or opens but cannot be read (this process's memory file
// fails every read at its start), stops the build: no message goes without it.
TEST(MimeMessageBuilder, MissingOrUnreadableFileStopsTheBuild)
{
    // A readable file comes first in the list, so the build fails only at the second one and must
    // still leave the message empty.
    const QString writeFile = WriteFile(QStringLiteral("fine.txt"), "fine");
    for (const QString& path : {QStringLiteral("/nonexistent/file.bin"), QStringLiteral("/proc/self/mem")}) {
        for (const bool asInline : {false, true}) {
            QString message;
            QStringList recipients;
            const QStringList files{writeFile, path};
            EXPECT_FALSE(BuildMimeMessage(message, recipients, asInline ? nullptr : &files, asInline ? &files : nullptr,
                                          EmailAddressPair("a@b.c"), "s", "b", {"x@y.z"}, {}, {}, {}, {}, FALSE, FALSE,
                                          "us-ascii", 0, QString(), TRUE))
                << path.toStdString();
            EXPECT_TRUE(message.isEmpty()) << path.toStdString();
        }
    }
}

// Line breaks in a name or subject stay inside their field; an address that cannot stand
// between angle brackets as it is stops the build, whichever field it is for.
TEST(MimeMessageBuilder, LineBreaksNeverLeaveAHeaderField)
{
    QString message;
    QStringList recipients;
    ASSERT_TRUE(BuildMimeMessage(message, recipients, nullptr, nullptr,
                                 EmailAddressPair("a@b.c", "Name\r\nBcc: evil@x.y"), "Hi\r\nBcc: evil@x.y", "body",
                                 {"x@y.z"}, {"Carl\nX-Evil: 1", "carl@y.z"}, {}, {}, {},
                                 FALSE, FALSE, "us-ascii", 0, "n@b.c", TRUE));
    // Only the part before the first blank line counts as header; the body may hold such text.
    const QString header = message.left(message.indexOf(u"\r\n\r\n"));
    for (const QString& line : header.split(QStringLiteral("\r\n")))
        EXPECT_FALSE(line.startsWith(u"Bcc:") || line.startsWith(u"X-Evil:")) << line.toStdString();
    // A bare line feed does not separate lines in the split above, so it is looked for on its own.
    EXPECT_FALSE(header.contains(u'\n' + QStringLiteral("Bcc")));

    // Put between angle brackets as it is, this would close the address and begin a Bcc field on
    // the next line.
    const QString hostile = QStringLiteral("x@y.z>,\r\nBcc: <evil@x.y");
    // A To list with one entry is a lone address, while two entries are name and address. In the
    // From case the hostile text comes first because EmailAddressPair starts with the address.
    struct Case {
        const char* name;
        EmailAddressPair from;
        QStringList to;
        QString notification;
    } cases[] = {
        {"single To", {"a@b.c"}, {hostile}, {}},
        {"paired To", {"a@b.c"}, {"Name", hostile}, {}},
        {"From", {hostile, "Name"}, {"x@y.z"}, {}},
        {"notification", {"a@b.c"}, {"x@y.z"}, hostile},
        {"comma", {"a@b.c"}, {"x@y.z,evil@x.y"}, {}},
        {"quote", {"a@b.c"}, {"\"x\"@y.z"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case would otherwise start with the message built successfully above.
        message.clear();
        recipients.clear();
        EXPECT_FALSE(BuildMimeMessage(message, recipients, nullptr, nullptr, c.from, "Hi", "body", c.to, {}, {}, {}, {},
                                      FALSE, FALSE, "us-ascii", 0, c.notification, TRUE));
        EXPECT_TRUE(message.isEmpty());
    }
}

// Texts go out labelled with the charset of their bytes: the system code page when it holds
// every character, UTF-8 when it does not; the charset the caller names is for the header.
TEST(MimeMessageBuilder, TextsAreLabelledWithTheCharsetOfTheirBytes)
{
    // The code page outlives this test, so the previous one is kept and set again at the end.
    const UINT page = GetACP();
    ASSERT_TRUE(SetSystemCodePage(1251));
    struct Case {
        const char* name;
        QString body;
        const char* charset;
    } cases[] = {
        {"fits the code page", QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440\r\n"), "windows-1251"},
        {"beyond the code page", QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d \u00e9\r\n"), "utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool plainOnly : {true, false}) {
            const Built built = Build({}, {}, c.body, false, plainOnly);
            // The plain message writes the charset bare, the multipart one puts it in quotes.
            EXPECT_TRUE(built.message.contains(QStringLiteral("charset=") + (plainOnly ? "" : "\"") + c.charset))
                << built.message.toStdString();
            std::vector<ParsedPart> parts;
            std::string defects, headers;
            ASSERT_TRUE(ParseWithPython(ToSystemCodePage(built.message), parts, defects, headers));
            ASSERT_EQ(parts.size(), 1u);
            const std::string payload = WithoutTrailingBreaks(parts[0].payload);
            // Decodes by the label under test, so a label that does not fit the bytes shows up as
            // wrong text.
            const QString decoded = std::string(c.charset) == "utf-8"
                                        ? QString::fromUtf8(payload.data(), qsizetype(payload.size()))
                                        : FromSystemCodePage(payload);
            EXPECT_EQ(decoded, c.body.trimmed());
        }
    }
    SetSystemCodePage(page);
}

TEST(MimeMessageBuilder, EachMessageGetsItsOwnBoundaries)
{
    // Both messages have the same input, so a difference between the boundaries cannot come from
    // the content.
    const Built first = Build({}, {}, QStringLiteral("one"), false);
    const Built second = Build({}, {}, QStringLiteral("one"), false);
    const QRegularExpression boundary(QStringLiteral("boundary=\"([^\"]+)\""));
    const QString a = boundary.match(first.message).captured(1);
    const QString b = boundary.match(second.message).captured(1);
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    // A stem that the content holds is never chosen.
    const MimeBoundarySet set = MimeBoundarySet::ChooseFor({QStringView(a)});
    // The earlier boundary serves as content here, and the new stem must not occur in it.
    EXPECT_FALSE(a.contains(set.Stem()));
}

TEST(MimeMessageBuilder, HeaderPieces)
{
    EXPECT_EQ(FormatPriorityHeader(1), "X-Priority: 1\r\n");
    // Of these four values only 1 and -1 leave the middle: -1 gives 5, while 0 and 2 both give 3.
    EXPECT_EQ(FormatPriorityHeader(-1), "X-Priority: 5\r\n");
    EXPECT_EQ(FormatPriorityHeader(0), "X-Priority: 3\r\n");
    EXPECT_EQ(FormatPriorityHeader(2), "X-Priority: 3\r\n");
    EXPECT_EQ(GetContentTypeForFile("photo.GIF"), "image/gif");
    EXPECT_EQ(GetContentTypeForFile("noextension"), "application/unknown");
    EXPECT_EQ(GetContentTypeForFile("file.unregistered-ext"), "application/unknown");

    QString value;
    QStringList recipients;
    // A name equal to its address is dropped, leaving the address in brackets. The other name is
    // encoded from its iso-8859-1 bytes 5A 6F EB, which are Wm/r in base64. The recipients receive
    // the addresses alone.
    FormatAddressList(value, {"a@b.c", "a@b.c", "Zo\u00eb", "zoe@b.c"}, &recipients, "iso-8859-1");
    EXPECT_EQ(value, "<a@b.c>,\r\n\t=?iso-8859-1?B?Wm/r?= <zoe@b.c>");
    EXPECT_EQ(recipients, (QStringList{"a@b.c", "zoe@b.c"}));
    // Three entries do not form name and address pairs; the result is empty, and the text of the
    // previous call is gone as well.
    FormatAddressList(value, {"a", "b", "c"}, &recipients, "iso-8859-1");
    EXPECT_EQ(value, "");

    QString text = QStringLiteral("x").repeated(76);
    QString encoding;
    ChooseTransferEncoding(text, encoding);
    EXPECT_EQ(encoding, "quoted-printable");
    // The limit applies to a line, not to the whole text: two lines of 75 stay 7bit, while a
    // single line of 76 does not.
    text = QStringLiteral("x").repeated(75) + "\r\n" + QStringLiteral("y").repeated(75);
    ChooseTransferEncoding(text, encoding);
    EXPECT_EQ(encoding, "7bit");

    // A UTF-8 character is never split between two words.
    const QString longName(40, QChar(0x0105));
    FormatAddressList(value, {longName, "n@b.c"}, nullptr, "utf-8");
    std::string joined;
    const QString words = value.left(value.indexOf(u" <"));
    for (const QString& word : words.split(QStringLiteral("\r\n\t"))) {
        // Skips the ten characters of =?utf-8?B? and drops the closing ?= as well, 12 in total. A
        // character cut in half would decode to U+FFFD in its word, even if the joined bytes were
        // right.
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12).toLatin1());
        EXPECT_EQ(QString::fromUtf8(bytes).count(QChar(0xFFFD)), 0);
        joined += bytes.toStdString();
    }
    EXPECT_EQ(joined, longName.toUtf8().toStdString());
}

// The zone carries its minutes.
TEST(MimeMessageBuilder, DateHeaderInZones)
{
    // One moment seen from four zones. St. John's is the case where the sign and the half hour
    // meet: 12:44 minus 3:30 is 09:14, and the offset must read -0330.
    struct Case {
        const char* zone;
        const char* expected;
    } cases[] = {
        {"UTC", "Date: Wed, 16 Dec 2026 12:44:22 +0000"},
        {"Asia/Kolkata", "Date: Wed, 16 Dec 2026 18:14:22 +0530"},
        {"America/St_Johns", "Date: Wed, 16 Dec 2026 09:14:22 -0330"},
        {"Europe/Warsaw", "Date: Wed, 16 Dec 2026 13:44:22 +0100"},
    };
    const char* old = getenv("TZ");
    // The value is copied because setenv may invalidate the text that getenv points to; afterwards
    // the old pointer serves only to tell whether TZ was set.
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        // The C library may keep the previous zone until tzset reads TZ again.
        tzset();
        EXPECT_EQ(FormatDateHeaderAt(1797425062), c.expected) << c.zone;
    }
    // An unset TZ is not the same as an empty one: unset means the system's own zone, so it has to
    // be removed again and not set to an empty text.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
