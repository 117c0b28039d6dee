/*
 * Converts text to and from quoted-printable, where "=" and two hex digits stand for one byte.
 * Both directions stop at the first NUL. Encode closes its output with a line break that Decode
 * keeps, so a round trip returns the text with CR LF added.
 */
#include "foundation/QuotedPrintableCodec.h"

namespace {

constexpr std::string_view kSpecials = "?=!\"#$@[\\]^`{|}~";
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr size_t kSoftBreakAt = 72;

std::string_view UpToNul(std::string_view text)
{
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string QuotedPrintableCodec::Encode(std::string_view input)
{
    const std::string_view text = UpToNul(input);
    std::string out;
    out.reserve(text.size() + text.size() / 3 + 2);
    size_t lineLength = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        const bool lastBlank = (c == ' ' || c == '\t') && i + 1 == text.size();
        // "=" is among the specials because Decode would take a plain one for an escape: "a=b" is
        // written "a=3Db". A blank that ends the text is escaped so that it cannot be lost as
        // trailing space.
        if (byte > 127 || kSpecials.find(c) != std::string_view::npos || lastBlank) {
            out.push_back('=');
            // The unsigned byte keeps both indexes within 0 to 15; byte 0xE9 gives "=E9".
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 15]);
            lineLength += 3;
        } else {
            out.push_back(c);
            lineLength = (c == '\r' || c == '\n') ? 0 : lineLength + 1;
        }
        // The test follows each addition, so a line reaches at most 71 + 3 characters, 75 with the
        // soft break's "=", within the format's limit of 76.
        if (lineLength >= kSoftBreakAt) {
            out += "=\r\n";
            lineLength = 0;
        }
    }
    out += "\r\n";
    return out;
}

std::string QuotedPrintableCodec::Decode(std::string_view input)
{
    const std::string_view text = UpToNul(input);
    const size_t n = text.size();
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        // Text between escapes is copied in runs.
        const size_t escape = text.find('=', i);
        out.append(text.substr(i, escape == std::string_view::npos ? n - i : escape - i));
        if (escape == std::string_view::npos)
            break;
        i = escape;
        // Fewer than two characters after "=" end the decoding, and that tail is dropped: "ab=4"
        // gives "ab".
        if (i + 2 >= n)
            break;
        const char first = text[i + 1];
        const char second = text[i + 2];
        if (first == '\r' && second == '\n') {
            i += 3;
            continue;
        }
        // A soft break falling after one hex digit: "=4" before CR LF leaves only the LF.
        if (HexValue(first) >= 0 && second == '\r' && i + 3 < n && text[i + 3] == '\n') {
            i += 3; // the LF is copied next
            continue;
        }
        const int high = HexValue(first);
        const int low = HexValue(second);
        if (high >= 0 && low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 3;
            continue;
        }
        // Not an escape: only the "=" is dropped, so "=zz" gives "zz".
        ++i;
    }
    return out;
}
