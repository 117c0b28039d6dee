/*
 * Declares a text range that can read, replace and re-target its run, keeping a reference to the
 * document for as long as it lives.
 */
#pragma once
// A range over a run of one element's children in a headless document.
#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLTxtRange.h"

class HeadlessTxtRange final : public HtmlComObject<IHTMLTxtRange> {
public:
    HeadlessTxtRange(HeadlessDocument& document, HeadlessDocument::Span span);
    ~HeadlessTxtRange() override;

    HRESULT get_text(BSTR* text) override;
    HRESULT put_text(BSTR text) override;
    HRESULT get_htmlText(BSTR* html) override;
    HRESULT pasteHTML(BSTR html) override;
    HRESULT moveToElementText(IHTMLElement* element) override;
    HRESULT select() override;

private:
    HRESULT Replace(std::vector<std::unique_ptr<HtmlNode>> nodes);
    QString CoveredHtml() const;

    HeadlessDocument& m_document;
    // Child indexes with the end exclusive: 1 to 3 covers children 1 and 2. A null node covers
    // nothing and refuses replacement.
    HeadlessDocument::Span m_span;
};
