#pragma once
// An ordered list of elements taken from a document (all, images, children, tags).
#include "platform/Unknown.h"
#include "platform/Variant.h"

class IHTMLElement;

class IHTMLElementCollection : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A03");

    virtual HRESULT get_length(LONG* length) = 0;
    // name as VT_I4 (or VT_I2): the element at that position; as VT_BSTR: the first element
    // whose id or name is that text. *element is NULL (S_OK) when there is none.
    virtual HRESULT item(VARIANT name, VARIANT index, IHTMLElement** element) = 0;
    // The elements of the collection with that tag name (any case).
    virtual HRESULT tags(VARIANT tagName, IHTMLElementCollection** result) = 0;

protected:
    ~IHTMLElementCollection() = default;
};
