// A corpus of messages made for these tests: each with the text, HTML, charset and
// attachments that a reader must get from it.
#include "modules/mailhelper/AttachmentExtractor.h"
#include "modules/mailhelper/MimeBodyDecoder.h"
#include "modules/mailhelper/MimeDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Lets the literals below use \n while the code under test gets the CRLF line ends of mail. Input
// must not contain CRLF already, since \r\n would become \r\r\n.
std::string Crlf(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }
    return out;
}

// Header, body and both expected texts are written with \n and pass through Crlf before use. An
// empty charset means one that is set but empty; an unset one would read "<unset>" and fail.
struct Message {
    const char* name;
    const char* header;
    const char* body;
    const char* plain;   // expected plain text
    const char* html;    // expected HTML, or nullptr when the message has none
    const char* charset; // expected charset of the plain text
};

// The line end before a delimiter belongs to the delimiter, so part texts have no final break,
// while the single-part "just text\n" keeps its own. Without a plain part, the text is made from
// the HTML, and a leading <p> then gives a line break. An unknown transfer encoding leaves the
// text undecoded, and a part without a closing delimiter runs to the end of the body. The last
// literal is split before "e" because \x9Fe would be read as one escape.
const Message kCorpus[] = {
    {"alternative, quoted-printable parts",
     "Content-Type: multipart/alternative; boundary=\"alt-1\"\n",
     "--alt-1\nContent-Type: text/plain; charset=\"ISO-8859-2\"\nContent-Transfer-Encoding: quoted-printable\n\n"
     "Dobr=FD den=\n, sv=ECte\n--alt-1\nContent-Type: text/html; charset=\"ISO-8859-2\"\n"
     "Content-Transfer-Encoding: quoted-printable\n\n<p>Dobr=FD den</p>\n--alt-1--\n",
     "Dobr\xFD den, sv\xECte", "<p>Dobr\xFD den</p>", "iso-8859-2"},
    {"mixed > related > alternative, base64 HTML",
     "Content-Type: multipart/mixed; boundary=\"mix\"\n",
     "--mix\nContent-Type: multipart/related; boundary=\"rel\"\n\n--rel\n"
     "Content-Type: multipart/alternative; boundary=\"alt\"\n\n--alt\n"
     "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
     "PGI+SGFsbMO2PC9iPg==\n--alt--\n--rel\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n"
     "Content-ID: <img1@x>\n\niVBORw0=\n--rel--\n--mix\n"
     "Content-Type: application/pdf; name=\"r.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERg==\n--mix--\n",
     "Hall\xC3\xB6", "<b>Hall\xC3\xB6</b>", "utf-8"},
    {"single-part HTML, quoted-printable",
     "Content-Type: text/html; charset=windows-1251\nContent-Transfer-Encoding: quoted-printable\n",
     "<p>=CF=F0=E8=E2=E5=F2</p>", "\n\xCF\xF0\xE8\xE2\xE5\xF2", "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>", "windows-1251"},
    {"single-part plain, no charset", "Content-Type: text/plain\n", "just text\n", "just text\n", nullptr, ""},
    {"nested message/rfc822",
     "Content-Type: multipart/mixed; boundary=\"out\"\n",
     "--out\nContent-Type: message/rfc822; name=\"fwd\"\nContent-Transfer-Encoding: 7bit\n\n"
     "Subject: inner\nContent-Type: text/plain; charset=\"KOI8-R\"\nContent-Transfer-Encoding: 8bit\n\n"
     "\xF0\xD2\xC9\xD7\xC5\xD4\n--out--\n",
     "", nullptr, ""}, // the forwarded text is not the outer message's own
    {"transfer encoding before type, unquoted boundary",
     "Content-Type: multipart/alternative; boundary=b1\n",
     "MIME preamble\n--b1\nContent-Transfer-Encoding: quoted-printable\nContent-Type: text/plain; charset=utf-8\n\nA=3DB\n--b1--\n",
     "A=B", nullptr, "utf-8"},
    {"broken base64 and unknown encoding",
     "Content-Type: multipart/mixed; boundary=\"z\"\n",
     "--z\nContent-Type: text/plain\nContent-Transfer-Encoding: x-unknown\n\nhello=20world\n--z--\n", "hello=20world", nullptr,
     ""},
    {"boundary that never ends",
     "Content-Type: multipart/mixed; boundary=\"never\"\n",
     "--never\nContent-Type: text/html\n\n<i>cut</i> off", "cut off", "<i>cut</i> off", ""},
    {"blanks before colons, several charsets parameters, a tab after the colon",
     "Content-Type : multipart/alternative ; boundary = inner\n",
     "--inner\nContent-Type:\t text/plain;charset = \"UTF-8\" ; format=flowed\nContent-Transfer-Encoding : base64\n\n"
     "R3LDvMOfZQ==\n--inner--\n",
     "Gr\xC3\xBC\xC3\x9F""e", nullptr, "utf-8"},
};

} // namespace

TEST(MimeCorpus, PlainTextHtmlAndCharset)
{
    for (const Message& m : kCorpus) {
        const std::string header = Crlf(m.header);
        const std::string body = Crlf(m.body);
        SCOPED_TRACE(m.name);
        const MimeBodyDecoder::Result plain = MimeBodyDecoder::ConvertToPlainText(body, header, false);
        EXPECT_EQ(plain.text, Crlf(m.plain));
        EXPECT_EQ(plain.charset.value_or("<unset>"), m.charset);
        const MimeBodyDecoder::Result html = MimeBodyDecoder::ConvertToHtml(body, header, false);
        EXPECT_EQ(html.found, m.html != nullptr);
        // Without HTML the body comes back unchanged, so callers must look at found, not at
        // whether the text is empty.
        EXPECT_EQ(html.text, m.html ? Crlf(m.html) : body);
    }
}

TEST(MimeBodyDecoder, CharsetOfHeader)
{
    // An unquoted value is lowercased and ends at a semicolon or line end, while a quoted one
    // keeps its case. In the charset*= form the value follows the second apostrophe, so
    // us-ascii'en'KOI8-R gives koi8-r. A quote that is never closed stays in the result.
    const std::pair<const char*, const char*> cases[] = {
        {"Content-Type: text/plain; charset=UTF-8", "utf-8"},
        {"Content-Type: text/plain; charset=UTF-8\r\n", "utf-8"},
        {"Content-Type: text/plain; charset=UTF-8; format=flowed\r\n", "utf-8"},
        {"Content-Type: text/plain; charset=\"ISO-8859-2\"", "ISO-8859-2"},
        {"Content-Type: text/plain;\r\n\tcharset*=us-ascii'en'KOI8-R\r\n", "koi8-r"},
        {"Content-Type: text/plain; charset=\"open", "\"open"},
        {"Content-Type: text/plain", ""},
    };
    for (const auto& [header, charset] : cases)
        EXPECT_EQ(MimeDocument::CharsetOfHeader(header), charset) << header;
}

TEST(MimeBodyDecoder, CutsLongBodiesOnlyWhenAsked)
{
    const std::string header = "Content-Type: text/plain\r\n";
    // The limit and the cut length differ: 300000 characters pass whole, but 300001 are cut to
    // 250000, not to 300000.
    for (const auto& [size, cut, expected] : {std::tuple<size_t, bool, size_t>{300001, true, 250000},
                                             {300001, false, 300001}, {300000, true, 300000}})
        EXPECT_EQ(MimeBodyDecoder::ConvertToPlainText(std::string(size, 'a'), header, cut).text.size(), expected);
}

// The message itself is the file, so there is no text and the charset stays unset, unlike a text
// part without a charset, which gives an empty one. The HTML result is the body as it came, still
// in Base64.
TEST(MimeBodyDecoder, SingleAttachmentHasNoText)
{
    const std::string header = Crlf("Subject: s\nContent-Type: application/pdf; name=\"a.pdf\"\nContent-Transfer-Encoding: base64\n");
    const MimeBodyDecoder::Result plain = MimeBodyDecoder::ConvertToPlainText("JVBERg==", header, false);
    EXPECT_EQ(plain.text, "");
    EXPECT_FALSE(plain.charset.has_value());
    const MimeBodyDecoder::Result html = MimeBodyDecoder::ConvertToHtml("JVBERg==", header, false);
    EXPECT_FALSE(html.found);
    EXPECT_EQ(html.text, "JVBERg==");
}

// Bodies built to make a search walk back or forth over the whole message at every step.
TEST(MimeBodyDecoder, HostileBodiesFinishWithTheRightResult)
{
    // The only content-type field lies behind 4 million characters, so a search for it or back
    // from it crosses them all.
    std::string farField(4'000'000, 'x');
    farField += "\r\n\r\ncontent-type: text/html\r\n\r\n<p>x</p>";
    // 400000 bare "--" lines look like the start of a delimiter but carry no boundary name.
    std::string delimiters;
    for (int i = 0; i < 400'000; ++i)
        delimiters += "\r\n--\r\n";
    delimiters += "Content-Type: text/plain\r\n\r\nbody";
    // 20000 different boundary parameters inside the body; taking each as a real boundary and
    // searching for it would mean 20000 passes.
    std::string boundaries = "Content-Type: multipart/mixed; boundary=\"a\"\r\n\r\n";
    for (int i = 0; i < 20'000; ++i)
        boundaries += "boundary=\"b" + std::to_string(i) + "\"\r\n";
    // 100000 small named attachments separated by --q. They count as parts only under a header
    // that names q, which the last call of this test supplies.
    std::string parts;
    for (int i = 0; i < 100'000; ++i)
        parts += "\r\n--q\r\ncontent-transfer-encoding: base64\r\nContent-Type: a/b; name=\"n\"\r\n\r\nQUJD";

    // How fast they finish is measured in bench/; here they must finish with the right result.
    const std::string header = "Content-Type: multipart/mixed\r\n";
    // A multipart without a boundary has no parts to read.
    for (const std::string* body : {&farField, &delimiters, &boundaries, &parts}) {
        const MimeBodyDecoder::Result html = MimeBodyDecoder::ConvertToHtml(*body, header, false);
        EXPECT_FALSE(html.found);
        // Comparing sizes keeps a failure message to two numbers instead of megabytes of body.
        EXPECT_EQ(html.text.size(), body->size());
    }

    int count = 0;
    // The braces give the target folder and whether to write files. The parts body is left out
    // here because it is extracted below with its boundary.
    for (const std::string* body : {&farField, &delimiters, &boundaries})
        EXPECT_TRUE(AttachmentExtractor::Extract(header, *body, {"", false, {}}, count).empty());

    // Multiparts nested far deeper than any mail program writes them.
    std::string nested;
    // Level i is opened by --n<i> and declares boundary n<i+1>, so --n0 announces n1, and so on
    // down to n20000, where the only file sits.
    for (int i = 0; i < 20'000; ++i)
        nested += "--n" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=n" + std::to_string(i + 1) + "\r\n\r\n";
    nested += "--n20000\r\nContent-Type: text/plain; name=deep.txt\r\n\r\ndeep\r\n";
    const std::string nestedHeader = "Content-Type: multipart/mixed; boundary=n0\r\n";
    // The file at the bottom is not reached: extraction gives up on such depth and returns nothing
    // rather than failing.
    EXPECT_TRUE(AttachmentExtractor::Extract(nestedHeader, nested, {"", false, {}}, count).empty());
    EXPECT_EQ(MimeBodyDecoder::ConvertToPlainText(nested, nestedHeader, false).text, "");

    const auto records = AttachmentExtractor::Extract("Content-Type: multipart/mixed; boundary=q\r\n", parts,
                                                      {"", false, {}}, count);
    // The body offers 100000 parts, but the list stops at kMaxParts.
    EXPECT_EQ(records.size(), MimeDocument::kMaxParts);
    // Stops the test here, since front() and back() on an empty vector are undefined.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().fileName, "n");
    // The first file keeps its plain name and the second gets (2), so the 200th is "n (200)". This
    // literal depends on kMaxParts and must change with it.
    EXPECT_EQ(records.back().fileName, "n (200)") << "equal names are made unique";
}

namespace {

// Returns "<missing>" for a file that cannot be opened, so it is not mistaken for an empty one.
// The file is opened without text mode, so CRLF and other bytes are compared as stored.
std::string ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// The first part has no name and is message text; the eight after it are attachments, in the order
// of the expected table. They cover a named text part, an image known only by its Content-ID, a
// repeated name, and names with path characters, both plain and hidden in an encoded word.
const char* kAttachmentBody =
    "preamble\n--mix\nContent-Type: text/plain\n\nSee attached.\n"
    "--mix\nContent-Type: application/pdf; name=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\nJVBERi0xLjQK\n"
    "--mix\nContent-Type: text/plain; charset=\"utf-8\"; name=\"notes.txt\"\nContent-Transfer-Encoding: quoted-printable\n\n"
    "caf=C3=A9=\n!\n"
    "--mix\nContent-Transfer-Encoding: base64\nContent-Type: image/png\nContent-ID: <logo@x>\n\niVBORw==\n"
    "--mix\nContent-Type: message/rfc822; name=\"mail\"\nContent-Transfer-Encoding: 7bit\n\nSubject: hi\n\nx\n"
    "--mix\nContent-Type: application/octet-stream; name=\"../../.bashrc\"\nContent-Transfer-Encoding: base64\n\nZXZpbA==\n"
    "--mix\nContent-Type: application/pdf; name=\"report.pdf\"\nContent-Transfer-Encoding: base64\n\nc2Vjb25k\n"
    "--mix\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"a:b\\\\c/d.bin\"\n"
    "Content-Transfer-Encoding: 8bit\n\nraw\n"
    "--mix\nContent-Type: application/octet-stream; name=\"=?utf-8?q?=2E=2E=2Fx?=\"\nContent-Transfer-Encoding: 7bit\n\nenc\n"
    "--mix--\n";

} // namespace

TEST(AttachmentExtractor, ListsAndSavesEveryAttachmentInsideTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Files go into a subfolder, so the parent can be checked afterwards for anything that landed
    // outside.
    const QString folder = dir.path() + "/in";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Starts above zero to show that Extract adds to the counter instead of setting it.
    int count = 3;
    const auto records = AttachmentExtractor::Extract(
        Crlf("Content-Type: multipart/mixed; boundary=\"mix\"\n"), Crlf(kAttachmentBody),
        {folder.toStdString(), true, {}}, count);

    struct Expected {
        const char* name;
        const char* type;
        const char* contentId;
        const char* bytes;
    };
    // Path characters become _ and leading dots are dropped: ../../.bashrc turns into
    // .._.._.bashrc and then _.._.bashrc. The encoded name is decoded first, to ../x, and ends as
    // _x; cleaning it before decoding would let the slash through. The number for a repeated name
    // goes before the extension, and a message/rfc822 part gets .eml.
    const Expected expected[] = {
        {"report.pdf", "application/pdf", "", "%PDF-1.4\n"},
        {"notes.txt", "text/plain", "", "caf\xC3\xA9!"},
        {"logo@x", "image/png", "cid:logo@x", "\x89PNG"},
        {"mail.eml", "message/rfc822", "", "Subject: hi\r\n\r\nx"},
        {"_.._.bashrc", "application/octet-stream", "", "evil"},
        {"report (2).pdf", "application/pdf", "", "second"},
        {"a_b_c_d.bin", "application/octet-stream", "", "raw"}, // the quoted "\\" is one backslash
        {"_x", "application/octet-stream", "", "enc"},
    };
    // Must be an ASSERT, because the loop indexes expected by the size of records.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(records[i].fileName, expected[i].name);
        EXPECT_EQ(records[i].fileType.value_or("<unset>"), expected[i].type);
        EXPECT_EQ(records[i].contentId.value_or("<unset>"), expected[i].contentId);
        // A part counts as inline exactly when it has a Content-ID.
        EXPECT_EQ(records[i].isInline, *expected[i].contentId != '\0');
        EXPECT_EQ(ReadFile(folder + "/" + QString::fromStdString(expected[i].name)), expected[i].bytes);
    }
    EXPECT_EQ(count, 3 + 8);
    // Nothing was written beside or above the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"in"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 8);
}

TEST(AttachmentExtractor, CountsWithoutWritingAndSinglePartMessages)
{
    QTemporaryDir dir;
    // One counter runs through all the calls, so the later checks are on the running total.
    int count = 0;
    const std::string header = Crlf("Content-Type: multipart/mixed; boundary=\"mix\"\n");
    // With writing off but a folder given, all eight attachments are still counted and the folder
    // stays empty.
    AttachmentExtractor::Extract(header, Crlf(kAttachmentBody), {dir.path().toStdString(), false, {}}, count);
    EXPECT_EQ(count, 8);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // With an empty folder name nothing is added, so the total stays 8.
    AttachmentExtractor::Extract(header, Crlf(kAttachmentBody), {"", false, {}}, count);
    EXPECT_EQ(count, 8);
    // Files that cannot be written are not counted.
    const auto unwritten =
        AttachmentExtractor::Extract(header, Crlf(kAttachmentBody), {dir.filePath("missing").toStdString(), true, {}}, count);
    // The list of attachments does not depend on saving: all eight are returned although none
    // could be written, and only the counter shows the difference.
    EXPECT_EQ(unwritten.size(), 8u);
    EXPECT_EQ(count, 8);

    // For a message that is itself one attachment the name keeps its case, but type and content ID
    // stay unset, whereas the multipart records above have both set, even if empty.
    const auto single = AttachmentExtractor::Extract(
        Crlf("Subject: s\nContent-Type: application/PDF; name=\"Big.PDF\"\nContent-Transfer-Encoding: base64\n"), "JVBERg==",
        {dir.path().toStdString(), true, {}}, count);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].fileName, "Big.PDF");
    EXPECT_FALSE(single[0].fileType.has_value());
    EXPECT_FALSE(single[0].contentId.has_value());
    EXPECT_EQ(ReadFile(dir.path() + "/Big.PDF"), "%PDF");
}
