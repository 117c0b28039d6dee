#pragma once
// BSTR: UTF-16 text with a 32-bit byte-length prefix in front of the first character and
// a terminating NUL after the last, so it may hold NULs and odd byte counts. A NULL BSTR
// is an empty text. Every BSTR comes from these calls and goes back through
// SysFreeString, in whichever module frees it.
#include "platform/WinTypes.h"

using BSTR = WCHAR*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// A copy of text up to its terminator; NULL for a NULL text or when memory runs out.
BSTR SysAllocString(LPCOLESTR text);
// length characters copied from text (zero-filled when text is NULL).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// length bytes copied from bytes (zero-filled when bytes is NULL); the byte count may
// be odd.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Replaces *target with a copy of text; FALSE (and *target unchanged) when memory runs out.
BOOL SysReAllocString(BSTR* target, LPCOLESTR text);
void SysFreeString(BSTR text);
// Characters (byte count / 2) and bytes; 0 for NULL.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// The checking mode for tests. While it is on, every BSTR allocated is counted, and a
// freed one is kept unusable instead of being released, so a second free of it is seen
// and counted rather than corrupting memory. Ending it releases what was kept and tells
// what was still allocated and how many frees were wrong.
struct BstrCheckReport {
    size_t leaked = 0;   // allocated while checking and not freed
    size_t badFrees = 0; // frees of a BSTR already freed
};
void BstrCheckingBegin();
BstrCheckReport BstrCheckingEnd();
