/*
 * Counts edits by walking two words side by side in one pass, without a full distance table. Count
 * settles the near cases with a look one byte ahead; when none fits, Resynchronise searches
 * further for a place where the words agree again and charges for the way there. A step once taken
 * is final, so the result is an estimate and not always the least number of edits. IsCloseWord
 * filters by this count and RankSuggestions sorts by it.
 */
#include "modules/spellcheck/core/WordDistance.h"

#include <algorithm>
#include <cstdint>

namespace {

// Can never win in Resynchronise: a cost is left out only after an earlier one came to 1 or less.
constexpr int kNotComputed = 100;

class EditAlignment {
public:
    EditAlignment(std::string_view a, std::string_view b, int limit)
        : m_a(a), m_b(b), m_limit(limit)
    {
    }

    // A different last byte costs 2: for "cat" and "car" Resynchronise steps past the r for 1, and
    // the t left over costs 1 more.
    int Count()
    {
        int edits = 0;
        size_t i = 0;
        size_t j = 0;
        while (edits < m_limit && (i < m_a.size() || j < m_b.size())) {
            if (Match(i, j)) {
                ++i;
                ++j;
            } else if (i >= m_a.size()) {
                ++edits;
                ++j;
            } else if (j >= m_b.size()) {
                ++edits;
                ++i;
            } else if (Match(i + 1, j) && Match(i, j + 1)) {
                // Must be tested before the two single skips, which would charge for a swap. "hte"
                // and "the" give 0.
                i += 2;
                j += 2;
            } else if (Match(i + 1, j)) {
                ++edits;
                ++i;
            } else if (Match(i, j + 1)) {
                ++edits;
                ++j;
            } else if (Match(i + 1, j + 1)) {
                ++edits;
                ++i;
                ++j;
            } else {
                edits += Resynchronise(i, j);
            }
        }
        return edits;
    }

private:
    // Setting bit 5 pairs ASCII capitals with small letters, but also other bytes such as @ and
    // the backquote. A position past the end never matches, so callers may look ahead freely.
    bool Match(size_t i, size_t j) const
    {
        return i < m_a.size() && j < m_b.size() &&
               (static_cast<uint8_t>(m_a[i]) | 0x20) == (static_cast<uint8_t>(m_b[j]) | 0x20);
    }

    // The smallest step along one or both texts to a matching pair; the distance to the
    // end when a text ends first; at most the limit.
    int Step(size_t i0, size_t j0, int di, int dj) const
    {
        for (int t = 1; t < m_limit; ++t) {
            const size_t i = i0 + static_cast<size_t>(t * di);
            const size_t j = j0 + static_cast<size_t>(t * dj);
            if (i >= m_a.size() || j >= m_b.size() || Match(i, j))
                return t;
        }
        return m_limit;
    }

    // A two-dimensional scan: outer steps along one text, inner along the other. Gives the
    // cost and the pair where it stopped.
    int Scan(size_t i0, size_t j0, bool outerInA, size_t& stopI, size_t& stopJ) const
    {
        const size_t outerSize = outerInA ? m_a.size() : m_b.size();
        const size_t innerSize = outerInA ? m_b.size() : m_a.size();
        const size_t outerStart = outerInA ? i0 : j0;
        const size_t innerStart = outerInA ? j0 : i0;
        auto stop = [&](size_t outer, size_t inner) {
            stopI = outerInA ? outer : inner;
            stopJ = outerInA ? inner : outer;
        };
        // Takes the first match in scan order, not the cheapest: the inner steps for d = 1 are all
        // tried before d = 2. Skipping d bytes of one text and e of the other costs d + e - 1.
        for (int d = 1;; ++d) {
            const size_t outer = outerStart + static_cast<size_t>(d);
            if (outer >= outerSize || d - 1 >= m_limit) {
                stop(outer, innerStart);
                return d - 1;
            }
            for (int e = 0; d + e - 1 < m_limit; ++e) {
                const size_t inner = innerStart + static_cast<size_t>(e);
                if (inner >= innerSize)
                    break;
                const bool found = outerInA ? Match(outer, inner) : Match(inner, outer);
                if (found) {
                    stop(outer, inner);
                    return d + e - 1;
                }
            }
        }
    }

    // Goes on to the next search only while the earlier ones cost more than 1; a tie goes to the
    // earlier one. For "xyzabc" and "abc" the three steps cost 3 each, but the scan along the
    // first word reaches its a for 2, so the whole count is 2.
    int Resynchronise(size_t& i, size_t& j) const
    {
        const size_t i0 = i;
        const size_t j0 = j;
        int cost[5] = {kNotComputed, kNotComputed, kNotComputed, kNotComputed, kNotComputed};
        size_t stopI[2] = {};
        size_t stopJ[2] = {};
        cost[0] = Step(i0, j0, 0, 1);
        if (cost[0] > 1)
            cost[1] = Step(i0, j0, 1, 0);
        if (cost[0] > 1 && cost[1] > 1)
            cost[2] = Step(i0, j0, 1, 1);
        if (cost[0] > 1 && cost[1] > 1 && cost[2] > 1)
            cost[3] = Scan(i0, j0, true, stopI[0], stopJ[0]);
        if (cost[0] > 1 && cost[1] > 1 && cost[2] > 1 && cost[3] > 1)
            cost[4] = Scan(i0, j0, false, stopI[1], stopJ[1]);
        const int best = static_cast<int>(std::min_element(cost, cost + 5) - cost);
        const auto c = static_cast<size_t>(cost[best]);
        switch (best) {
        case 0:
            j = j0 + c;
            break;
        case 1:
            i = i0 + c;
            break;
        case 2:
            i = i0 + c;
            j = j0 + c;
            break;
        default:
            i = stopI[best - 3];
            j = stopJ[best - 3];
            // A scan that finds a match stops on the pair itself, so both positions move past it,
            // but not past an end.
            if (i < m_a.size())
                ++i;
            if (j < m_b.size())
                ++j;
            break;
        }
        return cost[best];
    }

    std::string_view m_a;
    std::string_view m_b;
    int m_limit;
};

} // namespace

int CountEdits(std::string_view a, std::string_view b, int mode)
{
    return EditAlignment(a, b, mode == kEditsQuick ? 4 : 200).Count();
}

bool IsCloseWord(std::string_view a, std::string_view b)
{
    const auto lengthA = static_cast<long>(a.size());
    const auto lengthB = static_cast<long>(b.size());
    if (lengthA - lengthB > 3 || lengthA - lengthB < -3 || lengthA < 4)
        return false;
    // The quick limit of 4 is enough, as no count above 2 is accepted.
    const int edits = CountEdits(a, b, kEditsQuick);
    return (lengthA > 4 && edits <= 2) || edits <= 1;
}

void RankSuggestions(std::string_view typed, std::vector<std::string>& suggestions)
{
    std::vector<std::pair<int, std::string>> scored;
    scored.reserve(suggestions.size());
    // The count is finished before emplace_back moves the string out, so it still reads the whole
    // text.
    for (std::string& suggestion : suggestions)
        scored.emplace_back(CountEdits(typed, suggestion, kEditsFull), std::move(suggestion));
    // std::string compares as unsigned bytes, the order of a single-byte page.
    std::stable_sort(scored.begin(), scored.end());
    suggestions.clear();
    for (auto& [score, suggestion] : scored)
        suggestions.push_back(std::move(suggestion));
}
