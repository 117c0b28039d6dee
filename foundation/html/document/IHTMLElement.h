#pragma once
// One element of an HTML document, as the editors and the letter designer see it.
// Texts are BSTRs owned by the caller after a get_; attribute values are VARIANTs.
#include "platform/Bstr.h"
#include "platform/Unknown.h"
#include "platform/Variant.h"

class IHTMLElementCollection;
class IHTMLStyle;

class IHTMLElement : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A01");

    // The tag name in upper case ("DIV"), "!" for a comment.
    virtual HRESULT get_tagName(BSTR* tagName) = 0;
    virtual HRESULT get_id(BSTR* id) = 0;
    virtual HRESULT put_id(BSTR id) = 0;
    // VT_BSTR with the value, VT_NULL when the element has no such attribute. Names ignore case.
    virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
    // The value is taken as text (numbers in decimal).
    virtual HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) = 0;
    virtual HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) = 0;
    virtual HRESULT get_innerHTML(BSTR* html) = 0;
    virtual HRESULT put_innerHTML(BSTR html) = 0;
    virtual HRESULT get_innerText(BSTR* text) = 0;
    virtual HRESULT put_innerText(BSTR text) = 0;
    virtual HRESULT get_outerHTML(BSTR* html) = 0;
    // NULL (S_OK) at the top of the tree.
    virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;
    // The child elements, in order.
    virtual HRESULT get_children(IHTMLElementCollection** children) = 0;
    // Every element below this one, in document order.
    virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
    // The element's inline style (its style attribute).
    virtual HRESULT get_style(IHTMLStyle** style) = 0;
    // Scrolls the element's view so that the element shows at its top (or bottom).
    virtual HRESULT scrollIntoView(VARIANT_BOOL alignToTop) = 0;

protected:
    ~IHTMLElement() = default;
};
