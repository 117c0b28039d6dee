#pragma once
// Cuts serialised HTML into what a walk over its visible text has to tell apart: tags,
// hidden runs (comments, and elements a parser reads as raw text - script, style,
// textarea, title and the like - whole with their content), entities, runs of blanks and
// single characters. Broken markup never fails: an unclosed tag, comment or raw-text
// element runs to the end of the text.
#include <QString>

struct HtmlPiece {
    enum Kind { Tag, Hidden, Entity, Blank, Char };
    Kind kind = Char;
    qsizetype begin = 0;
    qsizetype end = 0;
};

class HtmlMarkupScanner {
public:
    // The piece that starts at that position (which must be inside the text).
    static HtmlPiece PieceAt(const QString& html, qsizetype at);
    // The (ASCII) lower-cased tag name of a tag or hidden piece, with "/" for an end tag ("/p");
    // "!--" for a comment.
    static QString TagName(const QString& html, const HtmlPiece& piece);
    // Blanks as HTML collapses them.
    static bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }
    // Parsers fold only ASCII letters in names: "SCRİPT" is no script.
    static QChar AsciiLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; }
};
