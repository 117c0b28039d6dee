/*
 * Pins down how the address and the display name are taken from a From value, and how blanks are
 * trimmed. The tables pair well-formed values with broken ones, because the address method returns
 * some text for each of them while the name method can also report failure. Texts are UTF-16 and
 * are turned into UTF-8 for failure messages.
 */
#include "modules/mailhelper/EmailAddressParser.h"

#include <gtest/gtest.h>

namespace {

std::string Show(WideStringView text) { return WideToUtf8(text); }

TEST(EmailAddressParser, RawAddressOfRealWorldForms)
{
    struct Case {
        WideString from;
        WideString address;
    };
    // Without a usable bracket pair the result can be the word with "@" or the whole text, and an
    // unpaired ">" stays attached. In the Bcc case the line break is removed, which joins the
    // words, and the result ends before the colon. The last value has an explicit length of 10 to
    // carry the text behind its NUL; the address stops at that NUL.
    const Case cases[] = {
        {u"John Doe <john@example.com>", u"john@example.com"},
        {u"\"Doe, John\" <john@example.com>", u"john@example.com"},
        {u"john@example.com (John Doe)", u"john@example.com"},
        {u"john@example.com", u"john@example.com"},
        {u"<john@example.com>", u"john@example.com"},
        {u"Jos\u00e9 M\u00fcller <jose@example.com>", u"jose@example.com"},
        {u"=?utf-8?Q?Jos=C3=A9?= <jose@example.com>", u"jose@example.com"},
        // Words without angle brackets and without a word holding "@" stay as they are.
        {u"Undisclosed recipients", u"Undisclosed recipients"},
        {u"", u""},
        // Broken forms: unbalanced or reversed brackets, empty brackets.
        {u"Name <john@example.com", u"john@example.com"},
        {u"Name john@example.com>", u"john@example.com>"},
        {u">x< john@example.com", u"john@example.com"},
        {u"Name <>", u""},
        {u"Name john@example.com extra", u"Name john@example.com extra"},
        // Folded values unfold; a line break never reaches the result.
        {u"John Doe\r\n <john@example.com>", u"john@example.com"},
        {u"john@example.com\r\nBcc: other@example.com", u"john@example.comBcc"},
        // A display name that holds an address is no address (RFC 5322 quoted string).
        {u"\"Name <someone@fake.example>\" <real@example.com>", u"real@example.com"},
        {u"\"a@fake.example\" (x@fake.example) <real@example.com>", u"real@example.com"},
        {u"Team: Lee <lee@example.org>, kim@example.org;", u"lee@example.org"},
        {WideString(u"a@b\0 <c@d>", 10), u"a@b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmailAddressParser::ExtractRawAddress(c.from), c.address) << Show(c.from);
}

TEST(EmailAddressParser, UserNameOfRealWorldForms)
{
    struct Case {
        WideString from;
        WideString name;
    };
    // With no display name, the address in the brackets serves as the name. The one-character rule
    // holds for comments too, so "(x)" gives an empty name, yet the call succeeds.
    const Case cases[] = {
        {u"\"John Doe\" <john@example.com>", u"John Doe"},
        {u"John Doe <john@example.com>", u"John Doe"},
        {u"john@example.com (John Doe)", u"John Doe"},
        {u"<john@example.com>", u"john@example.com"},
        {u"  \"Spaced\"   <s@example.com>", u"Spaced"},
        // A name of one character comes back empty.
        {u"J <j@example.com>", u""},
        // Backslash escapes are undone; a last backslash stays.
        {u"\"Doe \\\"JD\\\" John\" <j@example.com>", u"Doe \"JD\" John"},
        {u"\"a\\\\b\" <j@example.com>", u"a\\b"},
        {u"Name\\ <j@example.com>", u"Name\\"},
        {u"Jos\u00e9 <jose@example.com>", u"Jos\u00e9"},
        {u"John Doe\r\n <john@example.com>", u"John Doe"},
        {u"<> (x)", u""},
    };
    for (const Case& c : cases) {
        // The preset text shows that an empty name was really written by the call.
        WideString name = u"unchanged";
        ASSERT_TRUE(EmailAddressParser::ExtractUserName(c.from, name)) << Show(c.from);
        EXPECT_EQ(name, c.name) << Show(c.from);
    }
}

TEST(EmailAddressParser, UserNameFailsWithoutAddressOrComment)
{
    // A bare address, a comment with nothing before it, and brackets that are unclosed or in
    // reverse order all count as failure, not as an empty name.
    for (WideStringView from : {u"john@example.com", u"", u"(Only a comment)", u"Name <john@example.com",
                                u"a) b (c", u"John Doe"}) {
        WideString name;
        EXPECT_FALSE(EmailAddressParser::ExtractUserName(from, name)) << Show(from);
    }
}

TEST(EmailAddressParser, TrimsBlanksOnly)
{
    EXPECT_EQ(EmailAddressParser::TrimLeadingBlanks(u"  a b "), u"a b ");
    EXPECT_EQ(EmailAddressParser::TrimTrailingBlanks(u"  a b "), u"  a b");
    EXPECT_EQ(EmailAddressParser::TrimBlanks(u"   "), u"");
    // Blank means the space character here; tabs stay at both ends.
    EXPECT_EQ(EmailAddressParser::TrimBlanks(u"\ta\t"), u"\ta\t");
}

} // namespace
