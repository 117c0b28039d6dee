#pragma once
// The selection of a headless document: the span the last selected range covered, else
// a caret at the start of the body.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLSelectionObject.h"

class HeadlessDocument;

class HeadlessSelection final : public HtmlComObject<IHTMLSelectionObject> {
public:
    explicit HeadlessSelection(HeadlessDocument& document);
    ~HeadlessSelection() override;

    HRESULT createRange(IHTMLTxtRange** range) override;
    HRESULT get_type(BSTR* type) override;

private:
    HeadlessDocument& m_document;
};
