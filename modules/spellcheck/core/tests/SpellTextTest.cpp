// Character classes of the two supported dictionary pages.
#include "modules/spellcheck/core/SpellText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

namespace {

// Checks the byte tables for code pages 1252 and 1250 through the functions built on them: word
// splitting, case mapping, letter tests and vowel counts. The page is passed to each lookup that
// depends on it, because one byte can differ between pages: 0x9F is an upper-case letter in 1252
// and a lower-case one in 1250. The last test confirms that using the tables does not change the
// process locale.
const SpellCharClasses& Western()
{
    return SpellCharClasses::ForCodePage(1252);
}

const SpellCharClasses& CentralEuropean()
{
    return SpellCharClasses::ForCodePage(1250);
}

// Splits at delimiters the way the spelling dialog cuts words.
std::vector<std::string> Words(const std::string& text, const SpellCharClasses& page)
{
    // The list starts with one empty word and a new one is opened only after a non-empty word, so
    // a run of delimiters adds nothing. Empty text gives an empty list.
    std::vector<std::string> words(1);
    for (const char c : text) {
        if (IsWordDelimiter(static_cast<unsigned char>(c), page)) {
            if (!words.back().empty())
                words.emplace_back();
        } else {
            words.back().push_back(c);
        }
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

TEST(SpellText, WordDelimitersOverAllBytes)
{
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const bool asciiWordByte = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                   b == '_' || b == '\'' || b == '@';
        bool expected;
        if (b < 0x80)
            expected = !asciiWordByte;
        else
            expected = b == 0x9D; // undefined in 1252, so no letter
        EXPECT_EQ(IsWordDelimiter(byte, Western()), expected) << "1252 byte " << b;
    }
    // In 1250, 0x9D is a letter (t with caron) and continues a word.
    EXPECT_FALSE(IsWordDelimiter(0x9D, CentralEuropean()));
    EXPECT_EQ(Words("don't snake_case a@b.c e-mail", Western()),
              (std::vector<std::string>{"don't", "snake_case", "a@b", "c", "e", "mail"}));
}

TEST(SpellText, CaseAndLetterTables)
{
    struct Case {
        UINT page;
        unsigned char lower;
        unsigned char upper;
    } const pairs[] = {
        {1252, 'a', 'A'}, {1252, 0xE9, 0xC9}, {1252, 0x9A, 0x8A}, {1252, 0xFF, 0x9F}, {1252, 0x9C, 0x8C},
        {1250, 0xB9, 0xA5}, {1250, 0xB3, 0xA3}, {1250, 0x9C, 0x8C}, {1250, 0x9F, 0x8F}, {1250, 0xBF, 0xAF},
        {1250, 0xF3, 0xD3}, {1250, 0xEA, 0xCA}, {1250, 0xE6, 0xC6}, {1250, 0xF1, 0xD1},
    };
    // The distance between the cases is not fixed: 0xE9 and 0xC9 lie 0x20 apart, 0xFF and 0x9F lie
    // 0x60 apart, so each pair is looked up both ways.
    for (const Case& c : pairs) {
        const SpellCharClasses& page = SpellCharClasses::ForCodePage(c.page);
        EXPECT_EQ(page.Upper(c.lower), c.upper) << c.page << " " << int(c.lower);
        EXPECT_EQ(page.Lower(c.upper), c.lower) << c.page << " " << int(c.upper);
        EXPECT_TRUE(IsLetter(c.lower, page) && IsLetter(c.upper, page));
        EXPECT_FALSE(IsUpperChar(c.lower, page));
        EXPECT_TRUE(IsUpperChar(c.upper, page));
    }
    // Bytes without a case partner in the page are their own upper case.
    EXPECT_TRUE(IsUpperChar('7', Western()));
    EXPECT_TRUE(IsUpperChar('\'', Western()));
    EXPECT_TRUE(IsUpperChar(0xDF, Western())); // sharp s
    EXPECT_TRUE(IsUpperChar(0xB5, Western())); // micro sign
    // The apostrophe alone makes this true, as "dont" shows.
    EXPECT_TRUE(HasUpperChar("don't", Western()));
    EXPECT_FALSE(HasUpperChar("dont", Western()));
    EXPECT_EQ(CountVowels("Queue"), 4);
    std::string text = "two words";
    // The result is 9, the length before the cut, while the text itself shrinks to 3 bytes.
    EXPECT_EQ(CutAtSpace(text), 9u);
    EXPECT_EQ(text, "two");
}

TEST(SpellText, TablesLeaveTheProcessLocaleAlone)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The literal is split because "d" is a hex digit and would otherwise be read as part of the
    // escape before it.
    SpellCharClasses::ForCodePage(1250).ToUpper("\xB3\xF3" "d\x9F");
    SpellCharClasses::ForCodePage(1252).ToLower("\xC9T\xC9");
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
}

} // namespace
