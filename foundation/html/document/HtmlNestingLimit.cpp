#include "foundation/html/document/HtmlNestingLimit.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <array>

namespace {
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsOneOf(QByteArrayView name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* candidate) { return name == candidate; });
}

// Elements that never hold children.
bool IsVoid(QByteArrayView name)
{
    return IsOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                          "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// Elements whose content is text up to their own end tag.
bool IsRawText(QByteArrayView name)
{
    return IsOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                          "noscript", "plaintext"});
}

// Closes the open elements that a start tag of this name ends instead of nesting in: a
// paragraph or list item ends the one before, a cell the cell before, a row the row before.
void CloseImplied(QList<QByteArray>& open, QByteArrayView name)
{
    const auto topIs = [&](std::initializer_list<const char*> names) {
        return !open.isEmpty() && IsOneOf(open.back(), names);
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
    } else if (IsOneOf(name, {"p", "li", "option"}) && !open.isEmpty() && open.back() == name) {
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
    // Tag names and end markers are found in any case; lower-casing keeps every offset.
    const QByteArray lower = html.toLower();
    QList<QByteArray> open;
    QByteArray out;
    qsizetype copiedUpTo = 0;
    qsizetype at = 0;
    while ((at = lower.indexOf('<', at)) >= 0 && at + 1 < html.size()) {
        if (lower.mid(at, 4) == "<!--") {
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
        const QByteArray name = lower.mid(nameStart, nameEnd - nameStart);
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
        if (IsRawText(name)) {
            const qsizetype close = lower.indexOf("</" + name, end);
            at = close < 0 ? html.size() : close;
            continue;
        }
        if (IsVoid(name)) {
            at = end;
            continue;
        }
        CloseImplied(open, name);
        if (open.size() >= m_maxDepth) {
            out.append(html.constData() + copiedUpTo, at - copiedUpTo);
            copiedUpTo = end;
        } else {
            open.append(name);
        }
        at = end;
    }
    if (copiedUpTo == 0)
        return html;
    out.append(html.constData() + copiedUpTo, html.size() - copiedUpTo);
    return out;
}
