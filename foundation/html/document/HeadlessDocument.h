#pragma once
// A document parsed from HTML text without any window: the body's attributes, walking the
// text, templates and scratch documents work on it. It answers the same interfaces as the
// document of a view.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/HtmlNode.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "foundation/html/document/IHTMLDocument3.h"

#include <QString>

#include <memory>
#include <vector>

class HeadlessNode;

class HeadlessDocument final : public HtmlComObject<IHTMLDocument2, IHTMLDocument3> {
public:
    // Parses the HTML (broken markup is repaired as browsers do); *document has one reference.
    static HRESULT Create(const QString& html, IHTMLDocument2** document);
    // The markup of the whole document, doctype included.
    static HRESULT GetHtml(IHTMLDocument2* document, QString& html);

    HRESULT get_body(IHTMLElement** body) override;
    HRESULT get_all(IHTMLElementCollection** all) override;
    HRESULT get_images(IHTMLElementCollection** images) override;
    HRESULT get_title(BSTR* title) override;
    HRESULT put_title(BSTR title) override;
    HRESULT get_charset(BSTR* charset) override;
    HRESULT put_charset(BSTR charset) override;
    HRESULT get_designMode(BSTR* mode) override;
    HRESULT put_designMode(BSTR mode) override;
    HRESULT createElement(BSTR tagName, IHTMLElement** element) override;
    HRESULT get_selection(IHTMLSelectionObject** selection) override;
    HRESULT get_documentElement(IHTMLElement** root) override;
    HRESULT getElementById(BSTR id, IHTMLElement** element) override;

    // For the document's own objects.
    HtmlNode& Root() { return *m_root; }
    // Keeps a node that left the tree alive as long as the document.
    void Keep(std::unique_ptr<HtmlNode> node);
    // Hands a kept node back for placing in the tree; nullptr when it is not kept.
    std::unique_ptr<HtmlNode> Unkeep(HtmlNode* node);
    // The node that HTML replaces: its children go to the kept nodes; the parsed ones in.
    void ReplaceChildren(HtmlNode& node, size_t begin, size_t end, std::vector<std::unique_ptr<HtmlNode>> replacement);
    // The element's interface on a node of this document (nullptr for none).
    IHTMLElement* WrapElement(HtmlNode* node);
    // The node behind one of this document's objects, nullptr for anything else.
    HtmlNode* NodeOf(IUnknown* object);
    // The element ranges select; it covers its children [begin, end).
    struct Span {
        HtmlNode* node = nullptr;
        size_t begin = 0;
        size_t end = 0;
    };
    Span& Selection() { return m_selection; }

private:
    HeadlessDocument() = default;

    std::unique_ptr<HtmlNode> m_root;
    std::vector<std::unique_ptr<HtmlNode>> m_kept;
    QString m_charset = u"utf-8"_qs;
    QString m_designMode = u"Off"_qs;
    Span m_selection;
};
