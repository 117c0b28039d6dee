/*
 * Each loop here steps through the HTML by HtmlMarkupScanner pieces and resumes at piece.end.
 * HtmlToText builds an intermediate HTML with break marks and without hidden runs, has a headless
 * document turn it into text, and stores that in the shared cache. StripHtmlForRewrite prepares
 * the HTML that SpellHtmlRewrite edits, and RemoveMarkerSpans takes the dialog's own spans out
 * again.
 */
#include "modules/spellcheck/html/SpellHtmlText.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLElement.h"
#include "modules/spellcheck/html/HtmlMarkupScanner.h"

#include <QRegularExpression>

#include <vector>

namespace {
// Elements that begin and end a block of text: sentences break at both ends.
bool IsBlockBoundary(const QString& name)
{
    static const QStringList blocks{u"p"_qs,   u"div"_qs, u"li"_qs, u"ul"_qs, u"ol"_qs,         u"table"_qs,
                                    u"tr"_qs,  u"td"_qs,  u"th"_qs, u"h1"_qs, u"h2"_qs,         u"h3"_qs,
                                    u"h4"_qs,  u"h5"_qs,  u"h6"_qs, u"pre"_qs, u"blockquote"_qs, u"hr"_qs};
    if (name == u"br")
        return true;
    // End tags come with their slash, so "/td" is looked up as "td". "/br" is no boundary, since
    // br is not in the list.
    return blocks.contains(name.startsWith(u'/') ? name.mid(1) : name);
}

bool IsLineBreak(const QString& name)
{
    // End tags keep their slash here and match nothing, so only start tags add a line break.
    static const QStringList breaks{u"p"_qs, u"br"_qs, u"ul"_qs, u"li"_qs, u"tr"_qs, u"table"_qs};
    return breaks.contains(name);
}

// The visible text of the HTML as a reader sees it, through a fresh parsed document (its
// body's children would otherwise pile up over many conversions). The HTML itself when no
// document can be made.
QString ReadableText(const QString& html)
{
    HtmlPtr<IHTMLDocument2> document;
    HtmlPtr<IHTMLElement> body;
    BSTR text = nullptr;
    BSTR markup = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(html.utf16()), UINT(html.size()));
    QString result = html;
    // The chain stops at the first failing call, which leaves result as the HTML and text null.
    // Both strings are freed on either path, as SysFreeString accepts null.
    if (markup && SUCCEEDED(HeadlessDocument::Create(QString(), document.Out())) &&
        SUCCEEDED(document->get_body(body.Out())) && body && SUCCEEDED(body->put_innerHTML(markup)) &&
        SUCCEEDED(body->get_innerText(&text)))
        result = FromBstr(text);
    SysFreeString(text);
    SysFreeString(markup);
    return result;
}

bool IsMarkerSpan(QStringView tag)
{
    // The back reference demands the same quote, or none, on both sides of the value.
    static const QRegularExpression marker(
        uR"(^<span\s+id\s*=\s*(["']?)spell_internalselection\d+\1\s*/?>$)"_qs,
        QRegularExpression::CaseInsensitiveOption);
    return marker.match(tag).hasMatch();
}
} // namespace

HtmlTextCache& SpellHtmlText::Cache()
{
    static HtmlTextCache cache;
    return cache;
}

QString SpellHtmlText::HtmlToText(const QString& html)
{
    QString text;
    if (Cache().Find(html, text))
        return text;
    QString intermediate;
    intermediate.reserve(html.size() + html.size() / 8);
    for (qsizetype at = 0; at < html.size();) {
        const HtmlPiece piece = HtmlMarkupScanner::PieceAt(html, at);
        at = piece.end;
        const QStringView source = QStringView(html).mid(piece.begin, piece.end - piece.begin);
        if (piece.kind == HtmlPiece::Hidden)
            continue;
        if (piece.kind == HtmlPiece::Tag) {
            const QString name = HtmlMarkupScanner::TagName(html, piece);
            // Mark and line break go in front of the tag. Two paragraphs "one" and "two" therefore
            // have two marks between them, one before the first's end tag and one before the
            // second's start tag.
            if (IsBlockBoundary(name))
                intermediate += QChar(kSentenceBreak);
            if (IsLineBreak(name))
                intermediate += u"\r\n";
            intermediate += source;
            continue;
        }
        const qsizetype start = intermediate.size();
        intermediate += source;
        // Starts at the characters just added, so marks inserted for tags survive. The replacement
        // is one code unit as well, which lets SpellHtmlWalk step over the differing pair in both
        // texts.
        for (qsizetype i = start; i < intermediate.size(); ++i) {
            if (intermediate.at(i) == QChar(kSentenceBreak))
                intermediate[i] = QChar::ReplacementCharacter;
        }
    }
    text = ReadableText(intermediate);
    Cache().Store(html, text);
    return text;
}

QString SpellHtmlText::WithoutBreaks(QString text)
{
    text.remove(QChar(kSentenceBreak));
    return text;
}

QString SpellHtmlText::StripHtmlForRewrite(const QString& html)
{
    QString out;
    out.reserve(html.size());
    for (qsizetype at = 0; at < html.size();) {
        const HtmlPiece piece = HtmlMarkupScanner::PieceAt(html, at);
        at = piece.end;
        const QStringView source = QStringView(html).mid(piece.begin, piece.end - piece.begin);
        if (piece.kind == HtmlPiece::Tag) {
            const QString name = HtmlMarkupScanner::TagName(html, piece);
            out += u'<';
            out += name;
            // The name includes the slash of an end tag. For "/DIV" the name is "/div" with 4
            // characters, so the rest starts at offset 5, behind the opening bracket and the name.
            out += source.mid(name.size() + 1);
        } else if (!(piece.kind == HtmlPiece::Hidden && HtmlMarkupScanner::TagName(html, piece) == u"script")) {
            out += source;
        }
    }
    return out;
}

bool SpellHtmlText::RemoveMarkerSpans(QString& html)
{
    // One pass: every span start is stacked with whether it is a marker, so each end tag
    // knows whose it is.
    QString out;
    out.reserve(html.size());
    std::vector<bool> open;
    bool removed = false;
    for (qsizetype at = 0; at < html.size();) {
        const HtmlPiece piece = HtmlMarkupScanner::PieceAt(html, at);
        at = piece.end;
        const QStringView source = QStringView(html).mid(piece.begin, piece.end - piece.begin);
        if (piece.kind == HtmlPiece::Tag) {
            const QString name = HtmlMarkupScanner::TagName(html, piece);
            if (name == u"span") {
                open.push_back(IsMarkerSpan(source));
                if (open.back()) {
                    removed = true;
                    continue;
                }
            } else if (name == u"/span" && !open.empty()) {
                // Ordinary spans are stacked too. With one inside a marker the stack is {true,
                // false}: the first end tag pops false and is kept, the second pops true and is
                // dropped. An end tag without a start is kept.
                const bool marker = open.back();
                open.pop_back();
                if (marker)
                    continue;
            }
        }
        out += source;
    }
    // html is replaced only after the loop because source is a view into it.
    if (removed)
        html = out;
    return removed;
}

QString SpellHtmlText::MarkerIdentifier(int number)
{
    // The number must not be negative: IsMarkerSpan accepts digits only, so an id ending in "-1"
    // would not be recognised.
    return QString::fromUtf16(kMarkerPrefix) + QString::number(number);
}
