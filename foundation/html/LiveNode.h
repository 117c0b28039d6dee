/*
 * Declares the COM object through which C++ callers work with one node of a live page. Its public
 * methods follow the familiar HTML interfaces, while the private helpers take script text and hand
 * results back through out-parameters. The document reference and the node number belong together,
 * since scripts reach page objects by number within one document.
 */
#pragma once
// One node of a view's document under the element, tree and body interfaces; it holds its
// document and knows its node by number.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLBodyElement.h"
#include "foundation/html/document/IHTMLDOMNode.h"
#include "foundation/html/document/IHTMLElement.h"

#include <QString>

class LiveDocument;

class LiveNode final : public HtmlComObject<IHTMLElement, IHTMLDOMNode, IHTMLBodyElement> {
public:
    // The document's objects find the number through this private interface.
    static constexpr GUID SelfId = MakeGuid("6C1E3A10-5B7D-4F0E-9A61-2E0C5D8B7AFE");

    LiveNode(LiveDocument& document, int number, LONG nodeType, QString tagName);
    ~LiveNode() override;

    int Number() const { return m_number; }
    LiveDocument& Document() { return m_document; }

    // SelfId is not among the interfaces given to the base template, so a query for it has to be
    // met in this override.
    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT get_tagName(BSTR* tagName) override;
    HRESULT get_id(BSTR* id) override;
    HRESULT put_id(BSTR id) override;
    HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override;
    HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) override;
    HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) override;
    HRESULT get_innerHTML(BSTR* html) override;
    HRESULT put_innerHTML(BSTR html) override;
    HRESULT get_innerText(BSTR* text) override;
    HRESULT put_innerText(BSTR text) override;
    HRESULT get_outerHTML(BSTR* html) override;
    HRESULT get_parentElement(IHTMLElement** parent) override;
    HRESULT get_children(IHTMLElementCollection** children) override;
    HRESULT get_all(IHTMLElementCollection** all) override;
    HRESULT get_style(IHTMLStyle** style) override;
    HRESULT scrollIntoView(VARIANT_BOOL alignToTop) override;

    HRESULT get_nodeType(LONG* type) override;
    HRESULT get_firstChild(IHTMLDOMNode** child) override;
    HRESULT get_nextSibling(IHTMLDOMNode** sibling) override;
    HRESULT get_parentNode(IHTMLDOMNode** parent) override;
    HRESULT appendChild(IHTMLDOMNode* newChild, IHTMLDOMNode** node) override;
    HRESULT insertBefore(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node) override;
    HRESULT removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed) override;

    HRESULT get_bgColor(VARIANT* color) override;
    HRESULT put_bgColor(VARIANT color) override;
    HRESULT get_text(VARIANT* color) override;
    HRESULT put_text(VARIANT color) override;
    HRESULT get_background(BSTR* address) override;
    HRESULT put_background(BSTR address) override;
    HRESULT get_bgProperties(BSTR* properties) override;
    HRESULT createTextRange(IHTMLTxtRange** range) override;

protected:
    // One class carries all three interfaces, yet not every node suits them; this hook lets an
    // object decline an interface, such as the body one on a node that is no body.
    bool Answers(REFIID iid) const override;

private:
    // Runs body with E standing for this node.
    HRESULT Run(const QString& body, QVariant* result = nullptr);
    // Takes a script expression, whereas Run and ReturnNode take a body of statements.
    HRESULT ReadText(const QString& expression, BSTR* text);
    HRESULT ReadAttribute(const QString& name, VARIANT* value);
    HRESULT WriteAttribute(const QString& name, const QString& value);
    HRESULT ReturnNode(const QString& body, IHTMLDOMNode** node);

    // Held as a reference, so it cannot be pointed at another document and the document must
    // outlive this object.
    LiveDocument& m_document;
    // Means nothing without m_document; a number must not be carried over to another document.
    int m_number;
    LONG m_nodeType;
    QString m_tagName;
};
