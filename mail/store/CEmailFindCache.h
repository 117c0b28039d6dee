#pragma once
// The search-text cache of one folder ("CV_mail.find_cache"): the plain body texts that a
// text search has already decoded. An index row refers to its text by position, and
// positions never move: a text no longer wanted is emptied, not removed.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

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
    // NULL for a position outside the list.
    const QString* GetAt(int position) const;
    void ClearEntry(int position);
    int GetCount() const { return int(m_texts.size()); }

private:
    QStringList m_texts;
    QString m_sPath;
};
