/*
 * Keeps one address book object and its open container alive between calls and runs the operations
 * on them. Each operation goes through Create, which makes the object on first need and, when
 * asked, has InitWab open the container; later calls find both in place. Lists come back from the
 * module as VARIANTs and are unpacked into string lists. The container id is shared state, so
 * ReleaseAddressBook closes the container before it lets the object go.
 */
#include "modules/clients/CWrapper_IMailAddressBook.h"

#include "foundation/BstrConversion.h"
#include "foundation/controls/CEditWindowHandle.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/ComRuntime.h"
#include "platform/VariantStringList.h"

CWrapper_IMailAddressBook::CWrapper_IMailAddressBook()
{
    CoInitialize(nullptr);
}

CWrapper_IMailAddressBook::~CWrapper_IMailAddressBook()
{
    ReleaseAddressBook();
    CoUninitialize();
}

BOOL CWrapper_IMailAddressBook::Create(BOOL initWab)
{
    // Creation leaves a CoInitialize outstanding even when it fails, so the failure branch undoes
    // it here, while on success ReleaseAddressBook does. With an object already held, creation is
    // skipped and the count stays as it is.
    if (!m_book && !CreateComModuleObject(ComModuleId::MailAddressBook, IID_IMailAddressBook,
                                          reinterpret_cast<void**>(&m_book))) {
        m_book = nullptr;
        CoUninitialize();
        return FALSE;
    }
    // CreateComModuleObject's CoInitialize belongs to the object, undone with its release.
    return initWab ? InitWab(FALSE) : TRUE;
}

BOOL CWrapper_IMailAddressBook::InitWab(BOOL force)
{
    if (!m_book)
        return FALSE;
    if (m_initialised && !force)
        return TRUE;
    const HRESULT hr = m_book->InitializeWAB();
    if (hr < 0)
        return FALSE;
    // A result of 0 or above is itself the container id, so 3 means container 3 and not a status;
    // only a negative value is a failure.
    m_containerId = int(hr);
    m_initialised = true;
    return TRUE;
}

void CWrapper_IMailAddressBook::ReleaseAddressBook()
{
    if (!m_book)
        return;
    // ReleaseWAB needs the live object and an id that InitWab has set, so it comes first. Clearing
    // the pointer afterwards makes a second call, such as the destructor's, do nothing.
    if (m_initialised)
        m_book->ReleaseWAB(m_containerId);
    m_book->Release();
    m_book = nullptr;
    m_initialised = false;
    m_containerId = 0;
    CoUninitialize();
}

BOOL CWrapper_IMailAddressBook::AddNewContact(const QString& email, const QString& name, LONG owner)
{
    if (!Create(TRUE))
        return FALSE;
    return SUCCEEDED(m_book->AddNewContact(m_containerId, QStringToBstr(email), QStringToBstr(name), owner));
}

BOOL CWrapper_IMailAddressBook::GetAllContacts(QStringList& list)
{
    if (!Create(TRUE))
        return FALSE;
    VARIANT contacts;
    VariantInit(&contacts);
    const HRESULT hr = m_book->GetAllContacts(&contacts, m_containerId);
    VariantToStringArray(list, &contacts, TRUE);
    return SUCCEEDED(hr);
}

BOOL CWrapper_IMailAddressBook::DisplayAddressBook(LONG owner, QStringList& to, QStringList& cc, QStringList& bcc,
                                                   LONG selectors, LONG focus)
{
    if (!Create(TRUE))
        return FALSE;
    VARIANT lists[3];
    for (VARIANT& list : lists)
        VariantInit(&list);
    if (FAILED(m_book->DisplayAddressBook(m_containerId, owner, selectors, focus, &lists[0], &lists[1], &lists[2])))
        return FALSE;
    // The lists are cleared only after the call succeeded, so a failure leaves the caller's
    // recipients as they were.
    QStringList* names[] = {&to, &cc, &bcc};
    for (int i = 0; i < 3; ++i) {
        names[i]->clear();
        VariantToStringArray(*names[i], &lists[i], TRUE);
    }
    return TRUE;
}

BOOL CWrapper_IMailAddressBook::ExtractRawEmailAddresses(HWND edit, QStringList& pairs, QStringList& addresses)
{
    QString text;
    CEditWindowHandle::GetText(edit, text);
    // An empty field or an absent module leaves the field and both lists alone and still gives
    // TRUE.
    if (text.isEmpty() || !Create(TRUE))
        return TRUE;
    VARIANT emails;
    VariantInit(&emails);
    m_book->ExtractRawEmailAddresses(QStringToBstr(text), &emails);
    QStringList found;
    VariantToStringArray(found, &emails, TRUE);
    for (const QString& address : found) {
        pairs << address << address;
        addresses << address;
    }
    CEditWindowHandle::SetText(edit, found.join(QStringLiteral("; ")));
    return TRUE;
}

BOOL CWrapper_IMailAddressBook::ResolveNames(LONG owner, HWND edit, QStringList& pairs, QStringList& addresses,
                                             INT addrType, INT expandGroups)
{
    if (!Create(TRUE))
        return FALSE;
    VARIANT names;
    VariantInit(&names);
    const HRESULT hr = m_book->FinallResolveNames(m_containerId, owner, LONG(edit), &names, addrType, expandGroups);
    QStringList items;
    VariantToStringArray(items, &names, TRUE);
    // Names and addresses alternate, so odd positions hold addresses: of four items, 1 and 3 go to
    // addresses and all four to pairs.
    for (qsizetype i = 0; i < items.size(); ++i) {
        pairs << items.at(i);
        if (i % 2 == 1)
            addresses << items.at(i);
    }
    return SUCCEEDED(hr);
}

BOOL CWrapper_IMailAddressBook::PrepareReplyToAll(QString& to, QString& cc, const QString& ownName,
                                                  const QString& ownAddress, const QString& replyAddress)
{
    // The call below takes no container id, so the object alone is enough.
    if (!Create(FALSE))
        return FALSE;
    // One arg call with both values replaces the markers in a single pass, so a "%2" inside the
    // name stays plain text.
    const QString own = ownName.isEmpty() ? QStringLiteral("<%1>").arg(ownAddress)
                                          : QStringLiteral("\"%1\" <%2>").arg(ownName, ownAddress);
    BSTR toText = QStringToBstr(to);
    BSTR ccText = QStringToBstr(cc);
    const HRESULT hr = m_book->PrepareRepplyToAllAddresses(&toText, &ccText, QStringToBstr(own), QStringToBstr(replyAddress));
    to = TakeBstrText(toText);
    cc = TakeBstrText(ccText);
    return SUCCEEDED(hr);
}
