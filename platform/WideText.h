#pragma once
// UTF-16 text helpers: lengths, comparisons and conversions to and from UTF-8.
#include "platform/WinTypes.h"

#include <QString>

#include <string>
#include <string_view>

using WideString = std::u16string;
using WideStringView = std::u16string_view;

// Length in UTF-16 units up to the terminator; 0 for a null pointer.
size_t WideLength(LPCWSTR text);
// Length up to the terminator, looking at most at maxCount units.
size_t WideLengthBounded(LPCWSTR text, size_t maxCount);

// Ill-formed input (a lone surrogate, a broken UTF-8 sequence) becomes U+FFFD.
std::string WideToUtf8(WideStringView text);
WideString Utf8ToWide(std::string_view text);

// A QString's text as a terminated UTF-16 pointer or view, valid while the string lives
// unchanged.
inline LPCWSTR Wide(const QString& text)
{
    return reinterpret_cast<LPCWSTR>(text.utf16());
}
inline WideStringView WideView(const QString& text)
{
    return WideStringView(Wide(text), size_t(text.size()));
}

// Literal helper for tests and code: W("abc") gives a const WCHAR*.
#define W(text) u##text

// Case-insensitive comparison of the ASCII letters, as the platform's lstrcmpi does for
// the names it compares (keys, value names, extensions).
int WideCompareNoCase(WideStringView a, WideStringView b);
// Upper and lower case of every letter, not only the ASCII ones.
WideString WideToUpper(WideStringView text);
WideString WideToLower(WideStringView text);

// The platform's wide atoi/atol: leading blanks, an optional sign, then decimal digits;
// anything else ends the number; no digits gives 0. Overflow wraps as on the platform.
int32_t WideToInt(LPCWSTR text);
