/*
 * Turns COM-style document calls into JavaScript and the answers back into COM objects. Create
 * leaves a node table in the page and keeps its token; Run wraps a statement body so that it works
 * only against the table with that token. The Return methods build on Run: they check the out
 * pointer, run the body, and turn the value into a text, an element or a collection. Nodes cross
 * the border as [number, node type, tag name], made by W in the script and read by Wrap here.
 */
#include "foundation/html/LiveDocument.h"

#include "foundation/html/CWebBrowser2.h"
#include "foundation/html/LiveElementCollection.h"
#include "foundation/html/LiveNode.h"
#include "foundation/html/LiveSelection.h"
#include "foundation/html/ScriptLiteral.h"
#include "foundation/html/document/HtmlBstr.h"

#include <QUuid>

namespace {
// The table of nodes in the view's isolated world; made once per page, shared by every
// document object on that page.
const QString kTableScript = uR"({
const T = globalThis.calvoroNodes || (globalThis.calvoroNodes = {
  token: %1, nodes: [], numbers: new WeakMap(),
  number(n) { let h = this.numbers.get(n); if (h === undefined) { h = this.nodes.push(n) - 1; this.numbers.set(n, h); } return h; }
});
T.token; })"_qs;

// Around each call: the table must be this document's, and the answer comes as [value] so
// that a null value is told apart from a failed call.
const QString kCallScript = uR"((() => { const T = globalThis.calvoroNodes; if (!T || T.token !== %1) return null;
const N = h => { const n = T.nodes[h]; if (!n) throw new Error('unknown node'); return n; };
const W = n => n ? [T.number(n), n.nodeType, n.nodeType === 1 ? n.tagName : ''] : null;
const WL = list => Array.from(list, W);
const K = o => T.number(o);
try { return [(() => { %2 })()]; } catch (e) { return null; } })())"_qs;
} // namespace

LiveDocument::LiveDocument(CWebBrowser2* view, QString token)
    : m_view(view)
    , m_token(std::move(token))
{
}

// The new UUID is only an offer: if the page already has a table, the script ignores it and
// returns the token in use. Documents made for the same page therefore share a token and their
// node numbers, while a freshly loaded page, having no table yet, takes the new one.
HRESULT LiveDocument::Create(CWebBrowser2* view, IHTMLDocument2** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    QVariant token;
    if (!view || FAILED(view->RunScript(kTableScript.arg(ScriptLiteral(QUuid::createUuid().toString())), &token))
        || token.toString().isEmpty())
        return E_FAIL;
    *document = new LiveDocument(view, token.toString());
    return S_OK;
}

// A successful body arrives as a list of exactly one value, so a body that returns null gives
// [null] and S_OK. A bare null means that the table was missing or had another token, or that the
// body threw. On failure *result is left as it was.
HRESULT LiveDocument::Run(const QString& body, QVariant* result)
{
    if (!m_view)
        return E_FAIL;
    QVariant answer;
    // Both places are filled by a single arg call, so a "%1" or "%2" that is part of body, for
    // instance in a page's own text, is not taken for a placeholder.
    if (FAILED(m_view->RunScript(kCallScript.arg(ScriptLiteral(m_token), body), &answer)))
        return E_FAIL;
    const QVariantList list = answer.toList();
    if (answer.typeId() != QMetaType::QVariantList || list.size() != 1)
        return E_FAIL;
    if (result)
        *result = list.front();
    return S_OK;
}

// A null from the script converts to an empty list and so ends as nullptr; [4, 1, "DIV"] becomes
// node 4, an element with the tag name DIV. The caller owns the one reference.
IHTMLDOMNode* LiveDocument::Wrap(const QVariant& description)
{
    const QVariantList parts = description.toList();
    if (parts.size() != 3)
        return nullptr;
    return new LiveNode(*this, parts[0].toInt(), LONG(parts[1].toInt()), parts[2].toString());
}

IHTMLElement* LiveDocument::WrapElement(const QVariant& description)
{
    IHTMLDOMNode* node = Wrap(description);
    IHTMLElement* element = nullptr;
    if (node) {
        node->QueryInterface(IHTMLElement::Id, reinterpret_cast<void**>(&element));
        // Drops the reference from Wrap; the one taken by QueryInterface goes to the caller. If
        // the node is not an element, this was the last reference and the wrapper goes away.
        node->Release();
    }
    return element;
}

// The pointer is checked before the script runs, so a call without a place for its answer does
// nothing in the page.
HRESULT LiveDocument::ReturnText(const QString& body, BSTR* text)
{
    if (!text)
        return E_POINTER;
    QVariant value;
    if (FAILED(Run(body, &value)))
        return E_FAIL;
    return ReturnBstr(value.toString(), text);
}

HRESULT LiveDocument::ReturnElement(const QString& body, IHTMLElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    QVariant description;
    // A description of null is still a success: *element stays null and the result is S_OK, as for
    // an id that no element has.
    if (FAILED(Run(body, &description)))
        return E_FAIL;
    *element = WrapElement(description);
    return S_OK;
}

HRESULT LiveDocument::ReturnCollection(const QString& body, IHTMLElementCollection** collection)
{
    if (!collection)
        return E_POINTER;
    *collection = nullptr;
    QVariant descriptions;
    if (FAILED(Run(body, &descriptions)))
        return E_FAIL;
    *collection = new LiveElementCollection(*this, descriptions.toList());
    return S_OK;
}

int LiveDocument::NumberOf(IUnknown* object)
{
    LiveNode* node = nullptr;
    if (!object || FAILED(object->QueryInterface(LiveNode::SelfId, reinterpret_cast<void**>(&node))))
        return -1;
    // Numbers mean something only within one table. Another document object with the same token
    // uses the same table, so its nodes are accepted; a node from a page loaded before or from
    // another view gives -1.
    const int number = &node->Document() == this || node->Document().m_token == m_token ? node->Number() : -1;
    node->Release();
    return number;
}

HRESULT LiveDocument::get_body(IHTMLElement** body)
{
    return ReturnElement(u"return W(document.body);"_qs, body);
}

HRESULT LiveDocument::get_all(IHTMLElementCollection** all)
{
    return ReturnCollection(u"return WL(document.getElementsByTagName('*'));"_qs, all);
}

HRESULT LiveDocument::get_images(IHTMLElementCollection** images)
{
    return ReturnCollection(u"return WL(document.images);"_qs, images);
}

HRESULT LiveDocument::get_title(BSTR* title)
{
    return ReturnText(u"return document.title;"_qs, title);
}

HRESULT LiveDocument::put_title(BSTR title)
{
    return Run(u"document.title = %1; return true;"_qs.arg(ScriptLiteral(FromBstr(title))));
}

HRESULT LiveDocument::get_charset(BSTR* charset)
{
    return ReturnText(u"return document.characterSet;"_qs, charset);
}

HRESULT LiveDocument::put_charset(BSTR charset)
{
    QVariant same;
    // Case and outer blanks do not matter, but aliases are not resolved: on a UTF-8 page " utf-8 "
    // is accepted and "utf8" is refused.
    if (FAILED(Run(u"return document.characterSet.toLowerCase() === %1.toLowerCase();"_qs.arg(
                       ScriptLiteral(FromBstr(charset).trimmed())),
                   &same)))
        return E_FAIL;
    return same.toBool() ? S_OK : E_FAIL;
}

HRESULT LiveDocument::get_designMode(BSTR* mode)
{
    return ReturnText(u"return document.designMode === 'on' ? 'On' : 'Off';"_qs, mode);
}

HRESULT LiveDocument::put_designMode(BSTR mode)
{
    const QString value = FromBstr(mode).toLower();
    if (value != u"on" && value != u"off" && value != u"inherit")
        return E_INVALIDARG;
    // "inherit" is accepted and has the same effect as "off".
    return Run(u"document.designMode = %1; return true;"_qs.arg(value == u"on" ? u"'on'" : u"'off'"));
}

HRESULT LiveDocument::createElement(BSTR tagName, IHTMLElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    const QString name = FromBstr(tagName).trimmed().toLower();
    // Catches an empty name or one such as "1a" before any script runs. A name that is wrong
    // further on, such as "a b", makes the engine throw and comes back as E_FAIL. The new element
    // is in the node table but not yet in the page's tree.
    if (name.isEmpty() || !name.front().isLetter())
        return E_INVALIDARG;
    return ReturnElement(u"return W(document.createElement(%1));"_qs.arg(ScriptLiteral(name)), element);
}

HRESULT LiveDocument::get_selection(IHTMLSelectionObject** selection)
{
    if (!selection)
        return E_POINTER;
    *selection = new LiveSelection(*this);
    return S_OK;
}

HRESULT LiveDocument::get_documentElement(IHTMLElement** root)
{
    return ReturnElement(u"return W(document.documentElement);"_qs, root);
}

HRESULT LiveDocument::getElementById(BSTR id, IHTMLElement** element)
{
    const QString wanted = FromBstr(id);
    // An empty id matches nothing, so this is answered without asking the page.
    if (wanted.isEmpty()) {
        if (element)
            *element = nullptr;
        return element ? S_OK : E_POINTER;
    }
    return ReturnElement(u"return W(document.getElementById(%1));"_qs.arg(ScriptLiteral(wanted)), element);
}
