#pragma once
// The document's current selection.
#include "platform/Bstr.h"
#include "platform/Unknown.h"

class IHTMLTxtRange;

class IHTMLSelectionObject : public IUnknown {
public:
    static constexpr GUID Id = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7A06");

    // A new range over the selection (the caret is an empty range).
    virtual HRESULT createRange(IHTMLTxtRange** range) = 0;
    // "None" for a caret, "Text" for selected content.
    virtual HRESULT get_type(BSTR* type) = 0;

protected:
    ~IHTMLSelectionObject() = default;
};
