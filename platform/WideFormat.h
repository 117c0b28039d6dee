#pragma once
// A printf-style formatter with the platform's rules for wide formats: in a wide format
// "%s" takes a wide string and "%S" an 8-bit one; "%d", "%ld", "%u", "%x" take 32-bit
// values, "%I64d" and "%lld" 64-bit ones; "%c" a wide character, "%f"/"%g" doubles.
#include "platform/WideText.h"

#include <cstdarg>

WideString WideFormat(LPCWSTR format, ...);
WideString WideFormatV(LPCWSTR format, va_list args);
// The 8-bit twin: "%s" is 8-bit, "%S" wide (converted with the system code page).
std::string NarrowFormat(LPCSTR format, ...);
std::string NarrowFormatV(LPCSTR format, va_list args);
