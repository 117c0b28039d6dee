// Mailto links as other programs hand them over: RFC 6068's examples, links seen in real
// pages, and hostile ones.
#include "mailui/sending/CMailtoParser.h"
#include "mailui/sending/UrlDecodeText.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {
// One link and the five fields expected from it. The link is a narrow string because other
// characters arrive in it as percent escapes; the expected texts are UTF-16, so they can hold the
// decoded letters.
struct MailtoCase {
    const char* name;
    const char* link;
    const char16_t* to;
    const char16_t* cc;
    const char16_t* bcc;
    const char16_t* subject;
    const char16_t* body;
};

// The rows fix these rules. In header fields a CR, LF or NUL turns into one space, so %0D%0A
// leaves two. In the body a lone %0A grows to CRLF and a tab stays. An address in the path and one
// in to= are joined with "; ". Escapes that are not valid UTF-8 are read as Latin-1, so %E9 gives
// é just as %C3%A9 does. Broken escapes such as %G1 or a final % stay as typed, and + is not a
// space. Fields are split before decoding, so %26cc%3D remains part of the subject.
const MailtoCase kCases[] = {
    // RFC 6068, section 6.
    {"rfc_plain", "mailto:chris@example.com", u"chris@example.com", u"", u"", u"", u""},
    {"rfc_subject", "mailto:infobot@example.com?subject=current-issue", u"infobot@example.com", u"", u"",
     u"current-issue", u""},
    {"rfc_body", "mailto:infobot@example.com?body=send%20current-issue", u"infobot@example.com", u"", u"", u"",
     u"send current-issue"},
    {"rfc_body_lines", "mailto:infobot@example.com?body=send%20current-issue%0D%0Asend%20index",
     u"infobot@example.com", u"", u"", u"", u"send current-issue\r\nsend index"},
    {"rfc_to_field", "mailto:?to=joe@example.com&cc=bob@example.com&body=hello", u"joe@example.com",
     u"bob@example.com", u"", u"", u"hello"},
    {"rfc_two_to", "mailto:addr1@an.example,addr2@an.example", u"addr1@an.example,addr2@an.example", u"", u"", u"",
     u""},
    {"rfc_to_joins", "mailto:addr1@an.example?to=addr2@an.example", u"addr1@an.example; addr2@an.example", u"", u"",
     u"", u""},
    {"rfc_utf8_subject", "mailto:user@example.org?subject=caf%C3%A9", u"user@example.org", u"", u"", u"caf\u00e9",
     u""},
    {"rfc_percent_in_address", "mailto:%22not%40me%22@example.org", u"\"not@me\"@example.org", u"", u"", u"", u""},
    // Links from real pages.
    {"upper_case_keys", "MAILTO:Sales@Example.COM?SUBJECT=Price%20List&Body=Hi", u"Sales@Example.COM", u"", u"",
     u"Price List", u"Hi"},
    {"question_cc", "mailto:a@example.org?cc=b@example.org", u"a@example.org", u"b@example.org", u"", u"", u""},
    {"bcc_and_cc", "mailto:a@example.org?bcc=c@example.org&cc=b@example.org", u"a@example.org", u"b@example.org",
     u"c@example.org", u"", u""},
    {"plus_stays", "mailto:a+tag@example.org?subject=1+1", u"a+tag@example.org", u"", u"", u"1+1", u""},
    {"lone_lf", "mailto:a@example.org?body=one%0Atwo", u"a@example.org", u"", u"", u"", u"one\r\ntwo"},
    {"latin1_escape", "mailto:a@example.org?subject=caf%E9", u"a@example.org", u"", u"", u"caf\u00e9", u""},
    {"key_escaped_in_value", "mailto:a@example.org?subject=x%26cc%3Devil@example.org", u"a@example.org", u"", u"",
     u"x&cc=evil@example.org", u""},
    {"attach_ignored", "mailto:a@example.org?attach=/home/user/.ssh/id_rsa&subject=hi", u"a@example.org", u"", u"",
     u"hi", u""},
    // Hostile links: no field may carry a header line of its own.
    {"subject_injection", "mailto:a@example.org?subject=hi%0D%0ABcc:%20spy@example.net", u"a@example.org", u"", u"",
     u"hi  Bcc: spy@example.net", u""},
    {"to_injection", "mailto:a@example.org%0D%0ABcc:spy@example.net", u"a@example.org  Bcc:spy@example.net", u"",
     u"", u"", u""},
    {"cc_injection", "mailto:a@example.org?cc=b@example.org%0ABcc:spy@example.net", u"a@example.org",
     u"b@example.org  Bcc:spy@example.net", u"", u"", u""},
    {"bcc_injection", "mailto:a@example.org?bcc=b@example.org%0D%0AX:%20y", u"a@example.org", u"",
     u"b@example.org  X: y", u"", u""},
    {"nul", "mailto:a@example.org%00b?subject=x%00y&body=p%00q", u"a@example.org b", u"", u"", u"x y", u"p q"},
    {"bad_escape", "mailto:a@example.org?subject=100%G1", u"a@example.org", u"", u"", u"100%G1", u""},
    {"cut_escape", "mailto:a@example.org?subject=50%2", u"a@example.org", u"", u"", u"50%2", u""},
    {"cut_escape_end", "mailto:a@example.org?subject=50%", u"a@example.org", u"", u"", u"50%", u""},
    {"overlong_utf8", "mailto:a@example.org?subject=%C0%AF", u"a@example.org", u"", u"", u"\u00c0\u00af", u""},
    {"surrogate_utf8", "mailto:a@example.org?subject=%ED%A0%80", u"a@example.org", u"", u"", u"\u00ed\u00a0 ",
     u""},
    {"escaped_tab_in_body", "mailto:a@example.org?body=a%09b", u"a@example.org", u"", u"", u"", u"a\tb"},
};

// Carries no state of its own; it exists to hand the table's rows to the test below.
class MailtoTable : public testing::TestWithParam<MailtoCase> {};

TEST_P(MailtoTable, FieldsAsTheLinkMeantThem)
{
    const MailtoCase& c = GetParam();
    const MailtoFields fields = ParseMailtoText(QString::fromLatin1(c.link));
    EXPECT_EQ(fields.to, QString::fromUtf16(c.to));
    EXPECT_EQ(fields.cc, QString::fromUtf16(c.cc));
    EXPECT_EQ(fields.bcc, QString::fromUtf16(c.bcc));
    EXPECT_EQ(fields.subject, QString::fromUtf16(c.subject));
    EXPECT_EQ(fields.body, QString::fromUtf16(c.body));
    // Checked apart from the expected texts, so a row added with a wrong expectation still cannot
    // let a line break or NUL into a header. The body is left out because line breaks belong
    // there.
    for (const QString& header : {fields.to, fields.cc, fields.bcc, fields.subject})
        EXPECT_FALSE(header.contains(u'\r') || header.contains(u'\n') || header.contains(QChar(0)));
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores; googletest refuses others.
INSTANTIATE_TEST_SUITE_P(Links, MailtoTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MailtoCase>& info) { return std::string(info.param.name); });

TEST(CMailtoParser, KeysMatchInAnyCaseAndPositionsSurviveLettersThatGrowWhenLowered)
{
    // "İ" lower-cases to two characters; the key after it must still cut the right value.
    CMailtoParser parser;
    // In this text the "?" is at index 22; in a lower-cased copy the three letters take six places
    // and it moves to 25. Positions found in such a copy would cut the original three characters
    // too late.
    parser.SetText(QStringLiteral("mailto:\u0130\u0130\u0130@example.org?SUBJECT=Ab"));
    EXPECT_EQ(parser.GetBetween(QStringLiteral("mailto:"), QStringLiteral("?")), QStringLiteral("\u0130\u0130\u0130@example.org"));
    // The key is passed in both forms, after "&" and after "?". Just the second occurs here, and
    // with no "&" behind it the value runs to the end of the text. "Ab" keeps its capital although
    // the key matched in another case.
    EXPECT_EQ(parser.GetField(QStringLiteral("&subject="), QStringLiteral("?subject="), QStringLiteral("&")),
              QStringLiteral("Ab"));
    // A start marker that does not occur gives an empty string, not the rest of the text.
    EXPECT_EQ(parser.GetBetween(QStringLiteral("&body="), QStringLiteral("&")), QString());
}

TEST(UrlDecodeText, LineBreaksBecomeCrLf)
{
    // Covers four kinds of break: an escaped CRLF, an escaped LF, a raw CRLF and a raw LF. An
    // existing pair must not be doubled. The text is decoded in place.
    QString text = QStringLiteral("a%0D%0Ab%0Ac\r\nd\ne");
    EXPECT_TRUE(UrlDecodeText(text));
    EXPECT_EQ(text, QStringLiteral("a\r\nb\r\nc\r\nd\r\ne"));
}

TEST(MailtoLimits, FiveMegabyteBodyDecodesInLinearTime)
{
    // The subject stands before the long body, so the check on it shows that the fields are still
    // split correctly at this size.
    QString link = QStringLiteral("mailto:a@example.org?subject=big&body=");
    const QString unit = QStringLiteral("line%20of%20text%C3%A9%0D%0A");
    // The unit has 28 characters and decodes to 15: twelve for "line of text", one for é and two
    // for CRLF. With 187245 repeats the body comes to 2808675 characters.
    const int repeats = 5 * 1024 * 1024 / int(unit.size());
    link.reserve(link.size() + unit.size() * repeats);
    for (int i = 0; i < repeats; ++i)
        link += unit;
    // The clock starts once the link is built, so the time covers the parsing alone.
    const auto start = std::chrono::steady_clock::now();
    const MailtoFields fields = ParseMailtoText(link);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(fields.subject, QStringLiteral("big"));
    EXPECT_EQ(fields.body.size(), qsizetype(repeats) * 15);
    EXPECT_TRUE(fields.body.startsWith(QStringLiteral("line of text\u00e9\r\nline")));
    // A quadratic decoder needs minutes for this; a linear one well under a few seconds.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count(), 20);
}

TEST(MailtoLimits, ThousandsOfKeysAreReadOnce)
{
    QString link = QStringLiteral("mailto:a@example.org?subject=first");
    for (int i = 0; i < 5000; ++i)
        link += QStringLiteral("&subject=s%1&cc=c%1@example.org&x%1=y").arg(i);
    const MailtoFields fields = ParseMailtoText(link);
    // A key after "&" is looked for before the one after "?".
    EXPECT_EQ(fields.subject, QStringLiteral("s0"));
    // Of a repeated cc the first one counts; the later ones are neither joined to it nor put in
    // its place.
    EXPECT_EQ(fields.cc, QStringLiteral("c0@example.org"));
}
} // namespace
