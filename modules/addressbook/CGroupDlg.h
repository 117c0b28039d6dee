#pragma once
// A group's name and its members, picked from the book's entries (groups may hold
// groups): a new group (no identifier) or the properties of a stored one.
#include "modules/addressbook/CMissivarDialog.h"
#include "modules/addressbook/ContactStore.h"

#include <QByteArray>

class CWabSession;
class QLineEdit;
class QListWidget;

class CGroupDlg : public CMissivarDialog {
public:
    CGroupDlg(CWabSession& book, const QByteArray& id, QWidget* owner);

    // The stored group, once the dialog ended with IDOK.
    const QByteArray& StoredId() const { return m_id; }

private:
    void AddRow(QListWidget* list, const StoredEntry& entry);
    void OnAdd();
    void OnRemove();
    void OnOK();

    CWabSession& m_book;
    QByteArray m_id;
    QLineEdit* m_name = nullptr;
    QListWidget* m_entries = nullptr;
    QListWidget* m_members = nullptr;
};
