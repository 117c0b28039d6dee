/*
 * Checks the printf-style formatters for wide and narrow output: which width each string
 * conversion expects, how large the integers are, and how flags, width and precision shape the
 * result. Most tests compare a formatted string with a literal. The last one also covers the form
 * that writes into a buffer of fixed capacity and returns the full length.
 */
#include "platform/CodePage.h"
#include "platform/WideFormat.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class WideFormatTest : public testing::Test {
protected:
    // Narrow arguments are converted through the system page; the euro sign as byte 0x80 in these
    // tests needs page 1252.
    void SetUp() override { SetSystemCodePage(1252); }
};

// A plain %s takes the width of the format itself and %S the other one, so their meaning swaps
// between WideFormat and NarrowFormat. The prefixes h, l and w fix the width in either.
TEST_F(WideFormatTest, StringWidthsFollowThePlatform)
{
    EXPECT_EQ(WideFormat(u"[%s|%S]", u"wide\u20AC", "narrow\x80"), u"[wide\u20AC|narrow\u20AC]");
    EXPECT_EQ(WideFormat(u"[%hs|%ls|%ws]", "h", u"l", u"w"), u"[h|l|w]");
    EXPECT_EQ(WideFormat(u"%c%C%lc%hc", u'\u0105', 'b', u'c', 'd'), u"\u0105bcd");
    EXPECT_EQ(WideFormat(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");

    // U+4E2D has no byte in page 1252 and becomes a question mark.
    EXPECT_EQ(NarrowFormat("[%s|%S]", "narrow", u"wide\u20AC\u4E2D"), "[narrow|wide\x80?]");
    EXPECT_EQ(NarrowFormat("[%hs|%ls]", "h", u"l"), "[h|l]");
    EXPECT_EQ(NarrowFormat("%c%C", 'a', u'\u20AC'), "a\x80");
}

TEST_F(WideFormatTest, IntegersAre32BitUnlessAsked)
{
    // A negative 32-bit value passed for %ld must not turn into a 64-bit number.
    EXPECT_EQ(WideFormat(u"%ld", int32_t(-1234567)), u"-1234567");
    EXPECT_EQ(WideFormat(u"%lu|%lx", uint32_t(0xFFFFFFFFu), int32_t(-1)), u"4294967295|ffffffff");
    EXPECT_EQ(WideFormat(u"%d %i %u %X", INT32_MIN, 7, 3000000000u, 0xBEEFu),
              u"-2147483648 7 3000000000 BEEF");
    EXPECT_EQ(WideFormat(u"%I64d|%lld|%I64u", int64_t(-9000000000), int64_t(INT64_MIN),
                         uint64_t(UINT64_MAX)),
              u"-9000000000|-9223372036854775808|18446744073709551615");
    EXPECT_EQ(WideFormat(u"%I32d|%Id|%zu", int32_t(-5), ptrdiff_t(-6), size_t(7)), u"-5|-6|7");
    // The short forms keep only the low bits: 70000 - 65536 = 4464, and 0x1FF leaves ff.
    EXPECT_EQ(WideFormat(u"%hd|%hu|%hhx", 70000, 70000, 0x1FF), u"4464|4464|ff");
    // Arguments after a 64-bit one are still read in place.
    EXPECT_EQ(WideFormat(u"%I64d %d %s", int64_t(1) << 40, 5, u"x"), u"1099511627776 5 x");
}

TEST_F(WideFormatTest, FlagsWidthAndPrecision)
{
    struct Case {
        WideString actual;
        const char16_t* expected;
    };
    // A negative width passed for a star means left alignment, so -3 with 3 gives "3" and two
    // blanks, and a negative precision counts as none. An unknown or unfinished conversion is
    // copied as text. A pointer prints as 16 upper-case digits without a prefix.
    const Case cases[] = {
        {WideFormat(u"[%5d|%-5d|%05d|%+d|% d]", 42, 42, -42, 42, 42), u"[   42|42   |-0042|+42| 42]"},
        {WideFormat(u"[%.3d|%8.3d|%#x|%#o]", 7, -7, 255, 8), u"[007|    -007|0xff|010]"},
        {WideFormat(u"[%*d|%-*d|%*d]", 4, 1, 3, 2, -3, 3), u"[   1|2  |3  ]"},
        {WideFormat(u"[%.2s|%6.2s|%-6s|%.*s]", u"abcdef", u"xyz", u"ab", 1, u"pq"),
         u"[ab|    xy|ab    |p]"},
        {WideFormat(u"[%.*s]", -1, u"all"), u"[all]"},
        {WideFormat(u"[%3c|%-3c]", u'x', u'y'), u"[  x|y  ]"},
        {WideFormat(u"[%.2f|%8.3f|%e|%g|%G]", 3.14159, -2.5, 12345.678, 0.0001, 1e20),
         u"[3.14|  -2.500|1.234568e+04|0.0001|1E+20]"},
        {WideFormat(u"[%Lf]", 1.5L), u"[1.500000]"},
        {WideFormat(u"100%% %q %-5"), u"100% %q %-5"},
        {WideFormat(u"%p", reinterpret_cast<void*>(uintptr_t(0xABC))), u"0000000000000ABC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST_F(WideFormatTest, PrecisionBoundsTheReadOfAString)
{
    // A precision lets a source be unterminated: nothing past it is read (ASan checks).
    const char16_t wide[3] = {u'a', u'b', u'c'};
    const char narrow[2] = {'d', 'e'};
    EXPECT_EQ(WideFormat(u"%.3s%.2S", wide, narrow), u"abcde");
}

TEST_F(WideFormatTest, LongOutputAndTheBufferForm)
{
    const WideString wide = WideFormat(u"%300d|%.200f", 1, 1.0);
    // The number padded to 300, the bar, and "1." with 200 decimals.
    EXPECT_EQ(wide.size(), 300u + 1 + 202);

    // The buffer form takes a va_list, which only a variadic function can supply.
    auto toBuffer = [](LPWSTR buffer, size_t capacity, LPCWSTR format, ...) {
        va_list args;
        va_start(args, format);
        const size_t length = WideFormatToBuffer(buffer, capacity, format, args);
        va_end(args);
        return length;
    };
    char16_t buffer[6];
    // Five characters and the terminator fill the six units exactly.
    EXPECT_EQ(toBuffer(buffer, 6, u"%s-%d", u"ab", 12), 5u);
    EXPECT_EQ(WideString(buffer), u"ab-12");
    // "ab-123" would need seven units; the result is its full length, 6, while the buffer holds
    // the cut text with its terminator.
    EXPECT_EQ(toBuffer(buffer, 6, u"%s-%d", u"ab", 123), 6u);
    EXPECT_EQ(WideString(buffer), u"ab-12");
    buffer[0] = u'!';
    // With capacity 0 nothing may be written, not even a terminator, yet the length is still
    // reported.
    EXPECT_EQ(toBuffer(buffer, 0, u"abc"), 3u);
    EXPECT_EQ(buffer[0], u'!');
}

} // namespace
