#include "foundation/html/document/HtmlNestingLimit.h"

#include <QByteArrayView>
#include <QChar>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace {
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsOneOf(QByteArrayView name, std::initializer_list<QByteArrayView> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

enum class Content { Nested, Void, RawText };

// How an element holds its content: void elements never hold children, raw-text ones hold
// text up to their own end tag. Every tag is looked up, so the table is sorted for a
// binary search.
Content ContentOf(QByteArrayView name)
{
    static constexpr std::pair<std::string_view, Content> kSpecial[] = {
        {"area", Content::Void},        {"base", Content::Void},         {"basefont", Content::Void},
        {"bgsound", Content::Void},     {"br", Content::Void},           {"col", Content::Void},
        {"embed", Content::Void},       {"frame", Content::Void},        {"hr", Content::Void},
        {"iframe", Content::RawText},   {"img", Content::Void},          {"input", Content::Void},
        {"keygen", Content::Void},      {"link", Content::Void},         {"meta", Content::Void},
        {"noembed", Content::RawText},  {"noframes", Content::RawText},  {"noscript", Content::RawText},
        {"param", Content::Void},       {"plaintext", Content::RawText}, {"script", Content::RawText},
        {"source", Content::Void},      {"style", Content::RawText},     {"textarea", Content::RawText},
        {"title", Content::RawText},    {"track", Content::Void},        {"wbr", Content::Void},
        {"xmp", Content::RawText},
    };
    static_assert(std::is_sorted(std::begin(kSpecial), std::end(kSpecial),
                                 [](const auto& a, const auto& b) { return a.first < b.first; }));
    const std::string_view key(name.data(), size_t(name.size()));
    const auto found = std::lower_bound(std::begin(kSpecial), std::end(kSpecial), key,
                                        [](const auto& entry, std::string_view k) { return entry.first < k; });
    return found != std::end(kSpecial) && found->first == key ? found->second : Content::Nested;
}

// Closes the open elements that a start tag of this name ends instead of nesting in: a
// paragraph or list item ends the one before, a cell the cell before, a row the row before.
void CloseImplied(std::vector<QByteArrayView>& open, QByteArrayView name)
{
    const auto topIs = [&](std::initializer_list<QByteArrayView> names) {
        return !open.empty() && IsOneOf(open.back(), names);
    };
    if (name == "tr") {
        while (topIs({"td", "th"}))
            open.pop_back();
        if (topIs({"tr"}))
            open.pop_back();
    } else if (IsOneOf(name, {"td", "th"})) {
        if (topIs({"td", "th"}))
            open.pop_back();
    } else if (IsOneOf(name, {"dt", "dd"})) {
        if (topIs({"dt", "dd"}))
            open.pop_back();
    } else if (IsOneOf(name, {"p", "li", "option"}) && !open.empty() && open.back() == name) {
        open.pop_back();
    }
}

// Index just past the '>' that ends the tag starting at from, honouring quoted values;
// -1 when the tag is never closed.
qsizetype TagEnd(const QByteArray& html, qsizetype from)
{
    char quote = 0;
    for (qsizetype i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return -1;
}

qsizetype NameEnd(const QByteArray& html, qsizetype from)
{
    qsizetype i = from;
    while (i < html.size() && html[i] != '>' && html[i] != '/' && !QChar::isSpace(uchar(html[i])))
        ++i;
    return i;
}
} // namespace

QByteArray HtmlNestingLimit::Apply(const QByteArray& html) const
{
    // Tag names and end markers are found in any case; lower-casing keeps every offset. One
    // plain pass over the ASCII letters, which the compiler vectorises (QByteArray::toLower
    // takes a call per byte).
    QByteArray lower(html.size(), Qt::Uninitialized);
    std::transform(html.cbegin(), html.cend(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; });
    // Names are views into lower, which outlives them.
    std::vector<QByteArrayView> open;
    QByteArray out;
    qsizetype copiedUpTo = 0;
    qsizetype at = 0;
    while ((at = lower.indexOf('<', at)) >= 0 && at + 1 < html.size()) {
        if (QByteArrayView(lower).sliced(at).startsWith("<!--")) {
            const qsizetype end = lower.indexOf("-->", at + 4);
            if (end < 0)
                break;
            at = end + 3;
            continue;
        }
        const bool closing = html[at + 1] == '/';
        const qsizetype nameStart = at + (closing ? 2 : 1);
        if (nameStart >= html.size() || !IsLetter(html[nameStart])) {
            ++at;
            continue;
        }
        const qsizetype nameEnd = NameEnd(html, nameStart);
        const QByteArrayView name = QByteArrayView(lower).sliced(nameStart, nameEnd - nameStart);
        const qsizetype end = TagEnd(html, nameEnd);
        if (end < 0)
            break;
        if (closing) {
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match != open.rend())
                open.erase(match.base() - 1, open.end());
            at = end;
            continue;
        }
        const Content content = ContentOf(name);
        if (content == Content::RawText) {
            const qsizetype close = lower.indexOf("</" + name.toByteArray(), end);
            at = close < 0 ? html.size() : close;
            continue;
        }
        if (content == Content::Void) {
            at = end;
            continue;
        }
        CloseImplied(open, name);
        if (open.size() >= size_t(m_maxDepth)) {
            out.append(html.constData() + copiedUpTo, at - copiedUpTo);
            copiedUpTo = end;
        } else {
            open.push_back(name);
        }
        at = end;
    }
    if (copiedUpTo == 0)
        return html;
    out.append(html.constData() + copiedUpTo, html.size() - copiedUpTo);
    return out;
}
