#pragma once
// The document's root element and look-up by id.
#include "platform/Bstr.h"
#include "platform/Unknown.h"

class IHTMLElement;

class IHTMLDocument3 : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A08");

    // The HTML element; its outerHTML is the document's markup.
    virtual HRESULT get_documentElement(IHTMLElement** root) = 0;
    // NULL (S_OK) when no element has that id.
    virtual HRESULT getElementById(BSTR id, IHTMLElement** element) = 0;

protected:
    ~IHTMLDocument3() = default;
};
