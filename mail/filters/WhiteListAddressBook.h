#pragma once
// The white list's way to the user's address book: through the address book module, with
// one container kept open while it is installed. The mail-check worker and the windows
// both ask; one call runs at a time.
#include "mail/filters/IWhiteListAddressBook.h"
#include "modules/clients/CWrapper_IMailAddressBook.h"

#include <mutex>

class WhiteListAddressBook : public IWhiteListAddressBook {
public:
    BOOL GetAllContacts(QStringList& entries) override;
    // With an owner the module shows the address's properties, from which the user adds it.
    BOOL AddNewContact(const QString& address, const QString& name, QWidget* owner) override;

private:
    // Recursive: a window may ask again from inside the module's own dialog.
    std::recursive_mutex m_mutex;
    CWrapper_IMailAddressBook m_book;
};
