#pragma once
// The process-wide single-byte "system code page". Binary data travels one byte per
// UTF-16 unit through it, so every table maps all 256 byte values both ways: bytes the
// code page leaves undefined map to U+0080..U+009F.
#include "platform/WideText.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// 1250 for Central European languages, 1251 for Cyrillic, 1252 (the default) for the
// rest. CALVORO_CODEPAGE in the environment overrides the choice made from the locale.
UINT GetACP();
// Chooses the page for the installed language (language file name or locale).
void SetSystemCodePage(UINT codePage);
bool IsSupportedCodePage(UINT codePage);

// Conversions through a single-byte page (CP_ACP means the system page) or CP_UTF8.
WideString CodePageToWide(std::string_view bytes, UINT codePage = CP_ACP);
// Characters the page cannot hold become '?'.
std::string WideToCodePage(WideStringView text, UINT codePage = CP_ACP);
