/*
 * Answers whether a key is already in a log file and appends it if not, working from a copy in
 * memory. TestAndAdd holds the lock throughout; the other methods rely on that. It reloads the
 * copy when path, size or time differ from what Remember noted last.
 */
#include "mailui/serverops/AnsweredMessagesLog.h"

#include "mail/store/MailFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AnsweredMessagesLog& AnsweredMessagesLog::Instance()
{
    static AnsweredMessagesLog log;
    return log;
}

bool AnsweredMessagesLog::IsCurrent(const QString& path) const
{
    if (path != m_path)
        return false;
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    // A missing file has size -1 and no time to compare.
    return size == m_size && (size < 0 || info.lastModified() == m_modified);
}

void AnsweredMessagesLog::Remember(const QString& path)
{
    const QFileInfo info(path);
    m_path = path;
    m_size = info.exists() ? info.size() : -1;
    m_modified = info.exists() ? info.lastModified() : QDateTime();
}

void AnsweredMessagesLog::Load(const QString& path)
{
    m_keys.clear();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        // Only whole lines count: a line cut short by a crash names no message.
        qsizetype start = 0;
        for (qsizetype end = text.indexOf("\r\n", start); end >= 0; end = text.indexOf("\r\n", start)) {
            // The line end is kept, so stored keys equal the keys callers pass.
            m_keys.emplace(text.constData() + start, size_t(end + 2 - start));
            start = end + 2;
        }
    }
    Remember(path);
}

bool AnsweredMessagesLog::TestAndAdd(const QString& path, const std::string& key)
{
    std::lock_guard guard(m_lock);
    if (!IsCurrent(path))
        Load(path);
    if (m_keys.count(key))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Cheap to lose, as the other action logs: a power cut costs at most one repeated answer.
    if (AppendToFile(path, QByteArray::fromStdString(key), false))
        m_keys.insert(key);
    // Noted after the append, or our own write would look foreign and force a reload.
    Remember(path);
    return false;
}
