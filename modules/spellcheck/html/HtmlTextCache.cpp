/*
 * A list ordered by last use, newest first, holds the pairs, and a hash maps each fragment to its
 * list node. A hit in Find moves the node to the front, and Store evicts from the back.
 */
#include "modules/spellcheck/html/HtmlTextCache.h"

bool HtmlTextCache::Find(const QString& html, QString& text)
{
    const auto found = m_index.constFind(html);
    if (found == m_index.constEnd())
        return false;
    m_order.splice(m_order.begin(), m_order, found.value());
    text = found.value()->second;
    return true;
}

void HtmlTextCache::Store(const QString& html, const QString& text)
{
    const qsizetype size = html.size() + text.size();
    if (size > kMaxChars || m_index.contains(html))
        return;
    while (!m_order.empty() && (Count() >= kMaxEntries || m_chars + size > kMaxChars)) {
        const Entry& oldest = m_order.back();
        m_chars -= oldest.first.size() + oldest.second.size();
        // oldest refers into the node, so the node is popped last.
        m_index.remove(oldest.first);
        m_order.pop_back();
    }
    m_order.emplace_front(html, text);
    m_index.insert(html, m_order.begin());
    m_chars += size;
}

void HtmlTextCache::Clear()
{
    m_index.clear();
    m_order.clear();
    m_chars = 0;
}
