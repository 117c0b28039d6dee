#pragma once
// A fixed list of a headless document's elements.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLElementCollection.h"

#include <vector>

class HeadlessDocument;
struct HtmlNode;

class HeadlessElementCollection final : public HtmlComObject<IHTMLElementCollection> {
public:
    HeadlessElementCollection(HeadlessDocument& document, std::vector<HtmlNode*> elements);
    ~HeadlessElementCollection() override;
    // The elements below root in document order, as a new collection in *out.
    static HRESULT Below(HeadlessDocument& document, HtmlNode& root, IHTMLElementCollection** out);

    HRESULT get_length(LONG* length) override;
    HRESULT item(VARIANT name, VARIANT index, IHTMLElement** element) override;
    HRESULT tags(VARIANT tagName, IHTMLElementCollection** result) override;

private:
    HeadlessDocument& m_document;
    std::vector<HtmlNode*> m_elements;
};
