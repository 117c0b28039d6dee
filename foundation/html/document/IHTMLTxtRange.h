#pragma once
// A stretch of a document's content: read as text or HTML, replaced by text or HTML.
#include "platform/Bstr.h"
#include "platform/Unknown.h"

class IHTMLElement;

class IHTMLTxtRange : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A05");

    virtual HRESULT get_text(BSTR* text) = 0;
    virtual HRESULT put_text(BSTR text) = 0;
    virtual HRESULT get_htmlText(BSTR* html) = 0;
    // Replaces the range's content by the HTML; the range then covers what was pasted.
    virtual HRESULT pasteHTML(BSTR html) = 0;
    // The range covers the element's content.
    virtual HRESULT moveToElementText(IHTMLElement* element) = 0;
    // Makes the range the document's selection.
    virtual HRESULT select() = 0;

protected:
    ~IHTMLTxtRange() = default;
};
