#pragma once
// An HTML document: the one a view shows, or one parsed without a window. Both answer
// the same interfaces, so a document can pass between modules either way.
#include "platform/Bstr.h"
#include "platform/Unknown.h"

class IHTMLElement;
class IHTMLElementCollection;
class IHTMLSelectionObject;

class IHTMLDocument2 : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A07");

    virtual HRESULT get_body(IHTMLElement** body) = 0;
    // Every element in document order.
    virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
    virtual HRESULT get_images(IHTMLElementCollection** images) = 0;
    virtual HRESULT get_title(BSTR* title) = 0;
    virtual HRESULT put_title(BSTR title) = 0;
    virtual HRESULT get_charset(BSTR* charset) = 0;
    virtual HRESULT put_charset(BSTR charset) = 0;
    // "On" or "Off".
    virtual HRESULT get_designMode(BSTR* mode) = 0;
    virtual HRESULT put_designMode(BSTR mode) = 0;
    // A new element outside the tree, to be placed with IHTMLDOMNode.
    virtual HRESULT createElement(BSTR tagName, IHTMLElement** element) = 0;
    virtual HRESULT get_selection(IHTMLSelectionObject** selection) = 0;

protected:
    ~IHTMLDocument2() = default;
};
