/*
 * Measures, compares, recases and converts UTF-16 text held in plain pointers or views. The length
 * and number functions read terminated pointers and take null as empty, while the others take a
 * view with its own size, so a zero unit inside a view is ordinary data. Encoding to UTF-8 is done
 * by hand; decoding and case mapping go through a temporary QString whose units are copied into
 * the result.
 */
#include "platform/WideText.h"

#include <QString>

#include <algorithm>

size_t WideLength(LPCWSTR text)
{
    if (text == nullptr)
        return 0;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

size_t WideLengthBounded(LPCWSTR text, size_t maxCount)
{
    if (text == nullptr)
        return 0;
    size_t length = 0;
    // The bound is tested before the unit is read, so a buffer of maxCount units without a
    // terminator is not read past its end.
    while (length < maxCount && text[length] != 0)
        ++length;
    return length;
}

std::string WideToUtf8(WideStringView text)
{
    // Written out rather than through QString, which turns a lone surrogate into '?'.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, written below as F0 9F 98 80.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

WideString Utf8ToWide(std::string_view text)
{
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return WideString(reinterpret_cast<const char16_t*>(decoded.utf16()), size_t(decoded.size()));
}

namespace {

char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

int WideCompareNoCase(WideStringView a, WideStringView b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const char16_t left = AsciiLower(a[i]);
        const char16_t right = AsciiLower(b[i]);
        if (left != right)
            return left < right ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first, "ab" before "ABC".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

WideString WideToUpper(WideStringView text)
{
    // The result is sized from the converted string because case mapping can change the length:
    // "ß" becomes "SS".
    const QString upper =
        QStringView(text.data(), qsizetype(text.size())).toString().toUpper();
    return WideString(reinterpret_cast<const char16_t*>(upper.utf16()), size_t(upper.size()));
}

WideString WideToLower(WideStringView text)
{
    const QString lower =
        QStringView(text.data(), qsizetype(text.size())).toString().toLower();
    return WideString(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
}

int32_t WideToInt(LPCWSTR text)
{
    if (text == nullptr)
        return 0;
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r'))
        ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+') {
        negative = *text == u'-';
        ++text;
    }
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined:
    // "4294967297" gives 1 and "2147483648" gives -2147483648.
    uint32_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text)
        value = value * 10u + uint32_t(*text - u'0');
    return int32_t(negative ? 0u - value : value);
}
