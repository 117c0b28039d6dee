/*
 * Turns a raw header value into text by unfolding it, cutting it into plain segments and encoded
 * words, and decoding each word on its own. A segment's charset doubles as the mark that it came
 * from an encoded word: Decode uses it to find the blanks between two words, ToPlainText to choose
 * between joined bytes and UTF-16. Both depend on the segments staying in source order.
 */
#include "modules/mailhelper/HeaderWordDecoder.h"

#include "foundation/CMultiLanguage.h"
#include "modules/mailhelper/Base64Codec.h"
#include "modules/mailhelper/HeaderText.h"
#include "modules/mailhelper/QuotedPrintableCodec.h"
#include "platform/CodePage.h"

namespace {

constexpr size_t npos = std::string::npos;
// "=?" + "?Q?": a longer prefix holds a charset name between them.
constexpr size_t kBarePrefixLength = 7;

// Changes only a to z, whatever the locale, and keeps the length, so a position found in the
// result is valid in the source text too.
std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string UpToNul(std::string text)
{
    const size_t nul = text.find('\0');
    if (nul != npos)
        text.resize(nul);
    return text;
}

// Every non-overlapping occurrence of what, left to right, replaced by with.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with)
{
    // An empty pattern would match without moving from forward, and the loop below would not end.
    if (what.empty())
        return;
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(what); at != npos; at = text.find(what, from)) {
        out.append(text, from, at - from);
        out.append(with);
        from = at + what.size();
    }
    out.append(text, from, npos);
    text = std::move(out);
}

// "=?utf-8?Q?" has 10 characters; dropping 2 in front and 3 behind leaves the 5 of "utf-8". A
// prefix of 7 or fewer comes back whole, so the result is not empty and the segment still counts
// as an encoded word.
std::string CharsetOfPrefix(const std::string& prefix)
{
    return prefix.size() > kBarePrefixLength ? prefix.substr(2, prefix.size() - 5) : prefix;
}

bool SameCharset(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

bool IsBlanks(const std::string& text)
{
    return !text.empty() && text.find_first_not_of(" \t") == npos;
}

} // namespace

std::vector<std::string> HeaderWordDecoder::SplitEncodedWords(std::string_view text)
{
    std::vector<std::string> segments;
    size_t b = 0;
    for (;;) {
        const size_t c = text.find("=?", b);
        size_t e = npos;
        if (c != npos) {
            const size_t q = text.find('?', c + 2);
            // The closing mark is sought behind the whole "?Q?". In "=?utf-8?Q?=41?=" q is 7, so
            // the search starts at 10 and finds 13; from 9 it would take the "?=" formed by the
            // marker's end and the payload's first character.
            if (q != npos && q > 2 && q + 2 < text.size() && text[q + 2] == '?')
                e = text.find("?=", q + 3);
        }
        // Without a complete word ahead, the whole rest becomes one plain segment; empty input
        // thus gives one empty segment.
        if (c == npos || e == npos) {
            segments.emplace_back(text.substr(b));
            break;
        }
        if (b < c)
            segments.emplace_back(text.substr(b, c - b));
        segments.emplace_back(text.substr(c, e + 2 - c));
        b = e + 2;
        if (b >= text.size())
            break;
    }
    return segments;
}

std::string HeaderWordDecoder::DecodeEncodedWord(std::string& segment)
{
    // Markers are sought in upper case so that "?q?" and "?b?" match too, while the prefix is cut
    // from the segment itself to keep the charset as written.
    const std::string upper = UpperAscii(segment);
    const size_t start = upper.find("=?");
    if (start == npos)
        return {};

    const size_t q = upper.find("?Q?", start + 2);
    if (q != npos) {
        const std::string prefix = segment.substr(start, q + 3 - start);
        std::string text = segment;
        ReplaceAll(text, prefix, "");
        ReplaceAll(text, "?=", "");
        // Underscores become blanks before decoding, so that "=5F" still yields a real underscore:
        // "a_b=5Fc" gives "a b_c".
        for (char& c : text)
            if (c == '_')
                c = ' ';
        segment = UpToNul(QuotedPrintableCodec::Decode(text));
        return CharsetOfPrefix(prefix);
    }

    const size_t b = upper.find("?B?", start + 2);
    if (b != npos && upper.find("?=") != npos) {
        const std::string prefix = segment.substr(start, b + 3 - start);
        std::string text = segment;
        ReplaceAll(text, prefix, "");
        // With the prefix gone, the payload begins where the prefix stood.
        const size_t payloadStart = std::min(start, text.size());
        const size_t payloadEnd = text.find("?=", payloadStart);
        const std::string payload =
            text.substr(payloadStart, payloadEnd == npos ? npos : payloadEnd - payloadStart);
        const std::string decoded = UpToNul(Base64Codec::Decode(payload));
        // The closing mark goes before the decoded bytes come in, since those may themselves hold
        // "?=".
        ReplaceAll(text, "?=", "");
        ReplaceAll(text, payload, decoded);
        segment = std::move(text);
        return CharsetOfPrefix(prefix);
    }
    return {};
}

std::vector<HeaderWordDecoder::Segment> HeaderWordDecoder::Decode(std::string_view text)
{
    std::vector<Segment> segments;
    for (std::string& part : SplitEncodedWords(HeaderText::Unfold(std::string(text)))) {
        std::string charset = DecodeEncodedWord(part);
        segments.push_back({HeaderText::BlankLineBreaks(part), std::move(charset)});
    }
    std::vector<Segment> kept;
    kept.reserve(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        // Neighbours are looked up in the full list, not in kept. "=?utf-8?Q?a?= =?utf-8?Q?b?="
        // gives "a", " " and "b", of which "a" and "b" stay. Blanks at either end of the value
        // have only one neighbour and are kept.
        const bool betweenWords = i > 0 && i + 1 < segments.size() && !segments[i - 1].charset.empty()
            && !segments[i + 1].charset.empty();
        if (!(betweenWords && segments[i].charset.empty() && IsBlanks(segments[i].text)))
            kept.push_back(segments[i]);
    }
    return kept;
}

HeaderWordDecoder::PlainText HeaderWordDecoder::ToPlainText(std::string_view text)
{
    const std::vector<Segment> segments = Decode(text);
    PlainText result;
    for (const Segment& segment : segments) {
        if (segment.charset.empty())
            continue;
        if (result.charset.empty())
            result.charset = segment.charset;
        else if (!SameCharset(result.charset, segment.charset))
            result.isWide = true;
    }

    if (!result.isWide) {
        for (const Segment& segment : segments)
            result.bytes += segment.text;
        return result;
    }

    CMultiLanguage multiLanguage;
    for (const Segment& segment : segments) {
        const WideString source = CodePageToWide(segment.text);
        if (!segment.charset.empty()) {
            const WideString charset = CodePageToWide(segment.charset);
            WideString converted(source.size() + 1, u'\0');
            UINT size = static_cast<UINT>(converted.size());
            // size carries the capacity in, and its value after the call sets the new length. A
            // failed conversion falls through to the code page text below, so the segment is not
            // lost.
            if (multiLanguage.ConvertToUnicodeBuffer(charset.c_str(), source.c_str(), converted.data(), &size)) {
                converted.resize(size);
                result.wide += converted.substr(0, converted.find(u'\0'));
                continue;
            }
        }
        result.wide += source;
    }
    // Decode has already blanked line breaks in the bytes, but a charset such as UTF-7 can spell a
    // CR or LF in other characters, which show only after conversion.
    result.wide = HeaderText::BlankLineBreaks(result.wide);
    result.charset = "UTF-16";
    return result;
}
