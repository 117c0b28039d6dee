/*
 * Keeps a list of recent paths, newest first, mirrored in numbered registry values. The
 * constructor reads it once; after that Add changes the list in memory and Save writes it back
 * whole.
 */
#include "modules/letters/dialog/MruList.h"

#include "foundation/RegistryKey.h"
#include "platform/WideText.h"

#include <QFileInfo>

MruList::MruList(const QString& prefix, const QString& subKey, int maximum, HKEY root)
    : m_prefix(prefix)
    , m_subKey(subKey)
    , m_root(root)
    , m_maximum(maximum)
{
    CRegistryKey key;
    if (!key.Open(m_root, Wide(m_subKey), KEY_READ))
        return;
    for (int i = 0; i < m_maximum; ++i) {
        QString path;
        // Values are numbered from 0 without gaps, so the first missing one ends the list.
        if (!key.ReadString(Wide(ValueName(i)), path))
            break;
        m_paths << path;
    }
}

QString MruList::ValueName(int index) const
{
    return m_prefix + u'_' + QString::number(index);
}

int MruList::Find(const QString& path) const
{
    for (qsizetype i = 0; i < m_paths.size(); ++i) {
        // Paths that differ only in case count as one entry.
        if (m_paths[i].compare(path, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

BOOL MruList::Add(const QString& path, BOOL mustExist)
{
    const int index = Find(path);
    if (mustExist && !QFileInfo(path).isFile()) {
        if (index >= 0) {
            m_paths.removeAt(index);
            Save();
        }
        return FALSE;
    }
    // Removing the old entry first moves a known path to the front instead of listing it twice.
    if (index >= 0)
        m_paths.removeAt(index);
    m_paths.prepend(path);
    while (m_paths.size() > m_maximum)
        m_paths.removeLast();
    return Save();
}

BOOL MruList::Save() const
{
    CRegistryKey key;
    if (!key.Open(m_root, Wide(m_subKey), KEY_ALL_ACCESS))
        return FALSE;
    // Slots beyond the list are deleted up to the first one that can't be, so a shortened list
    // leaves no old tail.
    for (int i = 0; i < m_maximum; ++i) {
        const QString name = ValueName(i);
        if (i < m_paths.size())
            key.WriteString(Wide(name), Wide(m_paths[i]));
        else if (!key.DeleteValue(Wide(name)))
            break;
    }
    return TRUE;
}
