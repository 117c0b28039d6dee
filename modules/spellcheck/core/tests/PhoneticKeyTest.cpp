// Keys derived by hand from the letter rules; stored dictionaries depend on every one.
#include "modules/spellcheck/core/PhoneticKey.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* word;
    int letters;
    const char* key;
};

const SpellCharClasses& Western()
{
    return SpellCharClasses::ForCodePage(1252);
}

const SpellCharClasses& CentralEuropean()
{
    return SpellCharClasses::ForCodePage(1250);
}

TEST(PhoneticKey, LetterRules)
{
    const KeyCase cases[] = {
        {"ball", 9, "BL"},              // LL: only the second of two equal letters is coded
        {"cats", 9, "KT"},              // a final S gives nothing ...
        {"cat", 9, "KT"},               // ... so a word and its plural share a key
        {"phone", 9, "FN"},             // PH gives F
        {"knight", 9, "NT"},            // initial KN gives N; GHT gives T
        {"gnome", 9, "NM"},             // initial GN gives N
        {"pneumonia", 9, "NMN"},        // initial PN gives N
        {"write", 9, "RT"},             // initial WR gives R
        {"whale", 9, "WL"},             // initial WH gives W
        {"swim", 9, "SXM"},             // W before a vowel gives X
        {"box", 9, "BKS"},              // X gives KS
        {"chia", 9, "X"},               // CHIA: one X, H, I and A skipped
        {"chyle", 9, "SL"},             // CHY gives S
        {"the", 9, "H"},                // TH: the T gives nothing, the H is coded
        {"thin", 9, "HN"},
        {"bad", 9, "B"},                // a final D gives nothing
        {"laugh", 9, "LJH"},            // GH at the end gives J, the H is coded in its turn
        {"aero", 9, "AR"},              // initial AE gives E, which becomes A
        {"aiou", 9, ""},                // vowels only
        {"eau", 9, ""},
        {"science", 9, "SKNK"},         // C is K before E and I as well
        {"transcontinental", 9, "TRNSKTNTL"},
        {"transcontinental", 8, "TRNSKTNT"}, // never more than m letters
        {"two words", 9, "TX"},         // cut at the first blank
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(MakePhoneticKey(c.word, c.letters, Western()), c.key) << c.word << " m=" << c.letters;
}

TEST(PhoneticKey, PolishCapitalsFoldBeforeCoding)
{
    const KeyCase cases[] = {
        {"\xA3\xD3" "D\x8F", 9, "LDS"},   // ŁÓDŹ: Ł, Ó, Ź fold to L, U, Z
        {"\xB3\xF3" "d\x9F", 9, "LDS"},   // łódź: upper-cased in the page first
        {"\x8CWI\xCATO", 9, "SXT"},       // ŚWIĘTO: Ś to S, Ę to E
        {"\xAF" "ABA", 9, "SB"},          // ŻABA: Ż to Z, coded S
        {"\xA5" "B", 9, "B"},             // Ą is not folded and gives nothing
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(MakePhoneticKey(c.word, c.letters, CentralEuropean()), c.key) << c.word;
    std::string text = "\x8C\xC6\x8F\xAF\xD3\xCA\xA3\xA5\xD1";
    FoldPolishLetters(text);
    EXPECT_EQ(text, "SCZZUEL\xA5\xD1");
}

} // namespace
