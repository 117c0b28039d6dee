#pragma once
// A hash index over a dictionary's words by their lower-cased bytes, built at load, with
// the extent of each first-letter run. Words equal apart from case share one slot and are
// chained, so a file of a million equal words cannot make the build quadratic. It answers exactly what a walk of
// that run would answer, without the walk: a dictionary of millions of words is looked up
// in constant time.
#include "modules/spellcheck/core/DictionaryWord.h"
#include "modules/spellcheck/core/SpellCharClasses.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class WordLookupIndex {
public:
    void Clear();
    // firstLetterIndex: upper-cased first byte to the start of its run, -1 when absent.
    // base: where the words' offsets start (it may move later; lookups take it again).
    void Build(const std::vector<DictionaryWord>& words, const char* base, const SpellCharClasses& page,
               const std::array<int32_t, 256>& firstLetterIndex);

    // The last position a walk of the run of upper-cased first byte F looks at (the first
    // word that starts with neither F nor its lower-case form, or the last word); -1 when
    // F has no run.
    int64_t RunLast(unsigned char upperFirst) const { return m_runLast[upperFirst]; }

    // Calls accept(position) for every word between from and to (inclusive) whose
    // lower-cased bytes equal lower, until accept returns true; true when one did.
    template <typename Accept>
    bool AnyWord(const char* base, std::string_view lower, int64_t from, int64_t to, Accept&& accept) const
    {
        if (m_slots.empty())
            return false;
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = Hash(lower) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            const uint32_t head = m_slots[slot] - 1;
            if ((*m_words)[head].length != lower.size() || !EqualsLowered(base, head, lower))
                continue;
            for (uint32_t position = head; position != kEndOfChain; position = m_next[position]) {
                if (int64_t(position) >= from && int64_t(position) <= to && accept(size_t(position)))
                    return true;
            }
            return false;
        }
        return false;
    }

private:
    uint64_t Hash(std::string_view lower) const;
    uint64_t HashLowered(std::string_view word) const;
    bool EqualsLowered(const char* base, size_t position, std::string_view lower) const;

    const std::vector<DictionaryWord>* m_words = nullptr;
    const SpellCharClasses* m_page = nullptr;
    static constexpr uint32_t kEndOfChain = UINT32_MAX;
    bool SameLowered(const char* base, uint32_t a, uint32_t b) const;

    // Position + 1 of the first word of a lower-cased text; 0 marks a free slot.
    std::vector<uint32_t> m_slots;
    // The next word with the same lower-cased text.
    std::vector<uint32_t> m_next;
    std::array<int64_t, 256> m_runLast{};
};
