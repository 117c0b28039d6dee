#pragma once
// A list of recently used file paths, most recent first, kept in the registry as the
// values "<prefix>_0", "<prefix>_1"... of one key.
#include "platform/Registry.h"

#include <QString>
#include <QStringList>

class MruList {
public:
    // Reads the values one after the other up to the first missing one or the maximum.
    MruList(const QString& prefix, const QString& subKey, int maximum, HKEY root);

    // The path's index, compared ignoring case; -1 when absent.
    int Find(const QString& path) const;
    // With mustExist, a missing file is removed from the list (saved when it was there)
    // and FALSE is returned; otherwise the path goes to the front and the list is saved.
    BOOL Add(const QString& path, BOOL mustExist);
    BOOL Save() const;
    const QStringList& Paths() const { return m_paths; }

private:
    QString ValueName(int index) const;

    QString m_prefix;
    QString m_subKey;
    HKEY m_root;
    int m_maximum;
    QStringList m_paths;
};
