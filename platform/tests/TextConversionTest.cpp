/*
 * Checks the conversions between code page bytes, UTF-8 and UTF-16, and the small wide string
 * helpers. The code page tests cover whole pages by round trip, single characters by table, and
 * the choice of the system page by language, by call and by environment variable. The system page
 * is state of the whole process, so the test that changes it removes its variable and sets page
 * 1252 at the end.
 */
#include "platform/CodePage.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT kPages[] = {1250, 1251, 1252};

TEST(CodePage, EveryByteRoundTripsInEveryPage)
{
    // The string carries its length, so byte 0 is converted like the others and does not end the
    // text.
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = char(i);
    for (UINT page : kPages) {
        SCOPED_TRACE(page);
        const WideString wide = CodePageToWide(all, page);
        ASSERT_EQ(wide.size(), 256u);
        // No two bytes share a character, else the way back could not be exact.
        WideString sorted = wide;
        // Sorting puts equal characters side by side for the search below; it works on a copy
        // because the positions in wide are compared with the byte values afterwards.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_EQ(WideToCodePage(wide, page), all);
        for (int i = 0; i < 256; ++i) {
            // The single-byte functions must agree with the string functions for each byte.
            EXPECT_EQ(CodePageByteToWide(static_cast<unsigned char>(i), page), wide[size_t(i)]);
            EXPECT_EQ(WideToCodePageByte(wide[size_t(i)], page), char(i));
        }
    }
}

// The same byte differs by page: 0xB9 is U+0105 in 1250 but U+2116 in 1251. Bytes without a
// character, such as 0x81 in 1252, map to the control code of the same number, which keeps the
// round trip exact.
TEST(CodePage, KnownMappings)
{
    struct Case {
        UINT page;
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {
        {1252, 0x80, u'\u20AC'}, {1252, 0x9F, u'\u0178'}, {1252, 0x81, u'\u0081'},
        {1252, 0x8D, u'\u008D'}, {1252, 0xE9, u'\u00E9'}, {1250, 0xB9, u'\u0105'},
        {1250, 0x8A, u'\u0160'}, {1250, 0x98, u'\u0098'}, {1250, 0xFF, u'\u02D9'},
        {1251, 0xC0, u'\u0410'}, {1251, 0xFF, u'\u044F'}, {1251, 0x88, u'\u20AC'},
        {1251, 0x98, u'\u0098'}, {1251, 0xB9, u'\u2116'},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print the byte as a number and not as a character.
        SCOPED_TRACE(testing::Message() << c.page << " byte " << int(c.byte));
        EXPECT_EQ(CodePageToWide(std::string(1, char(c.byte)), c.page), WideString(1, c.unit));
        EXPECT_EQ(WideToCodePage(WideString(1, c.unit), c.page), std::string(1, char(c.byte)));
    }
}

TEST(CodePage, CharactersOutsideThePageBecomeQuestionMarks)
{
    // One '?' per UTF-16 unit, so a surrogate pair gives two.
    EXPECT_EQ(WideToCodePage(u"a\u0410\u4E2D\U0001F600b", 1252), "a????b");
    // U+0105 has a byte in page 1250, so the result depends on the page asked for and not on the
    // character alone.
    EXPECT_EQ(WideToCodePage(u"\u0105", 1251), "?");
}

TEST(CodePage, Utf8GoesThroughTheUtf8Conversions)
{
    EXPECT_EQ(CodePageToWide("\xC4\x85\xE2\x82\xAC", CP_UTF8), u"\u0105\u20AC");
    EXPECT_EQ(WideToCodePage(u"\u0105\u20AC", CP_UTF8), "\xC4\x85\xE2\x82\xAC");
    EXPECT_TRUE(IsSupportedCodePage(CP_UTF8));
    EXPECT_FALSE(IsSupportedCodePage(437));
}

// The modifier counts as well as the language: sr_RS gives 1251 and sr_RS@latin 1250. Names
// without a rule of their own, such as C and POSIX, give 1252.
TEST(CodePage, LanguagePicksThePage)
{
    struct Case {
        const char* language;
        UINT page;
    };
    const Case cases[] = {
        {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250}, {"hu", 1250},          {"ro_RO.utf8", 1250},
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"sr_RS@latin", 1250}, {"sr_RS", 1251},
        {"de_DE.UTF-8", 1252}, {"C", 1252},     {"", 1252},            {"POSIX", 1252},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodePageForLanguage(c.language), c.page) << c.language;
}

TEST(CodePage, SystemPageIsSetAndOverriddenByTheEnvironment)
{
    // UTF-8 is accepted for conversions but refused as the system page.
    EXPECT_FALSE(SetSystemCodePage(CP_UTF8));
    EXPECT_FALSE(SetSystemCodePage(437));
    ASSERT_TRUE(SetSystemCodePage(1250));
    EXPECT_EQ(GetACP(), 1250u);
    // Without a page argument the conversion uses the current system page.
    EXPECT_EQ(CodePageToWide("\xB9"), u"\u0105");

    setenv("CALVORO_CODEPAGE", "1251", 1);
    // The variable takes effect with no further call to set the page, so it is looked up after the
    // page was set.
    EXPECT_EQ(GetACP(), 1251u);
    EXPECT_EQ(CodePageToWide("\xC0"), u"\u0410");
    setenv("CALVORO_CODEPAGE", "65001", 1); // never UTF-8: ignored
    EXPECT_EQ(GetACP(), 1250u);
    // Left in place, the variable would override the page for the tests that run later in this
    // process.
    unsetenv("CALVORO_CODEPAGE");

    ASSERT_TRUE(SetSystemCodePage(1252));
    EXPECT_EQ(WideToCodePage(u"\u20AC"), "\x80");
}

TEST(WideText, Utf8RoundTripAndIllFormedInput)
{
    const WideString text = u"a\u00E9\u20AC\U0001F600";
    // The four characters take 1, 2, 3 and 4 bytes, one of each UTF-8 length.
    EXPECT_EQ(WideToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);

    // Lone surrogates, in either order, are not carried into UTF-8.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0xDC00, 0xD800, 0};
    // The literal is split because a hex escape would take the following "b" as another digit.
    // Each of the four lone surrogates gives one U+FFFD.
    EXPECT_EQ(WideToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    struct Case {
        const char* utf8;
        const char16_t* wide;
    };
    // In these cases each rejected byte gives one U+FFFD: the three bytes of the encoded surrogate
    // give three. The "(" after a cut sequence is kept.
    const Case cases[] = {
        {"a\xC3(", u"a\uFFFD("},            // cut two-byte sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},      // over-long '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xFF", u"\uFFFD"},
        {"x\xE2\x82", u"x\uFFFD\uFFFD"},    // cut at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(WideText, LengthsCompareCaseAndNumbers)
{
    EXPECT_EQ(WideLength(nullptr), 0u);
    EXPECT_EQ(WideLength(u"abc"), 3u);
    // With no terminator in the array the bound alone ends the count; the next check has the
    // terminator end it first.
    const char16_t unterminated[3] = {u'x', u'y', u'z'};
    EXPECT_EQ(WideLengthBounded(unterminated, 3), 3u);
    EXPECT_EQ(WideLengthBounded(u"ab", 5), 2u);

    EXPECT_EQ(WideCompareNoCase(u"Software\\Calvoro", u"SOFTWARE\\calvoro"), 0);
    EXPECT_LT(WideCompareNoCase(u"abc", u"ABD"), 0);
    EXPECT_LT(WideCompareNoCase(u"ab", u"abc"), 0);
    EXPECT_GT(WideCompareNoCase(u"b", u"A"), 0);
    EXPECT_EQ(WideToUpper(u"za\u017C\u00F3\u0142\u0107"), u"ZA\u017B\u00D3\u0141\u0106");
    EXPECT_EQ(WideToLower(u"\u0410B"), u"\u0430b");

    struct Case {
        const char16_t* text;
        int32_t value;
    };
    // Leading blanks are skipped, reading stops at the first character that is not a digit, and a
    // blank after the sign gives 0. One above the 32-bit maximum gives INT32_MIN.
    const Case cases[] = {
        {u"  42", 42},         {u"\t-17x", -17},   {u"+8", 8},
        {u"abc", 0},           {u"", 0},           {u"2147483647", 2147483647},
        {u"2147483648", INT32_MIN}, {u"- 5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideToInt(c.text), c.value);
    EXPECT_EQ(WideToInt(nullptr), 0);
}

} // namespace
