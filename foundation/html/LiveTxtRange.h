#pragma once
// A range of a view's document (the engine's own range object, known by number).
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLTxtRange.h"

#include <QString>

class LiveDocument;

class LiveTxtRange final : public HtmlComObject<IHTMLTxtRange> {
public:
    // A range over what body (script statements returning a range) gives.
    static HRESULT Create(LiveDocument& document, const QString& body, IHTMLTxtRange** range);
    ~LiveTxtRange() override;

    HRESULT get_text(BSTR* text) override;
    HRESULT put_text(BSTR text) override;
    HRESULT get_htmlText(BSTR* html) override;
    HRESULT pasteHTML(BSTR html) override;
    HRESULT moveToElementText(IHTMLElement* element) override;
    HRESULT select() override;

private:
    LiveTxtRange(LiveDocument& document, int number);
    // Runs body with R standing for the range.
    HRESULT Run(const QString& body, QVariant* result = nullptr);
    HRESULT ReadText(const QString& body, BSTR* text);

    LiveDocument& m_document;
    int m_number;
};
