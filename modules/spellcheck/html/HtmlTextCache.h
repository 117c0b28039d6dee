#pragma once
// Visible texts of HTML fragments by the exact fragment, bounded in entries and in
// characters held (keys and texts); the least recently used entries go first.
#include <QHash>
#include <QString>

#include <list>
#include <utility>

class HtmlTextCache {
public:
    static constexpr qsizetype kMaxEntries = 1024;
    static constexpr qsizetype kMaxChars = 8 * 1024 * 1024;

    bool Find(const QString& html, QString& text);
    // A pair larger than the whole cache is not kept.
    void Store(const QString& html, const QString& text);
    void Clear();
    qsizetype Count() const { return qsizetype(m_order.size()); }
    qsizetype Chars() const { return m_chars; }

private:
    using Entry = std::pair<QString, QString>;
    std::list<Entry> m_order;
    QHash<QString, std::list<Entry>::iterator> m_index;
    qsizetype m_chars = 0;
};
