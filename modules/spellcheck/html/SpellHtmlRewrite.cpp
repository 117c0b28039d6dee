/*
 * Apply gets the HTML offsets of the old sentence from SpellHtmlWalk, has SentenceHtml cut that
 * stretch into units and CutSentence cut the new sentence, then writes gaps and words in turn,
 * pairing old and new words by index. Both cuts go through WordRanges with the same delimiter,
 * which makes the indexes comparable. WordOut and GapOut decide between the old HTML and escaped
 * new text. HTML outside the stretch is copied as it stands.
 */
#include "modules/spellcheck/html/SpellHtmlRewrite.h"

#include "modules/spellcheck/html/HtmlMarkupScanner.h"
#include "modules/spellcheck/html/SpellHtmlWalk.h"

#include <algorithm>
#include <vector>

namespace {
// One piece of the old sentence's HTML and what it shows (blanks show as one blank).
struct Unit {
    HtmlPiece piece;
    QString visible;
};

bool IsMarkup(const Unit& unit)
{
    return unit.piece.kind == HtmlPiece::Tag || unit.piece.kind == HtmlPiece::Hidden;
}

// Units lie end to end over the stretch; words and gaps are [first, second) ranges of unit
// indexes, not of characters. The HTML is held by reference and has to outlive the object.
class SentenceHtml {
public:
    SentenceHtml(const QString& html, qsizetype begin, qsizetype end, const SpellHtmlRewrite::Delimiter& isDelimiter)
        : m_html(html)
    {
        QString visible;
        // owner[i] is the unit that shows visible character i; markup owns none. For the units a,
        // bold start tag, b, bold end tag, the visible text is "ab" and owner is {0, 2}: the word
        // becomes units [0, 3) with the start tag inside, and the end tag falls to the gap behind
        // it.
        std::vector<qsizetype> owner;
        for (qsizetype at = begin; at < end;) {
            HtmlPiece piece = HtmlMarkupScanner::PieceAt(html, at);
            // Apply copies the HTML from end on itself, so a piece reaching past end would be
            // written twice.
            piece.end = std::min(piece.end, end);
            at = piece.end;
            Unit unit{piece, QString()};
            if (piece.kind == HtmlPiece::Blank)
                unit.visible = u" "_qs;
            else if (piece.kind == HtmlPiece::Entity)
                unit.visible = SpellHtmlWalk::DecodeEntity(QStringView(html).mid(piece.begin, piece.end - piece.begin));
            else if (piece.kind == HtmlPiece::Char)
                unit.visible = html.mid(piece.begin, piece.end - piece.begin);
            visible += unit.visible;
            owner.insert(owner.end(), size_t(unit.visible.size()), qsizetype(m_units.size()));
            m_units.push_back(unit);
        }
        for (const SpellHtmlRewrite::Range& word : SpellHtmlRewrite::WordRanges(visible, isDelimiter))
            m_words.push_back({owner[size_t(word.first)], owner[size_t(word.second - 1)] + 1});
    }

    qsizetype WordCount() const { return qsizetype(m_words.size()); }
    // Units of word k, and of the gaps: gap -1 before the first word, gap k after word k
    // (the last one running to the end).
    SpellHtmlRewrite::Range Word(qsizetype k) const { return m_words[size_t(k)]; }
    SpellHtmlRewrite::Range Gap(qsizetype k) const
    {
        const qsizetype begin = k < 0 ? 0 : m_words[size_t(k)].second;
        const qsizetype end = k + 1 < WordCount() ? m_words[size_t(k + 1)].first : qsizetype(m_units.size());
        return {begin, end};
    }

    QString Html(SpellHtmlRewrite::Range units) const
    {
        if (units.first >= units.second)
            return QString();
        const qsizetype from = m_units[size_t(units.first)].piece.begin;
        return m_html.mid(from, m_units[size_t(units.second - 1)].piece.end - from);
    }
    QString Visible(SpellHtmlRewrite::Range units) const
    {
        QString text;
        for (qsizetype u = units.first; u < units.second; ++u)
            text += m_units[size_t(u)].visible;
        return text;
    }
    // The markup of the units, from the first one on.
    QString Markup(SpellHtmlRewrite::Range units) const
    {
        QString text;
        for (qsizetype u = units.first; u < units.second; ++u) {
            if (IsMarkup(m_units[size_t(u)]))
                text += Html({u, u + 1});
        }
        return text;
    }

    // The word as it was when unchanged, else the new word and the tags that stood inside.
    QString WordOut(qsizetype k, const QString& newWord) const
    {
        const SpellHtmlRewrite::Range units = Word(k);
        if (Visible(units) == newWord)
            return Html(units);
        // Inner tags follow the new word, as their old places in it no longer apply. If a bold tag
        // opens inside "teh", the output is "the", the start tag, and then the end tag from the
        // gap, so the pair stays complete.
        return SpellHtmlRewrite::Escape(newWord) + Markup(units);
    }
    // The gap as it was when its separator is unchanged, else its leading tags, the new
    // separator and the rest of its tags.
    QString GapOut(qsizetype k, const QString& separator) const
    {
        const SpellHtmlRewrite::Range units = Gap(k);
        if (SpellHtmlRewrite::SameText(Visible(units), separator))
            return Html(units);
        // Tags in front of the first visible unit stay in front. A gap of bold end tag, blank,
        // italic start tag with the new separator ", " becomes end tag, ", ", start tag: the comma
        // lands outside both elements.
        qsizetype firstVisible = units.first;
        while (firstVisible < units.second && IsMarkup(m_units[size_t(firstVisible)]))
            ++firstVisible;
        return Html({units.first, firstVisible}) + SpellHtmlRewrite::Escape(separator) +
            Markup({firstVisible, units.second});
    }

private:
    const QString& m_html;
    std::vector<Unit> m_units;
    std::vector<SpellHtmlRewrite::Range> m_words;
};

// The new sentence cut the same way: its words and the separators around them.
struct SentenceText {
    QStringList words;
    // separators[0] before the first word, separators[k + 1] after word k.
    QStringList separators;
};

SentenceText CutSentence(const QString& sentence, const SpellHtmlRewrite::Delimiter& isDelimiter)
{
    // n words give n + 1 separators, empty ones included, so front() and back() exist even for an
    // empty sentence. "one two" gives two words and the separators "", " " and "".
    SentenceText cut;
    qsizetype last = 0;
    for (const SpellHtmlRewrite::Range& word : SpellHtmlRewrite::WordRanges(sentence, isDelimiter)) {
        cut.separators.append(sentence.mid(last, word.first - last));
        cut.words.append(sentence.mid(word.first, word.second - word.first));
        last = word.second;
    }
    cut.separators.append(sentence.mid(last));
    return cut;
}
} // namespace

QList<SpellHtmlRewrite::Range> SpellHtmlRewrite::WordRanges(const QString& text, const Delimiter& isDelimiter)
{
    QList<Range> words;
    qsizetype begin = -1;
    bool address = false;
    for (qsizetype p = 0; p <= text.size(); ++p) {
        bool ends = p == text.size();
        if (!ends) {
            const QChar c = text.at(p);
            // The colon does not end the word even if it is a delimiter, so scheme and address
            // form one word until a blank or null character resets the flag.
            if (c == u':' && QStringView(text).mid(p + 1, 2) == u"//")
                address = true;
            else if (c.isSpace() || c.isNull())
                ends = true;
            else
                ends = isDelimiter(c) && !address;
        }
        if (!ends) {
            if (begin < 0)
                begin = p;
            continue;
        }
        address = false;
        if (begin >= 0)
            words.append({begin, p});
        begin = -1;
    }
    return words;
}

bool SpellHtmlRewrite::SameText(const QString& a, const QString& b)
{
    const auto squeezed = [](const QString& text) {
        QString out;
        for (const QChar c : text) {
            // isSpace also covers the no-break blank, so swapping it for a plain blank is no
            // change.
            if (!c.isSpace())
                out += c;
        }
        return out;
    };
    return squeezed(a) == squeezed(b);
}

QString SpellHtmlRewrite::Escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    QChar previous;
    for (const QChar c : text) {
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (c == QChar::Nbsp || (c == u' ' && previous == u' '))
            out += u"&nbsp;";
        else
            out += c;
        // Remembers the source character, not what was written: of three blanks the first stays
        // plain and the other two become no-break entities.
        previous = c;
    }
    return out;
}

QString SpellHtmlRewrite::Apply(const QString& html, const QString& text, qsizetype start, qsizetype length,
                                const QString& sentence, const Delimiter& isDelimiter)
{
    SpellHtmlWalk walk(html, text);
    // One walk yields both offsets and only moves forward, so begin must be found before end.
    // Negative start or length counts as 0.
    const qsizetype begin = walk.AdvanceTo(std::max<qsizetype>(start, 0));
    const qsizetype end = std::max(begin, walk.AdvanceTo(std::max<qsizetype>(start, 0) + std::max<qsizetype>(length, 0)));
    const SentenceHtml old(html, begin, end, isDelimiter);
    const SentenceText now = CutSentence(sentence, isDelimiter);
    const qsizetype oldWords = old.WordCount();
    const qsizetype newWords = now.words.size();

    QString out = html.left(begin);
    out += old.GapOut(-1, now.separators.front());
    const qsizetype count = std::max(oldWords, newWords);
    // Surplus new words are written before the last old gap, so words added after a single bold
    // word land ahead of its end tag. Surplus old words leave just their markup, which keeps their
    // tags in the result.
    for (qsizetype k = 0; k < count; ++k) {
        if (k < oldWords && k < newWords)
            out += old.WordOut(k, now.words[k]);
        else if (k < newWords)
            out += Escape(now.words[k]);
        else
            out += old.Markup(old.Word(k));
        if (k + 1 == count)
            break;
        if (k + 1 < oldWords && k + 1 < newWords)
            out += old.GapOut(k, now.separators[k + 1]);
        else if (k + 1 < newWords)
            out += Escape(now.separators[k + 1]);
        else
            out += old.Markup(old.Gap(k));
    }
    // With no word on either side, gap -1 has already written the only separator.
    if (count > 0)
        out += oldWords > 0 ? old.GapOut(oldWords - 1, now.separators.back()) : Escape(now.separators.back());
    out += html.mid(end);
    return out;
}
