// Real-world variants of received mail, read by the helper and by Python's email package:
// the texts, HTML, attachment names and bytes, and senders must agree. The differences
// that remain are rules of the helper's own output, applied to Python's answer before the
// comparison: texts end at their first NUL, file names are made safe and distinct and get
// ".eml" for forwarded messages, a forwarded message without a file name is named by its
// subject, and a forwarded message is saved whole (its texts are compared by reading the
// saved file back).
#include "PythonEmailReader.h"

#include "modules/mailhelper/AttachmentExtractor.h"
#include "modules/mailhelper/AttachmentFileName.h"
#include "modules/mailhelper/EmailAddressParser.h"
#include "modules/mailhelper/HtmlTagStripper.h"
#include "modules/mailhelper/MimeBodyDecoder.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// One message for both readers. The name goes into the failure trace, so it should say what is
// unusual about the message.
struct Variant {
    const char* name;
    // Where a letter that is also a hex digit follows a hex escape, the literal is split, as in
    // \x9F""e; unsplit, the escape would take in the e as a further digit.
    const char* message; // written with LF; lineEnd replaces it
    // Entries that leave this out get CR LF. The two variants with bare LF and bare CR set it
    // themselves.
    const char* lineEnd = "\r\n";
};

// Base64 of "ABC" repeated holds the boundary name QUJD in the middle of its lines.
const Variant kVariants[] = {
    {"boundary name inside base64 and text, unquoted boundary",
     "From: Ann <ann@example.org>\nSubject: data\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=QUJD\n\n"
     "--QUJD\nContent-Type: text/plain; charset=us-ascii\n\nThe marker --QUJD stands inside this line.\n"
     "--QUJD\nContent-Type: application/octet-stream; name=abc.bin\nContent-Transfer-Encoding: base64\n\n"
     "QUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJD\nQUJDQUJD\n--QUJD--\n"},
    {"RFC 2231 names, format=flowed, no transfer encoding",
     "From: \"Bob\" <bob@example.org>\nContent-Type: multipart/mixed;\n boundary=\"------------8A3B\"\n\n"
     "This is a multi-part message in MIME format.\n--------------8A3B\n"
     "Content-Type: text/plain; charset=UTF-8; format=flowed\nContent-Transfer-Encoding: 8bit\n\nGr\xC3\xBC\xC3\x9F""e \n\n"
     "--------------8A3B\nContent-Type: application/pdf;\n name*=utf-8''na%C3%AFve%20report.pdf\n"
     "Content-Disposition: attachment;\n filename*=utf-8''na%C3%AFve%20report.pdf\nContent-Transfer-Encoding: base64\n\n"
     "JVBERi0xLjQK\n--------------8A3B\nContent-Type: text/plain; name=\"notes.txt\"\n"
     "Content-Disposition: attachment;\n filename*0*=iso-8859-1''r%E9sum;\n filename*1*=%E9.txt\n\nplain notes\n"
     "--------------8A3B\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"raw data.bin\"\n\n"
     "no encoding given\n--------------8A3B--\n"},
    {"odd blanks after colons and around equals signs, tab after colon",
     "From: c@example.org\nContent-Type:multipart/alternative;boundary = \"alt\" ;\n\n--alt\n"
     "Content-Type:\ttext/plain ;  charset = \"ISO-8859-2\"\nContent-Transfer-Encoding:   quoted-printable\n\n"
     "Dobr=FD den, =ZZ stays=\n and joins\n--alt\nContent-Type:   text/html; charset=iso-8859-2\n"
     "Content-Transfer-Encoding: quoted-printable\n\n<p>Dobr=FD den</p>\n--alt--\n"},
    {"missing closing delimiter",
     "From: d@example.org\nContent-Type: multipart/mixed; boundary=\"cut\"\n\n--cut\nContent-Type: text/plain\n\nfirst\n"
     "--cut\nContent-Type: image/png; name=\"dot.png\"\nContent-Transfer-Encoding: base64\n\niVBORw0KGgo=\n"},
    {"forwarded message with its own text and attachment; outer HTML only",
     "From: e@example.org\nContent-Type: multipart/mixed; boundary=\"out\"\n\n--out\nContent-Type: text/html; charset=utf-8\n\n"
     "<p>See below</p>\n--out\nContent-Type: message/rfc822\nContent-Disposition: inline\n\n"
     "From: inner@example.org\nSubject: Quarterly\nContent-Type: multipart/mixed; boundary=\"in\"\n\n--in\n"
     "Content-Type: text/plain; charset=utf-8\n\ninner text\n--in\nContent-Type: text/csv; name=\"q.csv\"\n\n1,2\n--in--\n"
     "\n--out--\n"},
    {"forwarded HTML newsletter under a plain note",
     "From: k@example.org\nContent-Type: multipart/mixed; boundary=\"o\"\n\n--o\nContent-Type: text/plain\n\nFYI\n"
     "--o\nContent-Type: message/rfc822; name=\"News.eml\"\n\nFrom: news@example.org\nSubject: News\n"
     "Content-Type: text/html; charset=utf-8\n\n<h1>News</h1>\n--o--\n"},
    {"related HTML with an inline picture named by Content-ID only",
     "From: \"Name <someone@fake.example>\" <real@example.com>\nContent-Type: multipart/related; boundary=\"rel\"; "
     "type=\"text/html\"\n\n--rel\nContent-Type: text/html; charset=\"utf-8\"\nContent-Transfer-Encoding: base64\n\n"
     "PGltZyBzcmM9ImNpZDpsb2dvQHgiPg==\n--rel\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n"
     "Content-ID: <logo@x>\n\nR0lGODlhAQABAAAAACw=\n--rel--\n"},
    {"encoded-word names from a common client",
     "From: =?utf-8?Q?Jos=C3=A9?= <jose@example.com>\nContent-Type: multipart/mixed;\n\tboundary=\"----=_NextPart_000_0012_01D\"\n\n"
     "------=_NextPart_000_0012_01D\nContent-Type: text/plain;\n\tcharset=\"windows-1252\"\nContent-Transfer-Encoding: quoted-printable\n\n"
     "Caf=E9\n------=_NextPart_000_0012_01D\nContent-Type: application/msword;\n\tname=\"=?iso-8859-1?Q?r=E9sum=E9.doc?=\"\n"
     "Content-Transfer-Encoding: base64\nContent-Disposition: attachment;\n\tfilename=\"=?iso-8859-1?Q?r=E9sum=E9.doc?=\"\n\n"
     "0M8R4KGxGuE=\n------=_NextPart_000_0012_01D--\n"},
    {"bare LF line ends",
     "From: f@example.org\nSubject: lf\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
     "caf=C3=A9 =ZZ\n",
     "\n"},
    {"bare CR line ends",
     "From: g@example.org\nSubject: cr\nContent-Type: multipart/mixed; boundary=\"m\"\n\n--m\nContent-Type: text/plain\n\n"
     "old client\n--m\nContent-Type: text/plain; name=\"a.txt\"\n\nattached\n--m--\n",
     "\r"},
    {"base64 with blanks, stray characters, missing padding and data after padding",
     "From: i@example.org\nContent-Type: multipart/mixed; boundary=\"b64\"\n\n--b64\nContent-Type: text/plain\n\nsee files\n"
     "--b64\nContent-Type: application/octet-stream; name=\"loose.bin\"\nContent-Transfer-Encoding: BASE64\n\n"
     "QUJD\n QUJD!\n\tQU JD QUI\n--b64\nContent-Type: application/octet-stream; name=\"early.bin\"\n"
     "Content-Transfer-Encoding: base64\n\nQUI=QUJD\n--b64--\n"},
    {"single attachment message",
     "From: h@example.org\nContent-Type: application/zip; name=\"Archive.ZIP\"\nContent-Transfer-Encoding: base64\n\nUEsDBA==\n"},
    {"single HTML message with a group sender",
     "From: Team: Lee <lee@example.org>, kim@example.org;\nContent-Type: text/html; charset=windows-1251\n"
     "Content-Transfer-Encoding: quoted-printable\n\n<b>=CF=F0=E8</b>\n"},
};

// Replaces each LF and copies every other character, so "a\nb" with CR LF becomes "a\r\nb". The
// texts must therefore not contain CR themselves, or it would be doubled.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += lineEnd;
        else
            out.push_back(c);
    }
    return out;
}

// Applied to Python's answers only, never to the helper's, so that a helper text running on past a
// NUL still shows up as a difference.
std::string UpToNul(std::string text)
{
    // Without a NUL, find gives npos, the largest size_t, and min picks the current size, so the
    // text stays whole. With "ab", NUL, "c" the size becomes 2.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

std::string ReadFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that was never written apart from one that is empty; an empty string
    // would make the two look alike.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// The header and body as the store hands them over: split at the first CR LF CR LF, or
// all header when there is none.
std::pair<std::string, std::string> Split(const std::string& message)
{
    // In the variants with bare LF or bare CR this sequence never occurs, so the whole message
    // goes to the helper as header with an empty body, and the helper has to find the body there.
    const size_t blank = message.find("\r\n\r\n");
    if (blank == std::string::npos)
        return {message, {}};
    // The four skipped characters are the end of the last header line and the blank line, so the
    // header comes without its final line end: "A: 1", CR LF CR LF, "x" gives "A: 1" and "x".
    return {message.substr(0, blank), message.substr(blank + 4)};
}

// Gives the value of the first "From: " in the message, without the blank after the colon. The
// message must contain that text; every variant starts with it, so the value starts at offset 6
// and a forwarded message's own sender is not picked up.
std::string FromField(const std::string& message)
{
    const size_t start = message.find("From: ") + 6;
    // Stopping at either CR or LF makes this work for all three kinds of line end.
    return message.substr(start, message.find_first_of("\r\n", start) - start);
}

} // namespace

TEST(MimeFidelity, AgreesWithPythonsEmailPackage)
{
    // Attachment names go through the system code page on their way to the expected name and back
    // to a path. Fixing it at 1252, which has the é and ï used in the variants, keeps the result
    // independent of the code page set before.
    SetSystemCodePage(1252);
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.name);
        const std::string message = WithLineEnds(variant.message, variant.lineEnd);
        PythonReading python;
        // A failure here leaves the whole test, so the variants after this one are not run.
        ASSERT_TRUE(ReadWithPython(message, python));
        const auto [header, body] = Split(message);

        // The body comes first here, while AttachmentExtractor::Extract below takes the header
        // first. Both are strings of the same type, so the compiler would not notice a swap.
        const MimeBodyDecoder::Result plain = MimeBodyDecoder::ConvertToPlainText(body, header, false);
        // The helper's plain text has three sources in this order: the text Python found, else its
        // HTML with the tags stripped, else nothing. The charset is compared only where the text
        // itself comes from a plain part.
        if (python.plain) {
            EXPECT_EQ(plain.text, UpToNul(python.plain->bytes));
            // The helper's charset is put in lower case before the comparison, so that a header's
            // "ISO-8859-2" matches "iso-8859-2". A missing charset counts as the empty string.
            EXPECT_EQ(QString::fromStdString(plain.charset.value_or("")).toLower().toStdString(), python.plain->charset);
        } else if (python.html) {
            EXPECT_EQ(plain.text, HtmlTagStripper::StripTags(UpToNul(python.html->bytes), false));
        } else {
            EXPECT_EQ(plain.text, "");
        }
        const MimeBodyDecoder::Result html = MimeBodyDecoder::ConvertToHtml(body, header, false);
        // Checked outside the branch below, so that HTML reported by the helper where Python has
        // none fails as well.
        EXPECT_EQ(html.found, python.html.has_value());
        if (python.html) {
            EXPECT_EQ(html.text, UpToNul(python.html->bytes));
            EXPECT_EQ(QString::fromStdString(html.charset.value_or("")).toLower().toStdString(), python.html->charset);
        }

        // Each variant gets its own folder, removed at the end of the round, so equal file names
        // in different messages cannot meet.
        QTemporaryDir folder;
        int count = 0;
        const auto records =
            AttachmentExtractor::Extract(header, body, {folder.path().toStdString(), true, {}}, count);
        // Must be fatal, because the loop below uses one index for both lists. It also fixes the
        // order: attachment i of the helper is compared with attachment i of Python.
        ASSERT_EQ(records.size(), python.attachments.size());
        EXPECT_EQ(count, int(records.size()));
        // Lives outside the loop so that Distinct can take the names of this message's earlier
        // attachments into account.
        std::set<std::string> taken;
        for (size_t i = 0; i < records.size(); ++i) {
            const PythonReading::Attachment& expected = python.attachments[i];
            SCOPED_TRACE(expected.name);
            // Builds the expected name from the inside out: into the system code page, made clean,
            // ".eml" added for a forwarded message, and made distinct last. Distinct has to see
            // the final name, because adding an extension afterwards could make two names equal
            // again.
            const std::string name = AttachmentFileName::Distinct(
                AttachmentFileName::AppendEmlExtension(
                    AttachmentFileName::Clean(AttachmentExtractor::ToSystemCodePage(expected.name)),
                    expected.isForwarded ? "message/rfc822" : ""),
                taken);
            EXPECT_EQ(records[i].fileName, name);
            // The name is in the system code page, so it is converted back before it becomes part
            // of a Qt path.
            const std::string saved = ReadFile(QDir(folder.path()).filePath(FromSystemCodePage(name)));
            // A forwarded message is on disk with its own header, so it is split and decoded like
            // the outer message, and its texts are compared instead of its raw bytes.
            if (expected.isForwarded) {
                const auto [innerHeader, innerBody] = Split(saved);
                // Plain text is compared only when Python found some. A forwarded message with
                // HTML alone, such as the newsletter, is checked through the HTML part below.
                if (expected.forwardedPlain) {
                    EXPECT_EQ(MimeBodyDecoder::ConvertToPlainText(innerBody, innerHeader, false).text,
                              UpToNul(expected.forwardedPlain->bytes));
                }
                const MimeBodyDecoder::Result innerHtml = MimeBodyDecoder::ConvertToHtml(innerBody, innerHeader, false);
                EXPECT_EQ(innerHtml.found, expected.forwardedHtml.has_value());
                if (expected.forwardedHtml) {
                    EXPECT_EQ(innerHtml.text, UpToNul(expected.forwardedHtml->bytes));
                }
            } else {
                // Ordinary attachments must match byte for byte. This is where the variants with
                // loose base64 and without a transfer encoding take effect.
                EXPECT_EQ(saved, expected.bytes);
            }
        }

        // The field goes in undecoded, with its quoted names, encoded words and group syntax. One
        // variant has an address in angle brackets inside the quoted display name, ahead of the
        // real one.
        EXPECT_EQ(WideToUtf8(EmailAddressParser::ExtractRawAddress(Utf8ToWide(FromField(message)))), python.sender);
    }
}
