#pragma once
// What the white list needs of the address book. The address-book module installs its
// implementation at start-up; without one the address book holds no contacts and adding
// a contact fails.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

class QWidget;

class IWhiteListAddressBook {
public:
    virtual ~IWhiteListAddressBook() = default;
    // Every contact entry as "name<TAB>address".
    virtual BOOL GetAllContacts(QStringList& entries) = 0;
    virtual BOOL AddNewContact(const QString& address, const QString& name, QWidget* owner) = 0;
};

// The implementation stays the caller's; null removes it.
void SetWhiteListAddressBook(IWhiteListAddressBook* addressBook);
