/*
 * Builds a hash index over a dictionary's words by their lower-cased form, so that spellings that
 * differ only in case share one slot. Slots are probed one after another and hold a word's
 * position plus one, with 0 for a free slot; m_next links the words that share a slot. Words are
 * not copied: their bytes are reached through a base pointer passed in with each call.
 */
#include "modules/spellcheck/core/WordLookupIndex.h"

namespace {

constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

} // namespace

void WordLookupIndex::Clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_next.clear();
    m_next.shrink_to_fit();
    m_runLast.fill(-1);
    m_words = nullptr;
}

// Takes text that is already lower-cased. It must stay in step with HashLowered, so that both give
// the same value for the same word.
uint64_t WordLookupIndex::Hash(std::string_view lower) const
{
    uint64_t hash = kFnvOffset;
    for (const char c : lower)
        hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return hash ^ (hash >> 29);
}

uint64_t WordLookupIndex::HashLowered(std::string_view word) const
{
    uint64_t hash = kFnvOffset;
    for (const char c : word)
        hash = (hash ^ m_page->Lower(static_cast<unsigned char>(c))) * kFnvPrime;
    return hash ^ (hash >> 29);
}

// Compares only as many bytes as the given text has and does not look at the word's length, so a
// longer word with the same start also passes.
bool WordLookupIndex::EqualsLowered(const char* base, size_t position, std::string_view lower) const
{
    const DictionaryWord& word = (*m_words)[position];
    const char* bytes = base + word.offset;
    for (size_t i = 0; i < lower.size(); ++i) {
        if (m_page->Lower(static_cast<unsigned char>(bytes[i])) != static_cast<unsigned char>(lower[i]))
            return false;
    }
    return true;
}

// The index keeps pointers to the list and the page, so both must outlive it, and a changed list
// needs a new Build.
void WordLookupIndex::Build(const std::vector<DictionaryWord>& words, const char* base, const SpellCharClasses& page,
                            const std::array<int32_t, 256>& firstLetterIndex)
{
    Clear();
    m_words = &words;
    m_page = &page;
    auto firstByte = [&](size_t position) -> unsigned char {
        const DictionaryWord& word = words[position];
        return word.length > 0 ? static_cast<unsigned char>(base[word.offset]) : 0;
    };
    for (int upper = 0; upper < 256; ++upper) {
        if (firstLetterIndex[size_t(upper)] < 0)
            continue;
        const unsigned char lower = page.Lower(static_cast<unsigned char>(upper));
        size_t position = size_t(firstLetterIndex[size_t(upper)]);
        // Stops at the first word after the run, or at the last word of the list: with apple, Art,
        // bat and A starting at 0 the result is 2.
        while (position + 1 < words.size() && (firstByte(position) == upper || firstByte(position) == lower))
            ++position;
        m_runLast[size_t(upper)] = int64_t(position);
    }
    if (words.empty())
        return;
    size_t slotCount = 16;
    // A power of two lets the mask replace a division, and the spare slots make each probe end;
    // 100 words need 150 and get 256.
    while (slotCount < words.size() + words.size() / 2)
        slotCount <<= 1;
    m_slots.assign(slotCount, 0);
    m_next.assign(words.size(), kEndOfChain);
    const size_t mask = slotCount - 1;
    for (size_t position = 0; position < words.size(); ++position) {
        const DictionaryWord& word = words[position];
        const auto current = static_cast<uint32_t>(position);
        size_t slot = HashLowered(std::string_view(base + word.offset, word.length)) & mask;
        while (m_slots[slot] != 0 && !SameLowered(base, m_slots[slot] - 1, current))
            slot = (slot + 1) & mask;
        // A word equal apart from case goes in front of the chain of its slot.
        if (m_slots[slot] != 0)
            m_next[current] = m_slots[slot] - 1;
        // With Polish at 4 and polish at 9 the slot ends up as 10, m_next[9] is 4 and m_next[4]
        // stays kEndOfChain.
        m_slots[slot] = current + 1;
    }
}

bool WordLookupIndex::SameLowered(const char* base, uint32_t a, uint32_t b) const
{
    const DictionaryWord& first = (*m_words)[a];
    const DictionaryWord& second = (*m_words)[b];
    if (first.length != second.length)
        return false;
    for (uint32_t i = 0; i < first.length; ++i) {
        if (m_page->Lower(static_cast<unsigned char>(base[first.offset + i])) !=
            m_page->Lower(static_cast<unsigned char>(base[second.offset + i])))
            return false;
    }
    return true;
}
