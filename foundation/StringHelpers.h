#pragma once
// Bounded copies, appends and formatted prints into fixed-size character buffers. Counts
// are in characters. The helpers never write past the buffer, always leave it terminated
// (cut when too small) and return nothing: the caller goes on with the cut result. Every
// failure (a capacity of 0 or below, an append destination without a terminator, a
// source or output that does not fit) is reported to StringOpErrorHook. With a bad
// capacity, or an append destination without a terminator, the buffer is left unchanged.
// A null source counts as empty.
#include "platform/WinTypes.h"

#include <atomic>

// (source, source is wide, capacity, source length or -1, helper name)
using StringOpErrorFunction = void (*)(LPCVOID source, int sourceIsWide, int capacity,
                                       int sourceLength, LPCWSTR helperName);

// Keeps the last failure in "#Stat_LastStrOpError" under the main key: the program, the
// helper, the arguments and at most the first 256 characters of the source (never more
// than sourceLength of them when that is given). A failed write is ignored.
void OnStringOpError(LPCVOID source, int sourceIsWide, int capacity, int sourceLength,
                     LPCWSTR helperName);

// The one process-wide hook; it points to OnStringOpError.
extern std::atomic<StringOpErrorFunction> StringOpErrorHook;

void vh_strcpyW(LPWSTR destination, int capacity, LPCWSTR source);
void vh_strcpyA(LPSTR destination, int capacity, LPCSTR source);
// Copies at most count characters of source, which need not be terminated within them.
void vh_strncpyW(LPWSTR destination, int capacity, LPCWSTR source, int count);
void vh_strcatW(LPWSTR destination, LPCWSTR source, int capacity);
void vh_strcatA(LPSTR destination, LPCSTR source, int capacity);
// Formats with the platform's rules (platform/WideFormat.h).
void vh_snprintfW(LPWSTR destination, int capacity, LPCWSTR format, ...);
void vh_snprintfA(LPSTR destination, int capacity, LPCSTR format, ...);
