#pragma once
// Walks HTML and its visible text side by side, to find where a position of the text
// stands in the HTML. Tags and hidden runs are passed over (and shown to the tag handler),
// runs of blanks in either text are passed independently, entities count as the
// characters they decode to, and a character that disagrees still advances both, so the
// walk always ends.
#include "modules/spellcheck/html/HtmlMarkupScanner.h"

#include <QString>

#include <functional>

class SpellHtmlWalk {
public:
    // text is the visible text of html without sentence breaks.
    SpellHtmlWalk(const QString& html, const QString& text);

    void OnTag(std::function<void(const HtmlPiece&)> handler) { m_onTag = std::move(handler); }
    // Walks on until the text position is reached (or the HTML ends) and stops before the
    // visible character at that position, after the tags in front of it that were met
    // while the target was not yet reached. The HTML position where the walk stands.
    qsizetype AdvanceTo(qsizetype target);
    qsizetype HtmlPosition() const { return m_j; }
    qsizetype TextPosition() const { return m_p; }

    // What an entity reads as; the entity's own text when it names nothing.
    static QString DecodeEntity(QStringView entity);

private:
    void SkipTextBlanks();

    const QString& m_html;
    const QString& m_text;
    qsizetype m_j = 0;
    qsizetype m_p = 0;
    std::function<void(const HtmlPiece&)> m_onTag;
};
