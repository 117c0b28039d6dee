#pragma once
// Writes a corrected sentence back into HTML so that only what changed changes: the
// sentence is found in the HTML through its place in the visible text, both versions are
// cut into words and separators, and each word or separator the user left alone keeps its
// HTML byte for byte. A changed word keeps the tags around it (a bold word stays bold) and
// the tags that stood inside it; a changed separator keeps its tags too. New text is
// escaped ("&", "<", ">", a second blank as "&nbsp;").
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class SpellHtmlRewrite {
public:
    // Whether a character (not a blank) ends a word.
    using Delimiter = std::function<bool(QChar)>;
    using Range = std::pair<qsizetype, qsizetype>;

    // html holds no script (SpellHtmlText::StripHtmlForRewrite); text is its visible text
    // without sentence breaks; the sentence [start, start + length) of text becomes
    // sentence.
    static QString Apply(const QString& html, const QString& text, qsizetype start, qsizetype length,
                         const QString& sentence, const Delimiter& isDelimiter);
    // The words of a text as [begin, end) ranges: a word ends at a blank or a delimiter,
    // except inside an address (from ":" followed by "//" to the next blank).
    static QList<Range> WordRanges(const QString& text, const Delimiter& isDelimiter);
    static QString Escape(const QString& text);
    // Texts that differ in their blanks only: the HTML lays blanks and line breaks out in
    // its own way, and a change of blanks alone is no correction.
    static bool SameText(const QString& a, const QString& b);
};
