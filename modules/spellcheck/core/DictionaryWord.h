#pragma once
// One word of a dictionary in memory: its key reference (the 1-based index of its
// phonetic key, negative when the word has a byte that upper-casing leaves as it is) and
// where its bytes lie in the dictionary's region of the word pool.
#include <cstdint>

struct DictionaryWord {
    int32_t keyRef;
    uint32_t offset;
    uint32_t length;
};
