/*
 * Checks how encoded words in mail header values are split and decoded. SplitEncodedWords only
 * cuts a value into plain text and whole words, while Decode returns segments of bytes, each with
 * its charset. Two helpers flatten those segments, so a table row can compare the bytes and the
 * charsets as two strings. Bytes are expected in the charset of their word, not converted: F8
 * stays the single byte \xf8.
 */
#include "modules/mailhelper/HeaderWordDecoder.h"

#include <gtest/gtest.h>

namespace {

// Joins with no separator, so a blank wrongly kept or dropped between two words shows up in the
// result.
std::string Joined(const std::vector<HeaderWordDecoder::Segment>& segments)
{
    std::string out;
    for (const auto& segment : segments)
        out += segment.text;
    return out;
}

// Plain segments have an empty charset and are skipped. Repeats stay, so two adjacent utf-8 words
// give "utf-8,utf-8" and prove that they were not merged.
std::string Charsets(const std::vector<HeaderWordDecoder::Segment>& segments)
{
    std::string out;
    for (const auto& segment : segments)
        if (!segment.charset.empty())
            out += (out.empty() ? "" : ",") + segment.charset;
    return out;
}

TEST(HeaderWordDecoder, SplitsIntoPlainTextAndWholeWords)
{
    using Parts = std::vector<std::string>;
    // Blanks stay with the plain text around a word, and a value that ends in a word gets no empty
    // last part.
    EXPECT_EQ(HeaderWordDecoder::SplitEncodedWords("Re: =?utf-8?Q?a?= and =?x?B?YQ==?="),
              (Parts{"Re: ", "=?utf-8?Q?a?=", " and ", "=?x?B?YQ==?="}));
    EXPECT_EQ(HeaderWordDecoder::SplitEncodedWords("plain"), (Parts{"plain"}));
    // Empty input still gives one segment, not an empty list.
    EXPECT_EQ(HeaderWordDecoder::SplitEncodedWords(""), (Parts{""}));
    // Something that is not a word ends the splitting: the rest is one segment.
    EXPECT_EQ(HeaderWordDecoder::SplitEncodedWords("x =?ab?c =?u?Q?x?="), (Parts{"x =?ab?c =?u?Q?x?="}));
    // A word without its closing ?= is not split off, yet Decode still reads such a word, as the
    // abc row below shows.
    EXPECT_EQ(HeaderWordDecoder::SplitEncodedWords("=?u?Q?x"), (Parts{"=?u?Q?x"}));
}

// The examples of RFC 2047 section 8 and real-world forms, as bytes and charsets.
TEST(HeaderWordDecoder, DecodesRfc2047ExamplesAndRealWorldForms)
{
    struct Case {
        const char* value;
        const char* text;
        const char* charsets;
    };
    // In a=G1=4 the = before G1 goes but G1 stays, and the cut-off =4 at the end goes entirely.
    // YQ1iCmM= holds a, CR, b, LF, c, so a lone CR or LF also becomes a blank, while the pair
    // =0D=0A gives just one. An unknown encoding letter, X, leaves the word as plain text.
    const Case cases[] = {
        {"=?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>", "Keith Moore <moore@cs.utk.edu>", "US-ASCII"},
        {"=?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>", "Keld J\xf8rn Simonsen <keld@dkuug.dk>",
         "ISO-8859-1"},
        {"=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>", "Andr\xe9 Pirard <PIRARD@vm1.ulg.ac.be>",
         "ISO-8859-1"},
        {"=?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n =?ISO-8859-2?B?dSB1bmRlcnN0YW5kIHRoZSBleGFtcGxlLg==?=",
         "If you can read this you understand the example.", "ISO-8859-1,ISO-8859-2"},
        {"(=?ISO-8859-1?Q?a?=)", "(a)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?= b)", "(a b)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=)", "(ab)", "ISO-8859-1,ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?=  =?ISO-8859-1?Q?b?=)", "(ab)", "ISO-8859-1,ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?=\r\n    =?ISO-8859-1?Q?b?=)", "(ab)", "ISO-8859-1,ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a_b?=)", "(a b)", "ISO-8859-1"},
        {"(=?ISO-8859-1?Q?a?= =?ISO-8859-2?Q?_b?=)", "(a b)", "ISO-8859-1,ISO-8859-2"},
        {"=?utf-8?Q?a?= =?utf-8?Q?b?=", "ab", "utf-8,utf-8"},
        {"=?utf-8?q?a?=\t=?UTF-8?b?Yg==?=", "ab", "utf-8,UTF-8"},
        // A literal underscore is a blank, =5F an underscore.
        {"=?us-ascii?Q?a_b=5Fc?=", "a b_c", "us-ascii"},
        // Plain text is left alone.
        {"Plain subject", "Plain subject", ""},
        {"", "", ""},
        // A folded value unfolds; a line break decoded from a word becomes a blank.
        {"Long\r\n subject", "Long subject", ""},
        {"=?utf-8?Q?a=0D=0ABcc:_x@y?=", "a Bcc: x@y", "utf-8"},
        {"=?utf-8?B?YQ1iCmM=?=", "a b c", "utf-8"},
        // Broken forms: no end, bad escapes, bad Base64, a NUL inside, no charset.
        {"=?utf-8?Q?abc", "abc", "utf-8"},
        {"=?utf-8?Q?a=G1=4?=", "aG1", "utf-8"},
        {"=?utf-8?B?====?=", "\xff", "utf-8"},
        {"=?utf-8?Q?a=00b?=", "a", "utf-8"},
        {"=?x?X?y?=", "=?x?X?y?=", ""},
        {"=??Q?x?=", "x", "=??Q?"},
    };
    for (const Case& c : cases) {
        const auto segments = HeaderWordDecoder::Decode(c.value);
        EXPECT_EQ(Joined(segments), c.text) << c.value;
        EXPECT_EQ(Charsets(segments), c.charsets) << c.value;
    }
}

// Blanks vanish only when nothing else stands between two words. Here the dash keeps both of its
// blanks, and so does plain text beside a word.
TEST(HeaderWordDecoder, KeepsTextBetweenWordsThatIsNotOnlyBlanks)
{
    EXPECT_EQ(Joined(HeaderWordDecoder::Decode("=?u?Q?a?= - =?u?Q?b?=")), "a - b");
    EXPECT_EQ(Joined(HeaderWordDecoder::Decode("x =?u?Q?a?= y")), "x a y");
}

} // namespace
