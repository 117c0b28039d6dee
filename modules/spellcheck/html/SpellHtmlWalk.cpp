/*
 * Two cursors move forward together, m_j through the HTML and m_p through the text. AdvanceTo
 * takes one piece at a time and moves both by what the piece shows. Neither cursor goes back, so
 * targets have to be asked for in rising order, and both strings must outlive the walk.
 */
#include "modules/spellcheck/html/SpellHtmlWalk.h"

#include "modules/spellcheck/html/SpellHtmlText.h"

namespace {
bool IsSpaceLike(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return !text.isEmpty();
}
} // namespace

SpellHtmlWalk::SpellHtmlWalk(const QString& html, const QString& text)
    : m_html(html)
    , m_text(text)
{
}

QString SpellHtmlWalk::DecodeEntity(QStringView entity)
{
    const QString decoded = SpellHtmlText::WithoutBreaks(SpellHtmlText::HtmlToText(entity.toString()));
    return decoded.isEmpty() || decoded.size() >= entity.size() ? entity.toString() : decoded;
}

void SpellHtmlWalk::SkipTextBlanks()
{
    while (m_p < m_text.size() && HtmlMarkupScanner::IsBlank(m_text.at(m_p)))
        ++m_p;
}

qsizetype SpellHtmlWalk::AdvanceTo(qsizetype target)
{
    while (m_p < target && m_j < m_html.size()) {
        HtmlPiece piece = HtmlMarkupScanner::PieceAt(m_html, m_j);
        if (piece.kind == HtmlPiece::Tag || piece.kind == HtmlPiece::Hidden) {
            if (m_onTag)
                m_onTag(piece);
            m_j = piece.end;
            continue;
        }
        if (piece.kind == HtmlPiece::Blank) {
            SkipTextBlanks();
            m_j = piece.end;
            continue;
        }
        QString visible = m_html.mid(piece.begin, piece.end - piece.begin);
        if (piece.kind == HtmlPiece::Entity) {
            visible = DecodeEntity(visible);
            // An entity that names nothing reads as its own characters: walk them singly.
            if (visible.size() >= piece.end - piece.begin) {
                visible.truncate(1);
                piece.end = piece.begin + 1;
            }
        }
        const bool spaceLike = IsSpaceLike(visible);
        if (!spaceLike) {
            SkipTextBlanks();
            // The blanks just skipped may contain the target. With paragraphs "a" and "b" and the
            // text "a", CR, LF, "b", target 3 is reached here, and the walk stops in front of b
            // without consuming it.
            if (m_p >= target)
                break;
        }
        if (QStringView(m_text).mid(m_p, visible.size()) == visible)
            m_p += visible.size();
        else if (!spaceLike || (m_p < m_text.size() && m_text.at(m_p).isSpace()))
            m_p += spaceLike ? 1 : visible.size();
        m_j = piece.end;
    }
    return m_j;
}
