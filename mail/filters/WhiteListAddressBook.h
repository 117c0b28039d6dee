#pragma once
// The white list's way to the user's address book: through the address book module, with
// one container kept open while it is installed.
#include "mail/filters/IWhiteListAddressBook.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"

class WhiteListAddressBook : public IWhiteListAddressBook {
public:
    BOOL GetAllContacts(QStringList& entries) override;
    // With an owner the module shows the address's properties, from which the user adds it.
    BOOL AddNewContact(const QString& address, const QString& name, QWidget* owner) override;

private:
    CWrapper_IMailAddressBook m_book;
};
