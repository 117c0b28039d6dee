// The searches without a lower-case copy must find what a search in that copy finds.
#include "modules/mailhelper/AnsiText.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(AnsiText, SearchesWithoutCopiesMatchSearchesInTheLowerCaseCopy)
{
    const std::string_view needles[] = {"content-type: ", "\r\ncontent-type:", "name=\"", "content-id", "base64",
                                        "boundary=\"", "\n--", "abc", "-->", "x"};
    // Fixed texts for the edges, then random ones over a small alphabet so that near
    // misses are common.
    std::vector<std::string> texts = {"", "C", "Content-Type: a", "xxContent-TYPE: ", "content-type:",
                                      "NAME=\"NAME=\"", "BASE64", "baSe6", "--\n--", "ABC", "ab", "<!-- -->"};
    std::mt19937 random(7);
    const std::string_view alphabet = "cCoOnNtTeE-:; \"=\r\naAbBsS64x-\n";
    for (int i = 0; i < 400; ++i) {
        std::string text;
        for (size_t n = random() % 40; n; --n)
            text.push_back(alphabet[random() % alphabet.size()]);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const std::string lower = AnsiText::Lower(text);
        for (std::string_view needle : needles) {
            for (size_t from = 0; from <= text.size() + 1; ++from) {
                ASSERT_EQ(AnsiText::FindNoCase(text, needle, from), lower.find(needle, from))
                    << "text \"" << text << "\" needle \"" << needle << "\" from " << from;
                ASSERT_EQ(AnsiText::FindField(text, needle, from), std::string_view(text).find(needle, from))
                    << "text \"" << text << "\" needle \"" << needle << "\" from " << from;
                ASSERT_EQ(AnsiText::FindWithinNoCase(text, needle, from, 5), AnsiText::FindWithin(lower, needle, from, 5));
            }
        }
    }
}

} // namespace
