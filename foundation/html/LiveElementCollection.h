#pragma once
// A fixed list of a view's elements, as a script described them.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLElementCollection.h"

#include <QVariantList>

class LiveDocument;

class LiveElementCollection final : public HtmlComObject<IHTMLElementCollection> {
public:
    LiveElementCollection(LiveDocument& document, QVariantList elements);
    ~LiveElementCollection() override;

    HRESULT get_length(LONG* length) override;
    HRESULT item(VARIANT name, VARIANT index, IHTMLElement** element) override;
    HRESULT tags(VARIANT tagName, IHTMLElementCollection** result) override;

private:
    LiveDocument& m_document;
    QVariantList m_elements; // [number, node type, tag name] each
};
