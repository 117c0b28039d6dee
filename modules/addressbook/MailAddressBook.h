#pragma once
// The one class of the address book module. It holds no state of its own: containers and
// their selections are the module's (ContainerTables).
#include "modules/addressbook/IMailAddressBook.h"
#include "platform/ComObject.h"

class MailAddressBook final : public ComObject<IMailAddressBook> {
public:
    explicit MailAddressBook(ComModule& module);

    HRESULT DisplayAddressBook(INT a_iContainerID, LONG a_hwndParent, LONG a_lNoOfSelectors, LONG a_lSelectorFocus,
                               VARIANT* a_vaTo, VARIANT* a_vaCc, VARIANT* a_vaBcc) override;
    HRESULT InitializeWAB() override;
    HRESULT ReleaseWAB(INT a_iContainerID) override;
    HRESULT GetAllContacts(VARIANT* a_vContacts, INT a_iContainerID) override;
    HRESULT FinallResolveNames(INT a_iContainerID, LONG a_hwndParent, LONG a_hWndEditCtrl, VARIANT* a_vaNames,
                               INT a_iAddrType, INT a_iExpandGroups) override;
    HRESULT PrepareRepplyToAllAddresses(BSTR* a_bstrTo, BSTR* a_bstrCc, BSTR a_bstrOurEmail,
                                        BSTR a_bstrReplyToEmail) override;
    HRESULT ExtractRawEmailAddresses(BSTR a_bstrMineString, VARIANT* a_vaEmails) override;
    HRESULT AddNewContact(INT a_iContainerID, BSTR a_bstrEmail, BSTR a_bstrUserName, LONG a_hwndParent) override;
    HRESULT SaveRestoreWAB(BSTR a_bstrFilePath, INT a_iSave, INT a_iSilent) override;
    HRESULT get_Version(LONG* pVal) override;

private:
    // InitializeWAB, without boxes when silent.
    static HRESULT OpenContainer(bool silent);
};
