#include "modules/mailhelper/QuotedPrintableCodec.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string input;
    std::string output;
};

TEST(QuotedPrintableCodec, Encodes)
{
    const Case cases[] = {
        {"", "\r\n"},
        {"plain text", "plain text\r\n"},
        // A final blank or tab is encoded; a blank before a line break inside stays.
        {"ends in blank ", "ends in blank=20\r\n"},
        {"tab\t", "tab=09\r\n"},
        {"a \r\nb", "a \r\nb\r\n"},
        // Bytes above 127 in upper-case hex, and the special printable characters.
        {"caf\xe9", "caf=E9\r\n"},
        {"a=b?c!\"#$@[\\]^`{|}~", "a=3Db=3Fc=21=22=23=24=40=5B=5C=5D=5E=60=7B=7C=7D=7E\r\n"},
        // Reading stops at the first NUL.
        {std::string("ab\0cd", 5), "ab\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotedPrintableCodec::Encode(c.input), c.output) << c.input;
}

TEST(QuotedPrintableCodec, SoftBreaksLongLines)
{
    const std::string letters(100, 'x');
    EXPECT_EQ(QuotedPrintableCodec::Encode(letters), std::string(72, 'x') + "=\r\n" + std::string(28, 'x') + "\r\n");
    // An escape is never cut by the soft break.
    const std::string out = QuotedPrintableCodec::Encode(std::string(71, 'x') + "\xff" + "y");
    EXPECT_EQ(out, std::string(71, 'x') + "=FF=\r\ny\r\n");
    // A hard line break starts the count again.
    const std::string two = std::string(60, 'a') + "\r\n" + std::string(60, 'b');
    EXPECT_EQ(QuotedPrintableCodec::Encode(two), two + "\r\n");
}

TEST(QuotedPrintableCodec, Decodes)
{
    const Case cases[] = {
        {"=41=42", "AB"},
        {"=4a=4B", "JK"},
        // An escape cut off by the end is dropped, a broken one loses its "=".
        {"abc=4", "abc"},
        {"abc=", "abc"},
        {"=G1", "G1"},
        {"a=\r\nb", "ab"},
        {"a=4\r\nb", "a\nb"},
        {"a=4\r", "a4\r"},
        {"=0D=0A=00x", std::string("\r\n\0x", 4)},
        // RFC 2045's example of a soft line break.
        {"Now's the time =\r\nfor all folk to come=\r\n to the aid of their country.",
         "Now's the time for all folk to come to the aid of their country."},
        {std::string("a=41\0=42", 8), "aA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotedPrintableCodec::Decode(c.input), c.output) << c.input;
}

TEST(QuotedPrintableCodec, EveryByteRoundTrips)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    std::string encoded = QuotedPrintableCodec::Encode(all);
    std::string decoded = QuotedPrintableCodec::Decode(encoded);
    // The encoder always ends with CR LF.
    EXPECT_EQ(decoded, all + "\r\n");
}

} // namespace
