#pragma once
// Repeated searches for one needle in one text from positions that mostly move forward.
// The last answer is kept, so a walk over the text costs about one pass per needle
// however often it asks; a step back searches only the stretch it stepped back over.
#include <string_view>

class ForwardFinder {
public:
    enum Case { MatchCase, IgnoreCase };

    ForwardFinder(std::string_view text, std::string_view needle, Case matching = MatchCase)
        : m_text(text), m_needle(needle), m_ignoreCase(matching == IgnoreCase)
    {
    }

    // First position at or after `from` where the needle begins, or npos.
    size_t From(size_t from);

private:
    size_t Find(std::string_view text, size_t from) const;

    std::string_view m_text;
    std::string_view m_needle;
    bool m_ignoreCase;
    size_t m_from = 0;
    size_t m_hit = 0;
    bool m_valid = false;
};
