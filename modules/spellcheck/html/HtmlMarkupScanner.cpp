#include "modules/spellcheck/html/HtmlMarkupScanner.h"

#include <QStringList>

namespace {
bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameChar(QChar c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// The end of a tag that starts at at: after its '>', with quoted attribute values passed
// whole; the end of the text when the tag is not closed. A value starts after a '=' that
// follows the tag name (a parser may take '=' and quotes into a broken tag's name).
qsizetype TagEnd(const QString& html, qsizetype at)
{
    QChar quote;
    bool inName = true;
    bool afterEquals = false;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'>')
            return i + 1;
        if (inName) {
            inName = !HtmlMarkupScanner::IsBlank(c);
            continue;
        }
        if (afterEquals && (c == u'"' || c == u'\''))
            quote = c;
        if (c == u'=')
            afterEquals = true;
        else if (!HtmlMarkupScanner::IsBlank(c))
            afterEquals = false;
    }
    return html.size();
}

// Elements whose content a parser reads as text up to their own end tag: a tag inside
// them is text, and an entity in the raw ones is too. A correction must not cut into them.
bool IsRawTextElement(const QString& name)
{
    static const QStringList names{u"script"_qs,  u"style"_qs,    u"xmp"_qs,      u"iframe"_qs,   u"noembed"_qs,
                                   u"noframes"_qs, u"noscript"_qs, u"textarea"_qs, u"title"_qs, u"plaintext"_qs};
    return names.contains(name);
}

// The end of a raw-text element whose start tag ends at from: after its end tag, or the end
// of the text. Only "</name" followed by a blank, "/" or ">" ends it ("</stylep>" is text
// inside), and nothing ends a plaintext element.
qsizetype RawTextEnd(const QString& html, qsizetype from, const QString& name)
{
    if (name == u"plaintext")
        return html.size();
    for (qsizetype close = html.indexOf(u"</", from); close >= 0; close = html.indexOf(u"</", close + 1)) {
        const qsizetype after = close + 2 + name.size();
        if (after >= html.size())
            break;
        bool named = true;
        for (qsizetype i = 0; named && i < name.size(); ++i)
            named = HtmlMarkupScanner::AsciiLower(html.at(close + 2 + i)) == name.at(i);
        const QChar c = html.at(after);
        if (named && (HtmlMarkupScanner::IsBlank(c) || c == u'/' || c == u'>'))
            return TagEnd(html, close);
    }
    return html.size();
}

qsizetype AfterText(const QString& html, qsizetype from, QStringView what)
{
    const qsizetype found = html.indexOf(what, from, Qt::CaseInsensitive);
    return found < 0 ? html.size() : found + what.size();
}
} // namespace

HtmlPiece HtmlMarkupScanner::PieceAt(const QString& html, qsizetype at)
{
    HtmlPiece piece{HtmlPiece::Char, at, at + 1};
    const QChar c = html.at(at);
    const QChar next = at + 1 < html.size() ? html.at(at + 1) : QChar();
    if (c == u'<') {
        if (QStringView(html).mid(at, 4) == u"<!--") {
            piece.kind = HtmlPiece::Hidden;
            piece.end = AfterText(html, at + 4, u"-->");
        } else if (next == u'/' && !(at + 2 < html.size() && IsAsciiLetter(html.at(at + 2)))) {
            // "</" without a name is no text: a parser drops it up to its '>'.
            piece.kind = HtmlPiece::Hidden;
            piece.end = AfterText(html, at + 2, u">");
        } else if (IsAsciiLetter(next) || next == u'!' || next == u'?' || next == u'/') {
            piece.kind = HtmlPiece::Tag;
            piece.end = TagEnd(html, at);
            const QString name = TagName(html, piece);
            if (IsRawTextElement(name)) {
                piece.kind = HtmlPiece::Hidden;
                piece.end = RawTextEnd(html, piece.end, name);
            }
        }
    } else if (c == u'&') {
        qsizetype i = at + 1;
        while (i < html.size() && (IsNameChar(html.at(i)) || html.at(i) == u'#'))
            ++i;
        if (i > at + 1) {
            piece.kind = HtmlPiece::Entity;
            piece.end = i < html.size() && html.at(i) == u';' ? i + 1 : i;
        }
    } else if (IsBlank(c)) {
        piece.kind = HtmlPiece::Blank;
        while (piece.end < html.size() && IsBlank(html.at(piece.end)))
            ++piece.end;
    }
    return piece;
}

QString HtmlMarkupScanner::TagName(const QString& html, const HtmlPiece& piece)
{
    if (QStringView(html).mid(piece.begin, 4) == u"<!--")
        return u"!--"_qs;
    qsizetype i = piece.begin + 1;
    QString name;
    if (i < piece.end && html.at(i) == u'/') {
        name += u'/';
        ++i;
    }
    for (; i < piece.end; ++i) {
        const QChar c = html.at(i);
        if (IsBlank(c) || c == u'>' || (c == u'/' && name.size() > 0))
            break;
        name += AsciiLower(c);
    }
    return name;
}
