#pragma once
// Character classes that the engine and the spelling dialog use to cut text into words and
// to judge case, on 8-bit text in one code page (given by its tables).
#include "modules/spellcheck/core/SpellCharClasses.h"

#include <string>
#include <string_view>

// Every blank (0x20) becomes a zero byte, so the text ends at its first blank; gives the
// former length.
size_t CutAtSpace(std::string& text);
// The text up to its first blank or zero byte.
std::string_view UpToSpace(std::string_view text);
// Without the blanks (space, tab, line breaks) at both ends.
std::string_view TrimBlanks(std::string_view text);
bool IsVowel(unsigned char byte);
int CountVowels(std::string_view text);
bool IsLetter(unsigned char byte, const SpellCharClasses& page);
// Upper-casing leaves the byte as it is: capitals, and also digits, punctuation and every
// byte without a lower-case form.
bool IsUpperChar(unsigned char byte, const SpellCharClasses& page);
bool HasUpperChar(std::string_view text, const SpellCharClasses& page);
// The byte ends a word: digits, letters, the underscore, the apostrophe, the at sign and
// every byte from 0x80 up except 0x9D (when it is not a letter) continue one.
bool IsWordDelimiter(unsigned char byte, const SpellCharClasses& page);
