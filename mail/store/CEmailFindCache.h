#pragma once
// The search-text cache of one folder ("CV_mail.find_cache"): the plain body texts that a
// text search has already decoded. An index row refers to its text by position, and
// positions never move: a text no longer wanted is emptied, not removed.
//
// Loading finds where each stored text lies; a text is read from the file when it is asked
// for, through one window of the file that is read in large pieces. A search of a large
// folder so passes through the file once, in the same reused memory, instead of first
// copying every text of the folder into memory of its own.
#include "platform/WinTypes.h"

#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CEmailFindCache {
public:
    static constexpr int32_t kVersion = 1;

    // Empties the list and reads the folder's file; FALSE when it cannot be opened (the
    // list stays empty). A file that ends early gives the texts read so far.
    BOOL Load(const QString& folder);
    // Writes the file whole (temporary file, then rename); FALSE when it cannot be written.
    BOOL Save();
    // The new text's position.
    int Add(const QString& text);
    // The text at the position; none for a position outside the list. A stored text that
    // can no longer be read whole (the file was cut since) comes back empty.
    std::optional<QString> GetAt(int position) const;
    void ClearEntry(int position);
    int GetCount() const { return int(m_entries.size()); }

private:
    // A text in the loaded file (offset of its characters, length in characters or bytes),
    // or in memory once added or emptied.
    struct Entry {
        qint64 offset = -1;
        uint32_t length = 0;
        bool wide = true;
        QString text;
        bool InMemory() const { return offset < 0; }
    };
    QString ReadText(const Entry& entry) const;
    // The file's bytes from the offset, through a window of the file read in large pieces;
    // null when the file does not hold them all.
    const char* Bytes(qint64 offset, qint64 size) const;

    QList<Entry> m_entries;
    // The loaded file, kept open: its texts are read from it, also after a save replaced it.
    std::unique_ptr<QFile> m_file;
    qint64 m_fileSize = 0;
    mutable QByteArray m_window;
    mutable qint64 m_windowStart = 0;
    mutable qint64 m_windowSize = 0;
    QString m_sPath;
};
