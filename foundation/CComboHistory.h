#pragma once
// The remembered entries of a combo box, most recently used first and without repeats,
// kept under HKEY_CURRENT_USER\<subKey> as one REG_SZ value per entry named by the
// prefix and the position ("History_0", "History_1"...). The list grows without limit
// while the program runs; Save keeps the first maxEntries. Used on one thread.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

class QComboBox;

class CComboHistory {
public:
    // Loads at once.
    CComboHistory(const QString& valuePrefix, const QString& subKey, int maxEntries);
    virtual ~CComboHistory() = default;

    // Empties the list and reads positions 0 to maxEntries - 1 from the key (which is not
    // created), skipping missing and empty values and repeats.
    void Load();
    // Creates the key when missing and writes the first maxEntries entries.
    BOOL Save() const;

    // The entries in ascending order of their character codes, for the drop-down list.
    QStringList SortedEntries() const;
    // Puts a combo's edit text at the front, removing an equal entry. TRUE when the text
    // was not in the list (the combo's drop-down list then gains it too); an empty text
    // changes nothing and gives FALSE.
    bool AddCurrent(const QString& text);

    // Replaces the combo's drop-down list by the sorted entries, keeping its edit text.
    void FillCombo(QComboBox* combo) const;
    // Puts the combo's edit text at the front; a text new to the list also joins the
    // combo's drop-down list when addToList is set.
    void AddCurrent(QComboBox* combo, BOOL addToList);

    const QStringList& Entries() const { return m_entries; }

private:
    QStringList m_entries;
    QString m_subKey;
    QString m_valuePrefix;
    int m_maxEntries;
};
