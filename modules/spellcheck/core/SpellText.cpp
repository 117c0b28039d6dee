/*
 * Small byte tests and cutting helpers for 8-bit text. Case and letter questions go to the page's
 * tables, while the vowels are plain ASCII, so accented vowels and Y do not count.
 */
#include "modules/spellcheck/core/SpellText.h"

#include <algorithm>

size_t CutAtSpace(std::string& text)
{
    const size_t length = text.size();
    std::replace(text.begin(), text.end(), ' ', '\0');
    // For "ab cd" the text becomes "ab" and the result is 5; a zero byte already in the text cuts
    // it too.
    text.resize(text.find('\0') == std::string::npos ? length : text.find('\0'));
    return length;
}

std::string_view UpToSpace(std::string_view text)
{
    // The length 2 is given because a plain literal would end at its zero and leave only the
    // blank.
    const size_t end = text.find_first_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? text : text.substr(0, end);
}

std::string_view TrimBlanks(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsVowel(unsigned char byte)
{
    switch (byte) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
    case 'a': case 'e': case 'i': case 'o': case 'u':
        return true;
    default:
        return false;
    }
}

int CountVowels(std::string_view text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](char c) { return IsVowel(static_cast<unsigned char>(c)); }));
}

bool IsLetter(unsigned char byte, const SpellCharClasses& page)
{
    return page.IsAlpha(byte);
}

bool IsUpperChar(unsigned char byte, const SpellCharClasses& page)
{
    return page.Upper(byte) == byte;
}

bool HasUpperChar(std::string_view text, const SpellCharClasses& page)
{
    return std::any_of(text.begin(), text.end(),
                       [&page](char c) { return IsUpperChar(static_cast<unsigned char>(c), page); });
}

bool IsWordDelimiter(unsigned char byte, const SpellCharClasses& page)
{
    // Has to come before the ranges, which take in these three signs, and before the test for
    // 0x9D, which is a letter in pages 1250 and 1251.
    if (IsLetter(byte, page) || byte == '_' || byte == '\'' || byte == '@')
        return false;
    return byte <= 0x2F || (byte >= 0x3A && byte <= 0x40) || (byte >= 0x5B && byte <= 0x60) ||
           (byte >= 0x7B && byte <= 0x7F) || byte == 0x9D;
}
