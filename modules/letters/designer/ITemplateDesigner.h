#pragma once
// The letter composer module "Folioset.dll": the class TemplateDesigner with its interface
// ITemplateDesigner. Clients include only this header and create the object by its class
// id; one object serves one EditTemplate call.
#include "platform/Bstr.h"
#include "platform/Unknown.h"

constexpr GUID LIBID_FOLIOSETLib = MakeGuid("A7D21F8C-C859-4C5A-A851-D061949C692B");
constexpr CLSID CLSID_TemplateDesigner = MakeGuid("9699015B-5B75-4F6C-807B-CF050B064B00");

// Dispatch ids of the members, in slot order.
enum class TemplateDesignerDispId : int32_t {
    EditTemplate = 1,
    Version = 2,
};

class ITemplateDesigner : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("510EDD4F-7BB1-4E64-B256-EA7209FA01CE");

    // Shows the letter composer modally over a_lHwndParent. a_pUnknown is the message's HTML
    // document (or null: a template editor only); a_bstrTempPath the working folder (null
    // or empty: a folder of the call's own, removed afterwards), taken over and freed.
    // S_OK after Apply, S_FALSE otherwise, E_INVALIDARG for an object that is no document.
    virtual HRESULT EditTemplate(IUnknown* a_pUnknown, BSTR a_bstrTempPath, LONG a_lHwndParent) = 0;
    virtual HRESULT get_Version(LONG* pVal) = 0;

protected:
    ~ITemplateDesigner() = default;
};

constexpr IID IID_ITemplateDesigner = ITemplateDesigner::Id;
