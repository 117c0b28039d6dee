#include "modules/mailhelper/ForwardFinder.h"

#include <algorithm>

size_t ForwardFinder::From(size_t from)
{
    if (m_valid && from >= m_from && from <= m_hit)
        return m_hit; // nothing between the last start and its hit (npos counts as past all)
    if (m_valid && from < m_from) {
        // Only the stretch stepped back over can hold an earlier hit.
        const size_t stop = std::min(m_text.size(), m_from + m_needle.size() - 1);
        const size_t hit = from >= stop ? std::string_view::npos : m_text.substr(0, stop).find(m_needle, from);
        if (hit != std::string_view::npos)
            m_hit = hit;
        m_from = from;
        return m_hit;
    }
    m_hit = m_text.find(m_needle, from);
    m_from = from;
    m_valid = true;
    return m_hit;
}
