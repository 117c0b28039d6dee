#pragma once
// The log of the messages the responder answered ("auto_responder.log"): one key per line,
// each line ending in CR LF. The keys are read once and then kept in step with what is
// appended, so an offer looks a key up without reading the whole log again; a log that
// another writer changed (its size or time is not what the last append left) is read
// afresh. Safe for several threads.
#include <QDateTime>
#include <QString>

#include <mutex>
#include <string>
#include <unordered_set>

class AnsweredMessagesLog {
public:
    static AnsweredMessagesLog& Instance();

    // TRUE when the log at path holds the key (a whole line, CR LF included); otherwise the
    // key is appended and FALSE returned.
    bool TestAndAdd(const QString& path, const std::string& key);

private:
    AnsweredMessagesLog() = default;
    bool IsCurrent(const QString& path) const;
    void Load(const QString& path);
    void Remember(const QString& path);

    std::mutex m_lock;
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    std::unordered_set<std::string> m_keys;
};
