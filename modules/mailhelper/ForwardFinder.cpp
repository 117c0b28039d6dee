#include "modules/mailhelper/ForwardFinder.h"

#include "modules/mailhelper/AnsiText.h"

#include <algorithm>

size_t ForwardFinder::From(size_t from)
{
    if (m_valid && from >= m_from && from <= m_hit)
        return m_hit; // nothing between the last start and its hit (npos counts as past all)
    if (m_valid && from < m_from) {
        // Only the stretch stepped back over can hold an earlier hit.
        const size_t stop = std::min(m_text.size(), m_from + m_needle.size() - 1);
        const size_t hit = from >= stop ? std::string_view::npos : Find(m_text.substr(0, stop), from);
        if (hit != std::string_view::npos)
            m_hit = hit;
        m_from = from;
        return m_hit;
    }
    m_hit = Find(m_text, from);
    m_from = from;
    m_valid = true;
    return m_hit;
}

size_t ForwardFinder::Find(std::string_view text, size_t from) const
{
    return m_ignoreCase ? AnsiText::FindNoCase(text, m_needle, from) : AnsiText::FindField(text, m_needle, from);
}
