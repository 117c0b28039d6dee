#include "modules/spellcheck/html/HtmlMarkupScanner.h"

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
            if (name == u"script" || name == u"style") {
                piece.kind = HtmlPiece::Hidden;
                // Only "</script" or "</style" followed by a blank, "/" or ">" ends the
                // raw text: "</stylep>" is text inside.
                const QString end = u"</"_qs + name;
                qsizetype close = piece.end;
                for (;;) {
                    close = html.indexOf(end, close, Qt::CaseInsensitive);
                    const qsizetype after = close + end.size();
                    if (close < 0 || after >= html.size() || IsBlank(html.at(after)) || html.at(after) == u'/' ||
                        html.at(after) == u'>')
                        break;
                    close = after;
                }
                piece.end = close < 0 ? html.size() : TagEnd(html, close);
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
        name += c.toLower();
    }
    return name;
}
