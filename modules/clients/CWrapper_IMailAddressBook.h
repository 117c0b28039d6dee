#pragma once
// The program's hold on the address book module: one object and one open container for
// the life of the wrapper (its owner keeps it as long as its window). Every operation
// creates the object when there is none (with the modules' self-repair) and opens the
// container once.
#include "modules/addressbook/IMailAddressBook.h"

#include <QString>
#include <QStringList>

class CWrapper_IMailAddressBook {
public:
    CWrapper_IMailAddressBook();
    virtual ~CWrapper_IMailAddressBook();
    CWrapper_IMailAddressBook(const CWrapper_IMailAddressBook&) = delete;
    CWrapper_IMailAddressBook& operator=(const CWrapper_IMailAddressBook&) = delete;

    // Holds the object, then opens the container when initWab.
    BOOL Create(BOOL initWab);
    // Opens the container (again when forced); FALSE without an object or when the book
    // cannot be opened.
    BOOL InitWab(BOOL force);
    void ReleaseAddressBook();

    // Stores the contact (owner 0) or shows the properties of the address, from where the
    // user may add it.
    BOOL AddNewContact(const QString& email, const QString& name, LONG owner);
    // "name<TAB>address" per contact.
    BOOL GetAllContacts(QStringList& list);
    // The bare addresses of the field's text, each twice in pairs and once in addresses;
    // the field then shows them joined by "; ".
    BOOL ExtractRawEmailAddresses(HWND edit, QStringList& pairs, QStringList& addresses);
    // Resolves the field against the book (owner -1: no dialogs): pairs alternate names
    // and addresses, addresses holds the addresses alone.
    BOOL ResolveNames(LONG owner, HWND edit, QStringList& pairs, QStringList& addresses, INT addrType,
                      INT expandGroups);
    // The address book window, as a picker with the To, Cc and Bcc lists (selectors above
    // 0, focus 0 To, 1 Cc, 2 Bcc) or as the book alone (selectors 0). TRUE when the user
    // confirmed the picker; the lists then hold the display names of the chosen recipients.
    BOOL DisplayAddressBook(LONG owner, QStringList& to, QStringList& cc, QStringList& bcc, LONG selectors, LONG focus);
    // The To and Cc texts of a reply to all, without the user's own address.
    BOOL PrepareReplyToAll(QString& to, QString& cc, const QString& ownName, const QString& ownAddress,
                           const QString& replyAddress);

    int ContainerId() const { return m_containerId; }

private:
    IMailAddressBook* m_book = nullptr;
    bool m_initialised = false;
    int m_containerId = 0;
};
