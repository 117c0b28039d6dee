#pragma once
// The phonetic key of a word: a sound code of at most maxLetters upper-case letters.
// Dictionary files store these keys, so the rules must never change: a different rule
// would make existing dictionaries unsearchable.
#include "modules/spellcheck/core/SpellCharClasses.h"

#include <string>
#include <string_view>

// Stored keys have 9 letters, keys of typed words 8.
constexpr int kStoredKeyLetters = 9;
constexpr int kTypedKeyLetters = 8;

// The Polish capitals Ś, Ć, Ź, Ż, Ó, Ę and Ł (their Windows-1250 bytes) become S, C, Z, Z,
// U, E and L; Ą and Ń stay.
void FoldPolishLetters(std::string& text);
// The word is taken up to its first blank (at most 1000 bytes) and upper-cased in the page.
std::string MakePhoneticKey(std::string_view source, int maxLetters, const SpellCharClasses& page);
