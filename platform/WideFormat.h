#pragma once
// A printf-style formatter with the platform's rules for wide formats: in a wide format
// "%s" takes a wide string and "%S" an 8-bit one; "%d", "%ld", "%u", "%x" take 32-bit
// values, "%I64d" and "%lld" 64-bit ones, "%Id" and "%zd" pointer-sized ones; "%c" a wide
// character and "%C" an 8-bit one; "%hs"/"%ls" force 8-bit/wide; "%f"/"%e"/"%g" doubles
// ("%Lf" a long double); "%p" a pointer as 16 upper-case hex digits. Flags, width and
// precision (also "*") work as in printf; a string's precision counts its units.
// 8-bit text meets wide text through the system code page. "%n" writes nothing.
#include "platform/WideText.h"

#include <cstdarg>

WideString WideFormat(LPCWSTR format, ...);
WideString WideFormatV(LPCWSTR format, va_list args);
// The 8-bit twin: "%s" is 8-bit, "%S" wide (converted with the system code page).
std::string NarrowFormat(LPCSTR format, ...);
std::string NarrowFormatV(LPCSTR format, va_list args);

// Into a fixed buffer, without allocating for ordinary output: writes at most
// capacity - 1 units and a terminator (nothing when capacity is 0) and returns the length
// the whole output has, so a result >= capacity means the output was cut.
size_t WideFormatToBuffer(LPWSTR buffer, size_t capacity, LPCWSTR format, va_list args);
size_t NarrowFormatToBuffer(LPSTR buffer, size_t capacity, LPCSTR format, va_list args);
