/*
 * Gives one node of the page its COM interfaces. A node object holds just a number into the page's
 * table, with the node type and tag name it had when described; whatever else is asked is read or
 * changed by a script through the document. Run and ReadText put the node into that script as E,
 * ReadAttribute and WriteAttribute build on them, and ReturnNode wraps a node that the script
 * answers with. Each object holds a reference to its document, so the document outlives its nodes.
 */
#include "foundation/html/LiveNode.h"

#include "foundation/html/LiveDocument.h"
#include "foundation/html/LiveTxtRange.h"
#include "foundation/html/ScriptLiteral.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlElementStyle.h"

LiveNode::LiveNode(LiveDocument& document, int number, LONG nodeType, QString tagName)
    : m_document(document)
    , m_number(number)
    , m_nodeType(nodeType)
    , m_tagName(std::move(tagName))
{
    m_document.AddRef();
}

LiveNode::~LiveNode()
{
    m_document.Release();
}

// SelfId gives back the C++ object itself and not an interface. LiveDocument::NumberOf uses it to
// tell this class from other implementations of the same interfaces, and must release what it
// gets.
HRESULT LiveNode::QueryInterface(REFIID iid, void** object)
{
    if (object && iid == SelfId) {
        *object = this;
        AddRef();
        return S_OK;
    }
    return HtmlComObject::QueryInterface(iid, object);
}

// The class implements element and body interfaces for every node, so this is what keeps a text
// node from passing as an element, or a DIV as a body.
bool LiveNode::Answers(REFIID iid) const
{
    if (iid == IHTMLElement::Id)
        return m_nodeType == 1;
    if (iid == IHTMLBodyElement::Id)
        return m_tagName == u"BODY";
    return true;
}

HRESULT LiveNode::Run(const QString& body, QVariant* result)
{
    // Number and body go in by one arg call, so percent signs in body, which may hold page text,
    // are left alone.
    return m_document.Run(u"const E = N(%1); %2"_qs.arg(QString::number(m_number), body), result);
}

HRESULT LiveNode::ReadText(const QString& expression, BSTR* text)
{
    return m_document.ReturnText(u"const E = N(%1); return %2;"_qs.arg(QString::number(m_number), expression), text);
}

HRESULT LiveNode::ReadAttribute(const QString& name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    // [value] for a present attribute, so that an empty one is told apart from none.
    QVariant read;
    if (FAILED(Run(u"const v = E.getAttribute(%1); return v === null ? null : [v];"_qs.arg(ScriptLiteral(name)), &read)))
        return E_FAIL;
    if (read.toList().isEmpty())
        return ReturnVariantText(QString(), value);
    static const QChar kNothing;
    // A null QString stands for a missing attribute and a non-null empty one for a present
    // attribute without text. An empty value that arrives as null is therefore rebuilt from a
    // zero-length character pointer, which yields an empty string that is not null.
    const QString text = read.toList().front().toString();
    return ReturnVariantText(text.isNull() ? QString(&kNothing, 0) : text, value);
}

HRESULT LiveNode::WriteAttribute(const QString& name, const QString& value)
{
    return Run(u"E.setAttribute(%1, %2); return true;"_qs.arg(ScriptLiteral(name), ScriptLiteral(value)));
}

// Checks node before the script runs, so a null pointer leaves the page unchanged even for the
// calls that move or remove nodes. A script answer of null gives a null *node with S_OK.
HRESULT LiveNode::ReturnNode(const QString& body, IHTMLDOMNode** node)
{
    if (!node)
        return E_POINTER;
    *node = nullptr;
    QVariant description;
    if (FAILED(Run(body, &description)))
        return E_FAIL;
    *node = m_document.Wrap(description);
    return S_OK;
}

HRESULT LiveNode::get_tagName(BSTR* tagName)
{
    return ReturnBstr(m_tagName, tagName);
}

HRESULT LiveNode::get_id(BSTR* id)
{
    return ReadText(u"E.id"_qs, id);
}

HRESULT LiveNode::put_id(BSTR id)
{
    return WriteAttribute(u"id"_qs, FromBstr(id));
}

HRESULT LiveNode::getAttribute(BSTR name, LONG, VARIANT* value)
{
    return ReadAttribute(FromBstr(name), value);
}

HRESULT LiveNode::setAttribute(BSTR name, VARIANT value, LONG)
{
    // The engine refuses names that are not names.
    return SUCCEEDED(WriteAttribute(FromBstr(name), VariantText(value))) ? S_OK : E_INVALIDARG;
}

HRESULT LiveNode::removeAttribute(BSTR name, LONG, VARIANT_BOOL* removed)
{
    QVariant had;
    // Presence is read before the removal, since afterwards it would always be false. A missing
    // attribute is no error, and removed may be null.
    if (FAILED(Run(u"const a = %1; const had = E.hasAttribute(a); E.removeAttribute(a); return had;"_qs.arg(
                       ScriptLiteral(FromBstr(name))),
                   &had)))
        return E_FAIL;
    if (removed)
        *removed = had.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT LiveNode::get_innerHTML(BSTR* html)
{
    return ReadText(u"E.innerHTML"_qs, html);
}

// With children A, B, C and new HTML that parses to A, X, C, the first loop stops at 1 and the
// second leaves both ends at 2: B is removed and X goes in before C. A and C stay the same nodes,
// so wrappers for them still point into the page. The second loop never goes below first, so no
// child is counted twice: for A, A against A, first is 1 and only the second A is removed. Equal
// lists change nothing; when the difference reaches the end, rest is null and the new nodes are
// appended.
HRESULT LiveNode::put_innerHTML(BSTR html)
{
    // The HTML is parsed in a detached copy of the element (the same context, so the same
    // nodes), and only the run of children between the ones that are already equal is
    // replaced: the engine lays out again what changed, not a whole long message for one
    // corrected word. A template keeps its content apart, and foreign elements are left to
    // the engine's own rule.
    return Run(uR"(const html = %1;
if (E.namespaceURI !== 'http://www.w3.org/1999/xhtml' || E.localName === 'template') { E.innerHTML = html; return true; }
const fresh = E.cloneNode(false);
fresh.innerHTML = html;
const had = Array.from(E.childNodes), made = Array.from(fresh.childNodes);
let first = 0, hadEnd = had.length, madeEnd = made.length;
while (first < hadEnd && first < madeEnd && had[first].isEqualNode(made[first])) ++first;
while (hadEnd > first && madeEnd > first && had[hadEnd - 1].isEqualNode(made[madeEnd - 1])) { --hadEnd; --madeEnd; }
for (let i = first; i < hadEnd; ++i) had[i].remove();
const rest = hadEnd < had.length ? had[hadEnd] : null;
for (let i = first; i < madeEnd; ++i) E.insertBefore(made[i], rest);
return true;)"_qs.arg(ScriptLiteral(FromBstr(html))));
}

HRESULT LiveNode::get_innerText(BSTR* text)
{
    return ReadText(u"E.innerText"_qs, text);
}

HRESULT LiveNode::put_innerText(BSTR text)
{
    // The engine makes a line break element of each newline, so "a\r\nb" becomes a, one break and
    // b.
    return Run(u"E.innerText = %1; return true;"_qs.arg(ScriptLiteral(FromBstr(text).replace(u"\r\n"_qs, u"\n"_qs))));
}

HRESULT LiveNode::get_outerHTML(BSTR* html)
{
    return ReadText(u"E.outerHTML"_qs, html);
}

HRESULT LiveNode::get_parentElement(IHTMLElement** parent)
{
    // Null with S_OK for the root element and for a node that is not in a tree.
    return m_document.ReturnElement(u"return W(N(%1).parentElement);"_qs.arg(m_number), parent);
}

HRESULT LiveNode::get_children(IHTMLElementCollection** children)
{
    return m_document.ReturnCollection(u"return WL(N(%1).children);"_qs.arg(m_number), children);
}

HRESULT LiveNode::get_all(IHTMLElementCollection** all)
{
    return m_document.ReturnCollection(u"return WL(N(%1).getElementsByTagName('*'));"_qs.arg(m_number), all);
}

HRESULT LiveNode::get_style(IHTMLStyle** style)
{
    return HtmlElementStyle::Create(this, style);
}

HRESULT LiveNode::scrollIntoView(VARIANT_BOOL alignToTop)
{
    // True brings the element's top edge to the top of the visible area, false its bottom edge to
    // the bottom.
    return Run(alignToTop ? u"E.scrollIntoView(true); return true;"_qs : u"E.scrollIntoView(false); return true;"_qs);
}

HRESULT LiveNode::get_nodeType(LONG* type)
{
    if (!type)
        return E_POINTER;
    *type = m_nodeType;
    return S_OK;
}

HRESULT LiveNode::get_firstChild(IHTMLDOMNode** child)
{
    return ReturnNode(u"return W(E.firstChild);"_qs, child);
}

HRESULT LiveNode::get_nextSibling(IHTMLDOMNode** sibling)
{
    return ReturnNode(u"return W(E.nextSibling);"_qs, sibling);
}

HRESULT LiveNode::get_parentNode(IHTMLDOMNode** parent)
{
    // For the root element this is the document node, of type 9 with an empty tag name, where
    // get_parentElement gives null.
    return ReturnNode(u"return W(E.parentNode);"_qs, parent);
}

HRESULT LiveNode::appendChild(IHTMLDOMNode* newChild, IHTMLDOMNode** node)
{
    const int child = m_document.NumberOf(newChild);
    // A null child, a foreign object or a node of another page has the number -1. A child that
    // already has a parent is moved by the engine, not copied.
    if (child < 0 || m_nodeType != 1)
        return E_INVALIDARG;
    // The engine refuses a node that would go inside itself.
    return SUCCEEDED(ReturnNode(u"return W(E.appendChild(N(%1)));"_qs.arg(child), node)) ? S_OK : E_INVALIDARG;
}

HRESULT LiveNode::insertBefore(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node)
{
    // No reference node means the end of the list, which is what appendChild does.
    if (refChild.vt == VT_EMPTY || refChild.vt == VT_NULL)
        return appendChild(newChild, node);
    if (refChild.vt != VT_UNKNOWN && refChild.vt != VT_DISPATCH)
        return E_INVALIDARG;
    const int child = m_document.NumberOf(newChild);
    const int reference = m_document.NumberOf(refChild.punkVal);
    if (child < 0 || reference < 0 || m_nodeType != 1)
        return E_INVALIDARG;
    // A reference node that is not a direct child of this one makes the script throw before
    // anything moves, and the call answers E_INVALIDARG.
    return SUCCEEDED(ReturnNode(u"const r = N(%1); if (r.parentNode !== E) throw 0; return W(E.insertBefore(N(%2), r));"_qs
                                    .arg(QString::number(reference), QString::number(child)),
                                node))
        ? S_OK
        : E_INVALIDARG;
}

// A node without a parent makes the script throw, so the call fails. The removed node keeps its
// number in the table and can be inserted again; without deep it comes back empty, as its children
// have moved to its old parent.
HRESULT LiveNode::removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed)
{
    // Without deep the children stay, in the node's place.
    return ReturnNode(deep ? u"if (!E.parentNode) throw 0; E.remove(); return W(E);"_qs
                           : u"if (!E.parentNode) throw 0; E.replaceWith(...E.childNodes); return W(E);"_qs,
                      removed);
}

HRESULT LiveNode::get_bgColor(VARIANT* color)
{
    return ReadAttribute(u"bgcolor"_qs, color);
}

HRESULT LiveNode::put_bgColor(VARIANT color)
{
    return WriteAttribute(u"bgcolor"_qs, VariantText(color));
}

HRESULT LiveNode::get_text(VARIANT* color)
{
    return ReadAttribute(u"text"_qs, color);
}

HRESULT LiveNode::put_text(VARIANT color)
{
    return WriteAttribute(u"text"_qs, VariantText(color));
}

HRESULT LiveNode::get_background(BSTR* address)
{
    // A missing attribute and an empty one both read as an empty text here, unlike in
    // ReadAttribute.
    return ReadText(u"E.getAttribute('background') || ''"_qs, address);
}

HRESULT LiveNode::put_background(BSTR address)
{
    return WriteAttribute(u"background"_qs, FromBstr(address));
}

HRESULT LiveNode::get_bgProperties(BSTR* properties)
{
    return ReadText(u"E.getAttribute('bgproperties') || ''"_qs, properties);
}

HRESULT LiveNode::createTextRange(IHTMLTxtRange** range)
{
    // The range covers what is inside the node, not the node itself. The body returns the range
    // object as it is, without W, because a range has no node description.
    return LiveTxtRange::Create(m_document, u"const r = document.createRange(); r.selectNodeContents(N(%1)); return r;"_qs.arg(m_number), range);
}
