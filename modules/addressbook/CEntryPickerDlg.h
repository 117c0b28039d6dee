#pragma once
// The book's entries filtered by a search text (name or address containing it, ignoring
// case). Find: the search window, whose Properties button shows the selected entry.
// Resolve: picks the entry a typed name means; OK (or a double click) takes it.
#include "modules/addressbook/CMissivarDialog.h"

#include <QByteArray>
#include <QString>

class CWabSession;
class QLineEdit;
class QTreeWidget;

class CEntryPickerDlg : public CMissivarDialog {
public:
    enum Mode { Find, Resolve };

    CEntryPickerDlg(CWabSession& book, Mode mode, const QString& search, QWidget* owner);

    // The entry taken, once a Resolve dialog ended with IDOK.
    const QByteArray& ChosenId() const { return m_chosenId; }

private:
    void Fill();
    void OnOK();
    void OnProperties();
    QByteArray SelectedId() const;

    CWabSession& m_book;
    const Mode m_mode;
    QLineEdit* m_search = nullptr;
    QTreeWidget* m_list = nullptr;
    QByteArray m_chosenId;
};
