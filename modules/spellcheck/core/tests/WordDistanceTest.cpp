// Edit counts, closeness and the order of suggestions.
#include "modules/spellcheck/core/WordDistance.h"

#include <gtest/gtest.h>

namespace {

TEST(WordDistance, CountEdits)
{
    struct Case {
        const char* a;
        const char* b;
        int mode;
        int edits;
    } const cases[] = {
        {"Hello", "hELLO", kEditsQuick, 0}, // case-blind
        {"teh", "the", kEditsQuick, 0},     // a swap of neighbours is free
        {"the", "thee", kEditsQuick, 1},    // one extra letter
        {"the", "th", kEditsQuick, 1},      // one missing letter
        {"cat", "cut", kEditsQuick, 1},     // one changed letter
        {"", "", kEditsQuick, 0},
        {"abc", "", kEditsQuick, 3},
        {"abcde", "abxye", kEditsQuick, 2}, // a replaced run, found by resynchronising
        {"abcdefghij", "zzzzzzzzzz", kEditsQuick, 4},
        // Nothing in common: the scan gives up at the end of A (9), then the rest of B counts.
        {"abcdefghij", "zzzzzzzzzz", kEditsFull, 18},
        // The end of a text matches nothing, so a changed last letter costs two.
        {"abcd", "abce", kEditsQuick, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountEdits(c.a, c.b, c.mode), c.edits) << c.a << " / " << c.b << " mode " << c.mode;
}

TEST(WordDistance, IsCloseWord)
{
    struct Case {
        const char* a;
        const char* b;
        bool close;
    } const cases[] = {
        {"abc", "abc", false},        // A shorter than 4 bytes is never close
        {"abcd", "abxd", true},       // 4 bytes: one edit
        {"abcd", "abce", false},      // a changed last letter counts two
        {"abcd", "abxy", false},      // 4 bytes: two edits are too many
        {"abcde", "abxye", true},     // 5 bytes: two edits
        {"abcdefgh", "abcdefghijk", false}, // three extra letters are three edits
        {"abcdefgh", "abcd", false},  // lengths differ by 4
        {"abcdefg", "abcdefgxyz", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCloseWord(c.a, c.b), c.close) << c.a << " / " << c.b;
}

TEST(WordDistance, RankSuggestionsByEditsThenBytes)
{
    std::vector<std::string> list = {"ten", "the", "tea", "Tea"};
    RankSuggestions("teh", list);
    EXPECT_EQ(list, (std::vector<std::string>{"the", "Tea", "tea", "ten"}));
}

} // namespace
