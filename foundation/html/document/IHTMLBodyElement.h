#pragma once
// The BODY element's own properties and its text range.
#include "platform/Bstr.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

class IHTMLTxtRange;

class IHTMLBodyElement : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A04");

    // Colours travel as VT_BSTR ("#rrggbb" or a name); a VT_I4 colour is written in decimal.
    virtual HRESULT get_bgColor(VARIANT* color) = 0;
    virtual HRESULT put_bgColor(VARIANT color) = 0;
    virtual HRESULT get_text(VARIANT* color) = 0;
    virtual HRESULT put_text(VARIANT color) = 0;
    virtual HRESULT get_background(BSTR* address) = 0;
    virtual HRESULT put_background(BSTR address) = 0;
    virtual HRESULT get_bgProperties(BSTR* properties) = 0;
    // A range over the body's whole content.
    virtual HRESULT createTextRange(IHTMLTxtRange** range) = 0;

protected:
    ~IHTMLBodyElement() = default;
};
