#pragma once
// The selection of a view's document.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLSelectionObject.h"

class LiveDocument;

class LiveSelection final : public HtmlComObject<IHTMLSelectionObject> {
public:
    explicit LiveSelection(LiveDocument& document);
    ~LiveSelection() override;

    // A caret at the start of the body when nothing is selected.
    HRESULT createRange(IHTMLTxtRange** range) override;
    HRESULT get_type(BSTR* type) override;

private:
    LiveDocument& m_document;
};
