#pragma once
// The process-wide single-byte "system code page". Binary data travels one byte per
// UTF-16 unit through it, so every table maps all 256 byte values both ways: bytes the
// code page leaves undefined map to U+0080..U+009F.
#include "platform/WideText.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// 1250 for Central European languages, 1251 for Cyrillic, 1252 (the default) for the
// rest, chosen from the locale (LC_ALL, LC_CTYPE, LANG) unless SetSystemCodePage chose
// one. CALVORO_CODEPAGE in the environment overrides both.
UINT GetACP();
// Sets the page for the installed language; false (and no change) for a page that is not
// a supported single-byte page.
bool SetSystemCodePage(UINT codePage);
// The page for a locale or language name such as "pl_PL.UTF-8", "sr@latin" or "ru".
UINT CodePageForLanguage(std::string_view language);
// The single-byte pages with tables, and CP_UTF8.
bool IsSupportedCodePage(UINT codePage);

// Conversions through a single-byte page (CP_ACP means the system page) or CP_UTF8.
// A page without a table converts as the system page.
WideString CodePageToWide(std::string_view bytes, UINT codePage = CP_ACP);
// Characters the page cannot hold become '?'.
std::string WideToCodePage(WideStringView text, UINT codePage = CP_ACP);

// A QString to and from the system code page, one byte per character.
std::string ToSystemCodePage(const QString& text);
QString FromSystemCodePage(std::string_view bytes);

// One byte or one unit through a single-byte page, without allocating (for the
// formatters). CP_UTF8 and pages without a table convert as the system page.
WCHAR CodePageByteToWide(unsigned char byte, UINT codePage = CP_ACP);
char WideToCodePageByte(WCHAR unit, UINT codePage = CP_ACP);
