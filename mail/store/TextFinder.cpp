#include "mail/store/TextFinder.h"

#include <algorithm>
#include <vector>

namespace {
// More case forms than this make the scans cost more than folding every character.
constexpr qsizetype kMaxForms = 3;

// Letters of English text from the most to the least frequent: the later a letter, the
// fewer places a scan for it stops at.
int Rarity(QChar c)
{
    static const QString order = QStringLiteral("etaoinsrhldcumfpgwybvkxjqz");
    const qsizetype at = order.indexOf(c.toLower());
    // Blanks are everywhere; digits, marks and letters beyond ASCII are rare.
    if (c.isSpace())
        return -1;
    return at < 0 ? int(order.size()) : int(at);
}

QList<QChar> CaseForms(QChar c)
{
    QList<QChar> forms;
    const char32_t folded = QChar::toCaseFolded(char32_t(c.unicode()));
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        if (QChar::toCaseFolded(u) == folded)
            forms.append(QChar(char16_t(u)));
    }
    return forms;
}
} // namespace

TextFinder::TextFinder(const QString& needle, Qt::CaseSensitivity cs) : m_needle(needle), m_matcher(needle, cs)
{
    if (cs == Qt::CaseSensitive)
        return;
    std::vector<qsizetype> byRarity;
    for (qsizetype i = 0; i < needle.size(); ++i) {
        if (!needle.at(i).isSurrogate())
            byRarity.push_back(i);
    }
    std::stable_sort(byRarity.begin(), byRarity.end(),
                     [&](qsizetype a, qsizetype b) { return Rarity(needle.at(a)) > Rarity(needle.at(b)); });
    for (qsizetype i : byRarity) {
        QList<QChar> forms = CaseForms(needle.at(i));
        if (forms.size() <= kMaxForms) {
            m_anchor = i;
            m_anchorForms = std::move(forms);
            return;
        }
    }
}

bool TextFinder::FoundIn(QStringView text) const
{
    if (m_needle.isEmpty())
        return true;
    if (m_anchor < 0)
        return m_matcher.indexIn(text) >= 0;
    const qsizetype size = m_needle.size();
    // The next place of each case form at or after the scan position.
    std::vector<qsizetype> next(size_t(m_anchorForms.size()));
    for (size_t f = 0; f < next.size(); ++f)
        next[f] = text.indexOf(m_anchorForms[qsizetype(f)], m_anchor);
    for (;;) {
        qsizetype at = -1;
        size_t form = 0;
        for (size_t f = 0; f < next.size(); ++f) {
            if (next[f] >= 0 && (at < 0 || next[f] < at)) {
                at = next[f];
                form = f;
            }
        }
        if (at < 0)
            return false;
        const qsizetype start = at - m_anchor;
        if (start + size <= text.size() &&
            text.sliced(start, size).compare(QStringView(m_needle), Qt::CaseInsensitive) == 0)
            return true;
        next[form] = text.indexOf(m_anchorForms[qsizetype(form)], at + 1);
    }
}
