#pragma once
// The address book module "Missivar.dll": the class MailAddressBook with its interface
// IMailAddressBook. Clients include only this header and create the object by its class
// id. The objects hold no state: containers and their recipient selections are shared by
// every object of the process.
//
// Lists that leave the module are VARIANTs holding a SAFEARRAY of BSTR (lower bound 0), the
// caller's to clear; an empty list leaves the VARIANT as it was. PrepareRepplyToAllAddresses,
// ExtractRawEmailAddresses and AddNewContact free the [in] BSTRs they are given; the other
// methods leave them with the caller.
//
// Window handles travel as long values: an owner of dialogs, and the address field whose
// text FinallResolveNames reads and rewrites, a window that answers WM_GETTEXTLENGTH,
// WM_GETTEXT and WM_SETTEXT (CEditWindowHandle serves a line edit so).
#include "platform/Bstr.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

constexpr GUID LIBID_MISSIVARLib = MakeGuid("FB90C1BC-DCCC-4C51-BAFD-499CFAE69D86");
constexpr CLSID CLSID_MailAddressBook = MakeGuid("50D7F4F0-8DBC-4E4A-A3B7-1719A48DAC7D");

// Dispatch ids of the members, in slot order.
enum MailAddressBookDispId : int32_t {
    DISPID_DisplayAddressBook = 1,
    DISPID_InitializeWAB = 2,
    DISPID_ReleaseWAB = 3,
    DISPID_GetAllContacts = 4,
    DISPID_FinallResolveNames = 5,
    DISPID_PrepareRepplyToAllAddresses = 6,
    DISPID_ExtractRawEmailAddresses = 7,
    DISPID_AddNewContact = 8,
    DISPID_SaveRestoreWAB = 9,
    DISPID_Version = 10,
};

// The owner handle that forbids every dialog.
constexpr int32_t kNoDialogOwner = -1;

class IMailAddressBook : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("9572240C-1A2D-48D0-BC61-6E16E3C83688");

    // The picker of recipients over a container; E_ABORT unless ended with OK while
    // showing recipient lists.
    virtual HRESULT DisplayAddressBook(INT a_iContainerID, LONG a_hwndParent, LONG a_lNoOfSelectors,
                                       LONG a_lSelectorFocus, VARIANT* a_vaTo, VARIANT* a_vaCc, VARIANT* a_vaBcc) = 0;
    // Opens a container on the user's book: the result is the container id (0 or more),
    // or a failure.
    virtual HRESULT InitializeWAB() = 0;
    virtual HRESULT ReleaseWAB(INT a_iContainerID) = 0;
    // "name<TAB>address" per contact, "name<TAB>[NN]: members" per named group.
    virtual HRESULT GetAllContacts(VARIANT* a_vContacts, INT a_iContainerID) = 0;
    // Alternating display names and addresses for the field's text; a_hwndParent -1 shows
    // no dialog. a_iAddrType 0 To, 1 Cc, 2 Bcc.
    virtual HRESULT FinallResolveNames(INT a_iContainerID, LONG a_hwndParent, LONG a_hWndEditCtrl,
                                       VARIANT* a_vaNames, INT a_iAddrType, INT a_iExpandGroups) = 0;
    virtual HRESULT PrepareRepplyToAllAddresses(BSTR* a_bstrTo, BSTR* a_bstrCc, BSTR a_bstrOurEmail,
                                                BSTR a_bstrReplyToEmail) = 0;
    virtual HRESULT ExtractRawEmailAddresses(BSTR a_bstrMineString, VARIANT* a_vaEmails) = 0;
    // With a_hwndParent 0 the contact is stored without a dialog.
    virtual HRESULT AddNewContact(INT a_iContainerID, BSTR a_bstrEmail, BSTR a_bstrUserName, LONG a_hwndParent) = 0;
    // Saves the book into the backup file, or adds the file's missing contacts to it.
    // With a_iSilent no box is shown.
    virtual HRESULT SaveRestoreWAB(BSTR a_bstrFilePath, INT a_iSave, INT a_iSilent) = 0;
    virtual HRESULT get_Version(LONG* pVal) = 0;

protected:
    ~IMailAddressBook() = default;
};

constexpr IID IID_IMailAddressBook = IMailAddressBook::Id;
