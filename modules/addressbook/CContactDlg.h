#pragma once
// A contact's name and address: a new contact (no identifier), the properties of a stored
// contact, or of a one-off address, which the user may add to the book from here.
#include "modules/addressbook/CMissivarDialog.h"

#include <QByteArray>

class CWabSession;
class QLineEdit;
class QPushButton;

class CContactDlg : public CMissivarDialog {
public:
    CContactDlg(CWabSession& book, const QByteArray& id, QWidget* owner);

    // False for an identifier that names neither a stored contact nor a one-off.
    bool IsValid() const { return m_valid; }
    // The stored contact, once the dialog ended with IDOK.
    const QByteArray& StoredId() const { return m_id; }

private:
    void OnOK();
    void OnAddToBook();
    // Stores the fields as a new contact, or says why not; true when stored.
    bool StoreNew();

    CWabSession& m_book;
    QByteArray m_id;
    bool m_oneOff = false;
    bool m_valid = true;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_addToBook = nullptr;
};
