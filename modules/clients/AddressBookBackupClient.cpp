/*
 * Saves or restores the address book by creating the module's COM object, making one call on it
 * and turning the HRESULT into a BOOL.
 */
#include "modules/clients/AddressBookBackupClient.h"

#include "foundation/BstrConversion.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/Bstr.h"
#include "platform/ComRuntime.h"

BOOL CreateMailAddressBookObject(IMailAddressBook** out)
{
    return CreateComModuleObject(ComModuleId::MailAddressBook, IMailAddressBook::Id, reinterpret_cast<void**>(out));
}

BOOL SaveRestoreAddressBook(const QString& path, BOOL save, BOOL silent)
{
    IMailAddressBook* book = nullptr;
    if (!CreateMailAddressBookObject(&book))
        return FALSE;
    BSTR file = QStringToBstr(path);
    const HRESULT hr = book->SaveRestoreWAB(file, save ? 1 : 0, silent ? 1 : 0);
    SysFreeString(file);
    // The object has to be released before CoUninitialize, which may unload the module holding its
    // code. A failed creation returns earlier and skips both.
    book->Release();
    CoUninitialize();
    return SUCCEEDED(hr) ? TRUE : FALSE;
}
