#pragma once
// The inline style of an element: its whole declaration text and single properties by name.
#include "platform/Bstr.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

class IHTMLStyle : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A09");

    virtual HRESULT get_cssText(BSTR* text) = 0;
    virtual HRESULT put_cssText(BSTR text) = 0;
    // Values travel as VT_BSTR; an empty text removes the property.
    virtual HRESULT get_height(VARIANT* value) = 0;
    virtual HRESULT put_height(VARIANT value) = 0;
    virtual HRESULT get_verticalAlign(VARIANT* value) = 0;
    virtual HRESULT put_verticalAlign(VARIANT value) = 0;
    virtual HRESULT get_fontFamily(BSTR* face) = 0;
    virtual HRESULT put_fontFamily(BSTR face) = 0;
    virtual HRESULT get_fontSize(VARIANT* value) = 0;
    virtual HRESULT put_fontSize(VARIANT value) = 0;
    // Any property, our own names included (names ignore case); VT_NULL when it is not set.
    virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
    virtual HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) = 0;
    virtual HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) = 0;

protected:
    ~IHTMLStyle() = default;
};
