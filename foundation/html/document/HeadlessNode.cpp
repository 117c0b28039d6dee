/*
 * Gives callers the element, node and body interfaces on one node of a headless document. Reads
 * come straight from the node's attributes, children and serialized text, while changes to the
 * tree pass through Move, removeNode or the document's ReplaceChildren so that each node keeps
 * exactly one owner. The wrapper holds a reference on the document but only refers to the node.
 * Several wrappers can stand for the same node, and a change through one shows in the others.
 */
#include "foundation/html/document/HeadlessNode.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HeadlessElementCollection.h"
#include "foundation/html/document/HeadlessTxtRange.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlElementStyle.h"
#include "foundation/html/document/HtmlInnerText.h"
#include "foundation/html/document/HtmlParser.h"
#include "foundation/html/document/HtmlSerializer.h"

HeadlessNode::HeadlessNode(HeadlessDocument& document, HtmlNode& node)
    : m_document(document)
    , m_node(node)
{
    m_document.AddRef();
}

HeadlessNode::~HeadlessNode()
{
    m_document.Release();
}

HRESULT HeadlessNode::QueryInterface(REFIID iid, void** object)
{
    // NodeOf reads the result back as a HeadlessNode pointer, so exactly that type must be stored;
    // a pointer to one of the interface bases could be a different address. The AddRef pairs with
    // the Release there.
    if (object && iid == SelfId) {
        *object = this;
        AddRef();
        return S_OK;
    }
    return HtmlComObject::QueryInterface(iid, object);
}

// Text and comment nodes decline the element interface, and all nodes but a body element decline
// the body one, although the class implements both.
bool HeadlessNode::Answers(REFIID iid) const
{
    if (iid == IHTMLElement::Id)
        return m_node.kind == HtmlNode::Kind::Element;
    if (iid == IHTMLBodyElement::Id)
        return m_node.IsElement("body");
    return true;
}

// Names are held in lower case and reported in upper case as HTML does, so "div" reads as "DIV".
HRESULT HeadlessNode::get_tagName(BSTR* tagName)
{
    return ReturnBstr(m_node.name.toUpper(), tagName);
}

HRESULT HeadlessNode::get_id(BSTR* id)
{
    return ReturnBstr(m_node.Attribute(u"id"_qs), id);
}

HRESULT HeadlessNode::put_id(BSTR id)
{
    m_node.SetAttribute(u"id"_qs, FromBstr(id));
    return S_OK;
}

HRESULT HeadlessNode::getAttribute(BSTR name, LONG, VARIANT* value)
{
    return ReturnVariantText(m_node.Attribute(FromBstr(name)), value);
}

HRESULT HeadlessNode::setAttribute(BSTR name, VARIANT value, LONG)
{
    const QString attribute = FromBstr(name);
    // These characters would change how the tag reads once it is written out: a name like "a b"
    // would come back as two attributes.
    if (attribute.isEmpty() || attribute.contains(u' ') || attribute.contains(u'=') || attribute.contains(u'>'))
        return E_INVALIDARG;
    m_node.SetAttribute(attribute, VariantText(value));
    return S_OK;
}

HRESULT HeadlessNode::removeAttribute(BSTR name, LONG, VARIANT_BOOL* removed)
{
    const bool done = m_node.RemoveAttribute(FromBstr(name));
    if (removed)
        *removed = done ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT HeadlessNode::get_innerHTML(BSTR* html)
{
    return ReturnBstr(HtmlSerializer::InnerHtml(m_node), html);
}

HRESULT HeadlessNode::put_innerHTML(BSTR html)
{
    // The element's own name goes along because HTML reads a fragment by its context: a td tag
    // makes a cell inside a tr but is dropped inside a div.
    m_document.ReplaceChildren(m_node, 0, m_node.children.size(), HtmlParser::ParseFragment(FromBstr(html), m_node.name));
    return S_OK;
}

HRESULT HeadlessNode::get_innerText(BSTR* text)
{
    return ReturnBstr(HtmlInnerText::Of(m_node), text);
}

// Line breaks become br elements: "a\r\n\nb" splits into "a", "" and "b" and gives text a, br, br,
// text b. Empty text gives one empty part and no nodes, which empties the element. Markup in the
// text stays plain text.
HRESULT HeadlessNode::put_innerText(BSTR text)
{
    std::vector<std::unique_ptr<HtmlNode>> lines;
    const QStringList parts = FromBstr(text).replace(u"\r\n"_qs, u"\n"_qs).split(u'\n');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            lines.push_back(HtmlNode::MakeElement(u"br"_qs));
        if (!parts[i].isEmpty())
            lines.push_back(HtmlNode::MakeText(parts[i]));
    }
    m_document.ReplaceChildren(m_node, 0, m_node.children.size(), std::move(lines));
    return S_OK;
}

HRESULT HeadlessNode::get_outerHTML(BSTR* html)
{
    return ReturnBstr(HtmlSerializer::OuterHtml(m_node), html);
}

// A parent that is no element, such as the document node, gives a null pointer here, while
// get_parentNode returns it.
HRESULT HeadlessNode::get_parentElement(IHTMLElement** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = m_document.WrapElement(m_node.parent);
    return S_OK;
}

HRESULT HeadlessNode::get_children(IHTMLElementCollection** children)
{
    if (!children)
        return E_POINTER;
    std::vector<HtmlNode*> elements;
    // Only direct children that are elements count; get_all goes through the deeper levels as
    // well.
    for (const auto& child : m_node.children)
        if (child->kind == HtmlNode::Kind::Element)
            elements.push_back(child.get());
    *children = new HeadlessElementCollection(m_document, std::move(elements));
    return S_OK;
}

HRESULT HeadlessNode::get_all(IHTMLElementCollection** all)
{
    return HeadlessElementCollection::Below(m_document, m_node, all);
}

HRESULT HeadlessNode::get_style(IHTMLStyle** style)
{
    return HtmlElementStyle::Create(this, style);
}

HRESULT HeadlessNode::scrollIntoView(VARIANT_BOOL /*alignToTop*/)
{
    // A document without a view shows everything at once.
    return S_OK;
}

HRESULT HeadlessNode::get_nodeType(LONG* type)
{
    if (!type)
        return E_POINTER;
    // The numbers are the DOM standard's nodeType values. There is no default, so a kind added to
    // HtmlNode needs a case here or *type stays unset.
    switch (m_node.kind) {
    case HtmlNode::Kind::Text: *type = 3; break;
    case HtmlNode::Kind::Comment: *type = 8; break;
    case HtmlNode::Kind::Document: *type = 9; break;
    case HtmlNode::Kind::Doctype: *type = 10; break;
    case HtmlNode::Kind::Element: *type = 1; break;
    }
    return S_OK;
}

// No node is an answer, not an error: callers walking children or siblings get S_OK and a null
// pointer at the end.
HRESULT HeadlessNode::ReturnNode(HtmlNode* node, IHTMLDOMNode** out)
{
    if (!out)
        return E_POINTER;
    *out = node ? static_cast<IHTMLDOMNode*>(new HeadlessNode(m_document, *node)) : nullptr;
    return S_OK;
}

HRESULT HeadlessNode::get_firstChild(IHTMLDOMNode** child)
{
    return ReturnNode(m_node.children.empty() ? nullptr : m_node.children.front().get(), child);
}

HRESULT HeadlessNode::get_nextSibling(IHTMLDOMNode** sibling)
{
    HtmlNode* parent = m_node.parent;
    const size_t next = m_node.IndexInParent() + 1;
    // Both the last child and a node without a parent have no next sibling.
    return ReturnNode(parent && next < parent->children.size() ? parent->children[next].get() : nullptr, sibling);
}

HRESULT HeadlessNode::get_parentNode(IHTMLDOMNode** parent)
{
    return ReturnNode(m_node.parent, parent);
}

// Shared by appendChild and insertBefore. position counts the children as they stand before
// newChild leaves its old place, and all checks on the two nodes come before the tree is touched.
HRESULT HeadlessNode::Move(IHTMLDOMNode* newChild, size_t position, IHTMLDOMNode** out)
{
    // Gives null for a null pointer, a foreign object or a node of another document, all of which
    // are refused.
    HtmlNode* moving = m_document.NodeOf(newChild);
    if (!moving || m_node.kind != HtmlNode::Kind::Element)
        return E_INVALIDARG;
    // A node cannot go inside itself.
    if (m_node.IsInside(moving))
        return E_INVALIDARG;
    std::unique_ptr<HtmlNode> owned;
    if (moving->parent) {
        // Taking out an earlier sibling shifts the rest down by one. With children a, b, c,
        // putting a before c starts at position 2, drops to 1, and inserting into b, c gives b, a,
        // c. Without this, a would land after c.
        if (moving->parent == &m_node && moving->IndexInParent() < position)
            --position;
        owned = moving->Detach();
    } else {
        // A new node waits among the kept ones until it is placed.
        owned = m_document.Unkeep(moving);
        if (!owned)
            return E_INVALIDARG;
    }
    m_node.Insert(position, std::move(owned));
    // moving is still valid here, since the move passed on ownership and the node itself stayed in
    // place.
    return ReturnNode(moving, out);
}

HRESULT HeadlessNode::appendChild(IHTMLDOMNode* newChild, IHTMLDOMNode** node)
{
    return Move(newChild, m_node.children.size(), node);
}

HRESULT HeadlessNode::insertBefore(IHTMLDOMNode* newChild, VARIANT refChild, IHTMLDOMNode** node)
{
    // A missing reference child means appending, as in the DOM.
    if (refChild.vt == VT_EMPTY || refChild.vt == VT_NULL)
        return appendChild(newChild, node);
    if (refChild.vt != VT_UNKNOWN && refChild.vt != VT_DISPATCH)
        return E_INVALIDARG;
    // punkVal serves VT_DISPATCH too, because IDispatch derives from IUnknown and both pointers
    // share the same place in the VARIANT.
    HtmlNode* reference = m_document.NodeOf(refChild.punkVal);
    // The reference must be a direct child, otherwise its index would count in some other node's
    // list.
    if (!reference || reference->parent != &m_node)
        return E_INVALIDARG;
    return Move(newChild, reference->IndexInParent(), node);
}

// With deep the whole subtree leaves; without it the children take the node's place. A node that
// has no parent, whether never placed or already removed, gives E_FAIL.
HRESULT HeadlessNode::removeNode(VARIANT_BOOL deep, IHTMLDOMNode** removed)
{
    HtmlNode* parent = m_node.parent;
    if (!parent)
        return E_FAIL;
    // Read before Detach, after which the node has no place to ask for.
    const size_t at = m_node.IndexInParent();
    std::unique_ptr<HtmlNode> self = m_node.Detach();
    if (!deep) {
        // For a parent holding a, X, b where X holds c and d, at is 1; c goes in at 1 and d at 2,
        // giving a, c, d, b.
        size_t position = at;
        while (!self->children.empty()) {
            std::unique_ptr<HtmlNode> child = std::move(self->children.front());
            self->children.erase(self->children.begin());
            parent->Insert(position++, std::move(child));
        }
    }
    // Without this the node would be destroyed when self goes out of scope, while this wrapper and
    // the one returned below still refer to it.
    m_document.Keep(std::move(self));
    return ReturnNode(&m_node, removed);
}

// The body properties from here on are plain attributes, so getAttribute with "bgcolor" reads the
// same value.
HRESULT HeadlessNode::get_bgColor(VARIANT* color)
{
    return ReturnVariantText(m_node.Attribute(u"bgcolor"_qs), color);
}

HRESULT HeadlessNode::put_bgColor(VARIANT color)
{
    m_node.SetAttribute(u"bgcolor"_qs, VariantText(color));
    return S_OK;
}

// This is the body's text colour attribute, not its content, which get_innerText gives.
HRESULT HeadlessNode::get_text(VARIANT* color)
{
    return ReturnVariantText(m_node.Attribute(u"text"_qs), color);
}

HRESULT HeadlessNode::put_text(VARIANT color)
{
    m_node.SetAttribute(u"text"_qs, VariantText(color));
    return S_OK;
}

HRESULT HeadlessNode::get_background(BSTR* address)
{
    return ReturnBstr(m_node.Attribute(u"background"_qs), address);
}

HRESULT HeadlessNode::put_background(BSTR address)
{
    m_node.SetAttribute(u"background"_qs, FromBstr(address));
    return S_OK;
}

HRESULT HeadlessNode::get_bgProperties(BSTR* properties)
{
    return ReturnBstr(m_node.Attribute(u"bgproperties"_qs), properties);
}

// The range begins as the span of all the children, from 0 up to but not including their count; an
// element without children gives an empty span.
HRESULT HeadlessNode::createTextRange(IHTMLTxtRange** range)
{
    if (!range)
        return E_POINTER;
    *range = new HeadlessTxtRange(m_document, {&m_node, 0, m_node.children.size()});
    return S_OK;
}
