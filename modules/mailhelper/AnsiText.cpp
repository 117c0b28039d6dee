/*
 * Searches and rewrites 8-bit text, keeping nothing between calls. The unwindowed case-blind
 * search and the field search share one template, FindAnchored, which picks an anchor character
 * from the needle, lets memchr jump between its occurrences and compares the needle around each.
 * The windowed searches cut the text so that a match may start only inside the window, then hand
 * over to the plain or the case-blind search. Only the text side is folded, so a needle for a
 * case-blind search has to arrive in lower case.
 */
#include "modules/mailhelper/AnsiText.h"

#include <algorithm>
#include <cstring>

namespace {

char LowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Upper-case letters do not count as letters here. That is harmless for the anchor: a case-blind
// needle has none, and an exact search may look for them as they stand.
bool IsLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

// The needle character whose occurrences are looked up first: one without case, and among
// those the rarest in mail (none of ":-\"<>;" occurs in base64 text), so that the walk over
// an attachment stops seldom. npos when every character is a letter.
size_t AnchorOf(std::string_view needle)
{
    constexpr std::string_view kPreferred = ":-\"<>;/_\r\n=";
    size_t best = std::string_view::npos;
    size_t bestRank = std::string_view::npos;
    for (size_t i = 0; i < needle.size(); ++i) {
        if (IsLetter(needle[i]))
            continue;
        // A character outside the list gets the list's size as its rank, behind all listed ones.
        // In "\r\ncontent-type:" the CR has rank 8, the hyphen 1 and the colon 0, so the colon at
        // index 14 becomes the anchor.
        const size_t rank = std::min(kPreferred.find(needle[i]), kPreferred.size());
        if (best == std::string_view::npos || rank < bestRank) {
            best = i;
            bestRank = rank;
        }
    }
    return best;
}

// The caller guarantees that lowerNeedle.size() bytes can be read at text; there is no end check
// here.
bool EqualsNoCase(const char* text, std::string_view lowerNeedle)
{
    for (size_t i = 0; i < lowerNeedle.size(); ++i)
        if (LowerChar(text[i]) != lowerNeedle[i])
            return false;
    return true;
}

// The needle's anchor character is looked up with memchr and the needle compared around
// each occurrence; a needle of letters only is compared at every position.
template <bool kIgnoreCase>
size_t FindAnchored(std::string_view text, std::string_view needle, size_t from)
{
    auto equalAt = [&](size_t p) {
        return kIgnoreCase ? EqualsNoCase(text.data() + p, needle) : text.compare(p, needle.size(), needle) == 0;
    };
    // The first test keeps the subtraction from wrapping. Past this line a match has room, so last
    // is not below from.
    if (from > text.size() || needle.size() > text.size() - from)
        return std::string_view::npos;
    if (needle.empty())
        return from;
    const size_t last = text.size() - needle.size(); // the last position a match may start
    const size_t anchor = AnchorOf(needle);
    if (anchor == std::string_view::npos) {
        if (!kIgnoreCase)
            return text.find(needle, from);
        for (size_t p = from; p <= last; ++p)
            if (equalAt(p))
                return p;
        return std::string_view::npos;
    }
    const char key = needle[anchor];
    // One past the last place the anchor can have in a match, so a comparison never runs beyond
    // the text. With 10 characters, a needle of 3 and its anchor at index 1, last is 7 and the
    // search ends before offset 9.
    const char* const end = text.data() + last + anchor + 1;
    for (const char* at = text.data() + from + anchor; at < end;) {
        const auto* hit = static_cast<const char*>(std::memchr(at, key, static_cast<size_t>(end - at)));
        if (!hit)
            return std::string_view::npos;
        const size_t start = static_cast<size_t>(hit - text.data()) - anchor;
        if (equalAt(start))
            return start;
        // Goes on by one character only, because the anchor character may occur more than once in
        // the needle.
        at = hit + 1;
    }
    return std::string_view::npos;
}

} // namespace

std::string AnsiText::Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = LowerChar(c);
    return out;
}

std::string AnsiText::ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    // An empty search text would be found at every position without moving on, so the text is
    // returned unchanged.
    if (from.empty())
        return std::string(text);
    out.reserve(text.size());
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos);
    return out;
}

bool AnsiText::Contains(std::string_view text, std::string_view needle)
{
    return text.find(needle) != npos;
}

size_t AnsiText::FindWithin(std::string_view text, std::string_view needle, size_t start, size_t span)
{
    if (needle.empty() || start >= text.size())
        return npos;
    // The span is compared with what is left instead of being added first, so a huge span such as
    // npos cannot overflow.
    const size_t stop = span > text.size() - start ? text.size() : start + span;
    // The cut leaves room for a match that starts on the last allowed position. With start 2, span
    // 3 and a needle of 4, stop is 5 and the text is cut at 8, so a match at 4 fits and one at 5
    // does not.
    const size_t hit = text.substr(0, std::min(text.size(), stop + needle.size() - 1)).find(needle, start);
    return hit < stop ? hit : npos;
}

std::string_view AnsiText::Slice(std::string_view text, size_t from, size_t to)
{
    from = std::min(from, text.size());
    // Raising the end to the start first turns a reversed range into an empty slice.
    to = std::min(std::max(to, from), text.size());
    return text.substr(from, to - from);
}

size_t AnsiText::FindNoCase(std::string_view text, std::string_view lowerNeedle, size_t from)
{
    return FindAnchored<true>(text, lowerNeedle, from);
}

size_t AnsiText::FindField(std::string_view text, std::string_view needle, size_t from)
{
    return FindAnchored<false>(text, needle, from);
}

bool AnsiText::ContainsNoCase(std::string_view text, std::string_view lowerNeedle)
{
    return FindNoCase(text, lowerNeedle) != npos;
}

size_t AnsiText::FindWithinNoCase(std::string_view text, std::string_view lowerNeedle, size_t start, size_t span)
{
    if (lowerNeedle.empty() || start >= text.size())
        return npos;
    const size_t stop = span > text.size() - start ? text.size() : start + span;
    const size_t hit = FindNoCase(text.substr(0, std::min(text.size(), stop + lowerNeedle.size() - 1)), lowerNeedle, start);
    return hit < stop ? hit : npos;
}
