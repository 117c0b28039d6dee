/*
 * Keeps a recently-used list in memory and moves it between the registry and combo boxes.
 * Construction loads the list, adding an entry changes only memory, and nothing is stored until
 * Save is called. The list stays in order of use while a refilled drop-down gets a sorted copy, so
 * an index in the combo is not an index in the list.
 */
#include "foundation/CComboHistory.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/WideText.h"

#include <QComboBox>

#include <algorithm>

CComboHistory::CComboHistory(const QString& valuePrefix, const QString& subKey, int maxEntries)
    : m_subKey(subKey)
    , m_valuePrefix(valuePrefix)
    , m_maxEntries(maxEntries)
{
    Load();
}

void CComboHistory::Load()
{
    m_entries.clear();
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, Wide(m_subKey), KEY_READ))
        return;
    for (int position = 0; position < m_maxEntries; ++position) {
        const QString name = m_valuePrefix + QString::number(position);
        QString value;
        // A gap does not end the loop: with only positions 0 and 2 stored, both load and the
        // second becomes entry 1.
        if (key.ReadString(Wide(name), value) && !value.isEmpty() && !m_entries.contains(value))
            m_entries.append(value);
    }
}

BOOL CComboHistory::Save() const
{
    if (!CreateRegKey(HKEY_CURRENT_USER, Wide(m_subKey)))
        return FALSE;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, Wide(m_subKey), KEY_WRITE))
        return FALSE;
    BOOL written = TRUE;
    const int count = std::min<int>(m_maxEntries, static_cast<int>(m_entries.size()));
    for (int position = 0; position < count; ++position) {
        const QString& entry = m_entries.at(position);
        if (entry.isEmpty())
            continue;
        const QString name = m_valuePrefix + QString::number(position);
        if (!key.WriteString(Wide(name), Wide(entry)))
            written = FALSE;
    }
    return written;
}

QStringList CComboHistory::SortedEntries() const
{
    QStringList sorted = m_entries;
    // QString's operator< compares UTF-16 code units: by character code, case-sensitive.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool CComboHistory::AddCurrent(const QString& text)
{
    if (text.isEmpty())
        return false;
    // removeAll returns how many equal entries it took out, so 0 means the text is new. With a, b,
    // c in the list, adding c gives c, a, b and returns false.
    const bool isNew = m_entries.removeAll(text) == 0;
    m_entries.prepend(text);
    return isNew;
}

void CComboHistory::FillCombo(QComboBox* combo) const
{
    if (combo == nullptr)
        return;
    const QString editText = combo->currentText();
    combo->setUpdatesEnabled(false);
    // The earlier blocked state is kept and put back below, so a caller that had already blocked
    // the combo's signals finds them still blocked.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    combo->addItems(SortedEntries());
    if (combo->isEditable())
        combo->setEditText(editText);
    else
        combo->setCurrentIndex(combo->findText(editText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->blockSignals(blocked);
    combo->setUpdatesEnabled(true);
}

void CComboHistory::AddCurrent(QComboBox* combo, BOOL addToList)
{
    if (combo == nullptr)
        return;
    const QString text = combo->currentText();
    if (AddCurrent(text) && addToList) {
        const QString editText = combo->currentText();
        combo->addItem(text);
        if (combo->isEditable())
            combo->setEditText(editText);
    }
}
