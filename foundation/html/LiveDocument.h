#pragma once
// The document a view shows, under the same interfaces as a parsed one. Every call runs a
// short script in the view's isolated world and waits for its answer. Nodes are known to
// the scripts by number through a table the first call leaves in that world; the table
// keeps every node it has handed out alive, as the headless document does. Once the view
// shows another page (or is gone), every call answers E_FAIL.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "foundation/html/document/IHTMLDocument3.h"
#include "platform/HResult.h"

#include <QPointer>
#include <QVariant>

class CWebBrowser2;
class IHTMLDOMNode;

class LiveDocument final : public HtmlComObject<IHTMLDocument2, IHTMLDocument3> {
public:
    // The document the view shows now; *document has one reference. E_FAIL when there is none.
    static HRESULT Create(CWebBrowser2* view, IHTMLDocument2** document);

    HRESULT get_body(IHTMLElement** body) override;
    HRESULT get_all(IHTMLElementCollection** all) override;
    HRESULT get_images(IHTMLElementCollection** images) override;
    HRESULT get_title(BSTR* title) override;
    HRESULT put_title(BSTR title) override;
    HRESULT get_charset(BSTR* charset) override;
    // A loaded page keeps its charset: only its own name is taken.
    HRESULT put_charset(BSTR charset) override;
    HRESULT get_designMode(BSTR* mode) override;
    HRESULT put_designMode(BSTR mode) override;
    HRESULT createElement(BSTR tagName, IHTMLElement** element) override;
    HRESULT get_selection(IHTMLSelectionObject** selection) override;
    HRESULT get_documentElement(IHTMLElement** root) override;
    HRESULT getElementById(BSTR id, IHTMLElement** element) override;

    // For the document's own objects. Runs body (statements ending in a return) with N(h)
    // giving the node (or range) of a number, K(o) the number of any object, W(n) a
    // node's description for Wrap and WL(list) the descriptions of a list; *result is what body returned. E_FAIL when the page changed,
    // the view is gone, the engine did not answer or the script threw.
    HRESULT Run(const QString& body, QVariant* result = nullptr);
    // The interfaces on a node that a script described with W(); nullptr for null.
    IHTMLDOMNode* Wrap(const QVariant& description);
    IHTMLElement* WrapElement(const QVariant& description);
    // Runs body and hands out the text it returned.
    HRESULT ReturnText(const QString& body, BSTR* text);
    // Runs body and hands out the element it described.
    HRESULT ReturnElement(const QString& body, IHTMLElement** element);
    // Runs body and hands out the elements it described with WL().
    HRESULT ReturnCollection(const QString& body, IHTMLElementCollection** collection);
    // The number of one of this document's nodes, -1 for anything else.
    int NumberOf(IUnknown* object);

private:
    LiveDocument(CWebBrowser2* view, QString token);

    QPointer<CWebBrowser2> m_view;
    QString m_token;
};
