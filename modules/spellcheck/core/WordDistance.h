#pragma once
// How far apart two words are, for suggestions: a greedy edit count with an early stop,
// the closeness test that admits a dictionary word as a candidate, and the order in which
// suggestions are offered.
#include <string>
#include <string_view>
#include <vector>

// Modes of CountEdits: stop after 4 edits (candidate search) or after 200 (ranking).
constexpr int kEditsQuick = 0;
constexpr int kEditsFull = 1;

// Compared case-blind (bit 5 set on both bytes); two swapped neighbours cost nothing. The
// result may exceed the mode's limit by the last step's cost.
int CountEdits(std::string_view a, std::string_view b, int mode);
// B is close enough to A to be offered: A has at least 4 bytes, the lengths differ by at
// most 3, and the edit count is at most 1 (at most 2 when A is longer than 4 bytes).
bool IsCloseWord(std::string_view a, std::string_view b);
// Orders by edit count from the typed word, then by byte order.
void RankSuggestions(std::string_view typed, std::vector<std::string>& suggestions);
