#pragma once
// The path functions that the program once bound from the shell's light-weight utility
// library, here our own code. Both "\" and "/" separate; functions that build a path write
// "/". Buffers that grow are MAX_PATH characters, as the callers allocate them. The 8-bit
// forms work in the system code page.
#include "platform/WinTypes.h"

// Cuts the extension of the last path part ("a/b.txt" -> "a/b"); nothing when it has none.
void PathRemoveExtensionDyn(LPWSTR path);
// Keeps only the file name part; a trailing separator keeps the last folder name with it.
void PathStripPathDyn(LPWSTR path);
void PathStripPathA(LPSTR path);
void PathRemoveExtensionA(LPSTR path);
// TRUE unless the path begins with a separator (a null or empty path is relative).
BOOL PathIsRelativeDyn(LPCWSTR path);
// Cuts the last part and its separator; the root separator stays. FALSE when nothing was
// cut.
BOOL PathRemoveFileSpecDyn(LPWSTR path);
// The "." that begins the extension of the last path part, or the terminating NUL. A
// blank after the dot means there is no extension.
LPCWSTR PathFindExtensionDyn(LPCWSTR path);
// The local path of a "file:" URL into path (*pathLength characters on entry; on success
// the length written without its NUL). E_INVALIDARG for other URLs, E_POINTER with the
// needed length (NUL included) when the buffer is too small.
HRESULT PathCreateFromUrlDyn(LPCWSTR url, LPWSTR path, LPDWORD pathLength, DWORD reserved);
// Appends more (its leading separators dropped) with one "/" between and resolves "." and
// ".."; FALSE, path unchanged, when the result would not fit MAX_PATH.
BOOL PathAppendDyn(LPWSTR path, LPCWSTR more);
BOOL PathAppendDyn(LPSTR path, LPCSTR more);
// in without "." parts and with every ".." taking the part before it away (never above
// the start), written with "/" into out (MAX_PATH). FALSE when it does not fit.
BOOL PathCanonicalizeDyn(LPSTR out, LPCSTR in);
BOOL PathCanonicalizeDyn(LPWSTR out, LPCWSTR in);
