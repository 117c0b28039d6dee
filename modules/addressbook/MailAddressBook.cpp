/*
 * Carries out the module's calls on containers kept in ContainerTables. A client opens a container
 * with InitializeWAB, passes its id to the calls that list, pick, resolve or add, and ends with
 * ReleaseWAB. Resolving goes through RecipientText and NameResolver, which rewrite the selection
 * that DisplayAddressBook later reads back as names. The two calls that only take address texts
 * apart need no container, and SaveRestoreWAB opens and releases one of its own.
 */
#include "modules/addressbook/MailAddressBook.h"

#include "foundation/BstrConversion.h"
#include "foundation/controls/CEditWindowHandle.h"
#include "modules/addressbook/AddressBookBackup.h"
#include "modules/addressbook/CAddressBookDlg.h"
#include "modules/addressbook/CMissivarApp.h"
#include "modules/addressbook/ContainerTables.h"
#include "modules/addressbook/MailHelperClient.h"
#include "modules/addressbook/NameResolver.h"
#include "modules/addressbook/RecipientText.h"
#include "platform/SafeArray.h"
#include "platform/VariantStringList.h"

#include <new>

namespace {
constexpr int kPersonalAddressBookLine = 1723;
constexpr LONG kVersion = 2;

// The items of a field without those that are the user's own address.
QString WithoutOwnAddress(const QStringList& items, const QString& ownAddress)
{
    // ownAddress must already be bare and in lower case, as only the item's side is folded here.
    // The comparison uses the extracted address, while a kept item goes into the result with its
    // full text, display name included.
    QString text;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString address = items.at(i);
        MailHelperClient::ExtractRawEmailAddress(address);
        if (address.toLower() == ownAddress)
            continue;
        text += items.at(i);
        if (i + 1 < items.size())
            text += QStringLiteral("; ");
    }
    return text;
}

AddressField FieldOf(INT addrType)
{
    // Numbers other than 1 and 2 count as To, so an out-of-range type is not refused.
    return addrType == 1 ? AddressField::Cc : addrType == 2 ? AddressField::Bcc : AddressField::To;
}
} // namespace

MailAddressBook::MailAddressBook(ComModule& module)
    : ComObject(module)
{
}

HRESULT MailAddressBook::OpenContainer(bool silent)
{
    ContainerTables& tables = ContainerTables::Instance();
    // Held from the choice of the id until the book is entered, so that two threads opening at
    // once cannot be given the same id. The table methods lock again inside, which works because
    // the mutex is recursive.
    std::lock_guard lock(tables.Mutex());
    const int id = tables.NextContainerId();
    CMissivarApp::SetName(CMissivarApp::LineText(kPersonalAddressBookLine, QStringLiteral("Personal address book")));
    tables.CloseBook(id);
    auto book = std::unique_ptr<CWabSession>(new (std::nothrow) CWabSession());
    if (!book)
        return E_OUTOFMEMORY;
    // Taken before the move, which leaves book null.
    CWabSession* opened = book.get();
    tables.SetBook(id, std::move(book));
    const HRESULT hr = opened->LoadEntries(silent);
    // The id travels as a success code: container 0 looks like S_OK and container 1 like S_FALSE.
    // Callers therefore have to test with FAILED and not compare with S_OK.
    return FAILED(hr) ? hr : HRESULT(id);
}

HRESULT MailAddressBook::InitializeWAB()
{
    return OpenContainer(false);
}

HRESULT MailAddressBook::ReleaseWAB(INT a_iContainerID)
{
    ContainerTables& tables = ContainerTables::Instance();
    std::lock_guard lock(tables.Mutex());
    // Only an id that was never entered is refused. Releasing the same container twice gives S_OK
    // both times, since CloseBook keeps the id.
    if (!tables.HasEverHeld(a_iContainerID))
        return E_UNEXPECTED;
    tables.CloseBook(a_iContainerID);
    // Besides emptying the lists, this enters the id in the To table, so the number is not handed
    // out again: after container 0 is opened and released, the To table holds one id and the next
    // container is 1.
    for (AddressField field : {AddressField::To, AddressField::Cc, AddressField::Bcc})
        tables.SelectionOf(a_iContainerID, field).clear();
    return S_OK;
}

HRESULT MailAddressBook::DisplayAddressBook(INT a_iContainerID, LONG, LONG a_lNoOfSelectors, LONG a_lSelectorFocus,
                                            VARIANT* a_vaTo, VARIANT* a_vaCc, VARIANT* a_vaBcc)
{
    ContainerTables& tables = ContainerTables::Instance();
    // The window shows the selections, which enters the container in their tables.
    tables.SelectionOf(a_iContainerID, AddressField::To);
    CAddressBookDlg dialog(a_iContainerID, int(a_lNoOfSelectors), int(a_lSelectorFocus));
    // Without recipient lists there is nothing to return, so even OK ends in E_ABORT. The three
    // VARIANTs are untouched on this path.
    if (dialog.DoModal() != IDOK || a_lNoOfSelectors <= 0)
        return E_ABORT;
    const std::pair<AddressField, VARIANT*> fields[] = {
        {AddressField::To, a_vaTo}, {AddressField::Cc, a_vaCc}, {AddressField::Bcc, a_vaBcc}};
    for (const auto& [field, variant] : fields) {
        QStringList names;
        // The selection holds identifiers, so names are looked up in the book as it is now. An
        // identifier without a record is passed over, and the list can be shorter than the
        // selection.
        for (const QByteArray& id : tables.SelectionOf(a_iContainerID, field)) {
            if (const CWabEntry* entry = tables.FindEntryById(a_iContainerID, id))
                names << entry->m_name;
        }
        if (variant)
            StringArrayToVariant(variant, names);
    }
    return S_OK;
}

HRESULT MailAddressBook::GetAllContacts(VARIANT* a_vContacts, INT a_iContainerID)
{
    CWabSession* book = ContainerTables::Instance().Book(a_iContainerID);
    // The VARIANT must come in empty: its content is overwritten below without being cleared, so
    // anything it held would be lost.
    if (!a_vContacts || a_vContacts->vt != VT_EMPTY || !book)
        return E_UNEXPECTED;
    if (book->GetCount() == 0)
        return S_OK;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(book->GetCount()));
    BSTR* elements = nullptr;
    if (!array || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&elements)))) {
        SafeArrayDestroy(array);
        return S_OK;
    }
    // A group without a name has no element; the ones after it move up, leaving nulls at
    // the end.
    int filled = 0;
    for (int i = 0; i < book->GetCount(); ++i) {
        const CWabEntry* entry = book->GetAt(i);
        QString element;
        if (entry->m_type == kContactType)
            element = (entry->m_name.isEmpty() ? entry->m_address : entry->m_name) + u'\t' + entry->m_address;
        else if (entry->IsGroup() && entry->m_name.isEmpty())
            continue;
        else if (entry->IsGroup())
            element = entry->m_name + u'\t' + entry->m_members;
        elements[filled++] = QStringToBstr(element);
    }
    // Ends the access begun above. An array that is still locked cannot be destroyed, so the
    // caller could not clear the VARIANT.
    SafeArrayUnaccessData(array);
    a_vContacts->vt = VT_ARRAY | VT_BSTR;
    a_vContacts->parray = array;
    return S_OK;
}

HRESULT MailAddressBook::FinallResolveNames(INT a_iContainerID, LONG a_hwndParent, LONG a_hWndEditCtrl,
                                            VARIANT* a_vaNames, INT a_iAddrType, INT a_iExpandGroups)
{
    ContainerTables& tables = ContainerTables::Instance();
    CWabSession* book = tables.Book(a_iContainerID);
    if (!book)
        return E_UNEXPECTED;
    QString text;
    // Read before the selection is touched, so a window that does not answer leaves the earlier
    // choices in place. A handle of 0 means an empty text.
    if (a_hWndEditCtrl && !CEditWindowHandle::GetText(HWND(a_hWndEditCtrl), text))
        return E_UNEXPECTED;
    // A reference into the tables: the resolver changes the container's own selection, not a copy.
    Selection& selection = tables.SelectionOf(a_iContainerID, FieldOf(a_iAddrType));
    NameResolver resolver(a_iContainerID, *book, selection, a_hwndParent == kNoDialogOwner, nullptr,
                          a_iExpandGroups != 0);
    QStringList pairs;
    const HRESULT hr = resolver.Resolve(RecipientText::Split(text), pairs);
    if (FAILED(hr))
        return hr;
    if (!a_iExpandGroups && a_hWndEditCtrl) {
        QStringList names;
        for (qsizetype i = 0; i < pairs.size(); i += 2)
            names << pairs.at(i);
        CEditWindowHandle::SetText(HWND(a_hWndEditCtrl), names.join(QStringLiteral("; ")));
    }
    StringArrayToVariant(a_vaNames, pairs);
    return S_OK;
}

HRESULT MailAddressBook::PrepareRepplyToAllAddresses(BSTR* a_bstrTo, BSTR* a_bstrCc, BSTR a_bstrOurEmail,
                                                     BSTR a_bstrReplyToEmail)
{
    QStringList to = RecipientText::Split(a_bstrTo ? BstrToQString(*a_bstrTo) : QString());
    // The reply address joins the To items before the filter, so it is dropped as well when it is
    // the user's own.
    to << BstrToQString(a_bstrReplyToEmail);
    const QStringList cc = RecipientText::Split(a_bstrCc ? BstrToQString(*a_bstrCc) : QString());
    QString ownAddress = BstrToQString(a_bstrOurEmail);
    // Reduced to the bare address and folded once here, the form WithoutOwnAddress expects.
    MailHelperClient::ExtractRawEmailAddress(ownAddress);
    ownAddress = ownAddress.toLower();
    const QString newTo = WithoutOwnAddress(to, ownAddress);
    const QString newCc = WithoutOwnAddress(cc, ownAddress);
    SysFreeString(a_bstrOurEmail);
    SysFreeString(a_bstrReplyToEmail);
    if (a_bstrTo) {
        // The incoming string is released before its place is taken by the new one, which then
        // belongs to the caller. A null pointer skips that field.
        SysFreeString(*a_bstrTo);
        *a_bstrTo = QStringToBstr(newTo);
    }
    if (a_bstrCc) {
        SysFreeString(*a_bstrCc);
        *a_bstrCc = QStringToBstr(newCc);
    }
    return S_OK;
}

HRESULT MailAddressBook::ExtractRawEmailAddresses(BSTR a_bstrMineString, VARIANT* a_vaEmails)
{
    QStringList items = RecipientText::Split(BstrToQString(a_bstrMineString));
    SysFreeString(a_bstrMineString);
    // Each item is replaced in place, so the result keeps the order and number of the split items.
    for (QString& item : items)
        MailHelperClient::ExtractRawEmailAddress(item);
    StringArrayToVariant(a_vaEmails, items);
    return S_OK;
}

HRESULT MailAddressBook::AddNewContact(INT a_iContainerID, BSTR a_bstrEmail, BSTR a_bstrUserName, LONG a_hwndParent)
{
    // Both texts are copied and the BSTRs freed before the first check, so every return below has
    // already released them.
    const QString address = BstrToQString(a_bstrEmail);
    const QString name = BstrToQString(a_bstrUserName);
    SysFreeString(a_bstrEmail);
    SysFreeString(a_bstrUserName);
    CWabSession* book = ContainerTables::Instance().Book(a_iContainerID);
    if (!book)
        return E_UNEXPECTED;
    // Here the book's own result goes back to the caller, whereas the dialog path turns a failure
    // to create the entry into E_FAIL.
    if (a_hwndParent == 0)
        return book->CreateContact(name, address);
    QByteArray id;
    if (FAILED(book->CreateOneOff(name, address, &id)))
        return E_FAIL;
    // The handle only selects this path and is not passed on as owner. The result is S_OK however
    // the dialog ends.
    book->ShowDetails(nullptr, id);
    return S_OK;
}

HRESULT MailAddressBook::SaveRestoreWAB(BSTR a_bstrFilePath, INT a_iSave, INT a_iSilent)
{
    // Works on a container of its own, so no id is needed from the caller and selections of open
    // containers are not disturbed. The reason for a failed opening is replaced by E_UNEXPECTED.
    const HRESULT opened = OpenContainer(a_iSilent != 0);
    if (FAILED(opened))
        return E_UNEXPECTED;
    const int id = int(opened);
    CWabSession* book = ContainerTables::Instance().Book(id);
    const QString path = BstrToQString(a_bstrFilePath);
    const HRESULT hr = a_iSave ? AddressBookBackup::Save(*book, path) : AddressBookBackup::Restore(*book, path);
    // Destroys the session that book points to, so it has to come after the backup work; the
    // result is kept in hr.
    ReleaseWAB(id);
    return hr;
}

HRESULT MailAddressBook::get_Version(LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    *pVal = kVersion;
    return S_OK;
}
