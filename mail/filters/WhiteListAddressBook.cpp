#include "mail/filters/WhiteListAddressBook.h"

namespace {
// The module's dialogs are modal over the whole program, so any owner other than 0 only
// asks for the dialog.
constexpr LONG kShowDialog = 1;
} // namespace

BOOL WhiteListAddressBook::GetAllContacts(QStringList& entries)
{
    std::lock_guard lock(m_mutex);
    return m_book.GetAllContacts(entries);
}

BOOL WhiteListAddressBook::AddNewContact(const QString& address, const QString& name, QWidget* owner)
{
    std::lock_guard lock(m_mutex);
    return m_book.AddNewContact(address, name, owner ? kShowDialog : 0);
}
