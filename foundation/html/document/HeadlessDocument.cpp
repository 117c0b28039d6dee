/*
 * Builds a document from HTML text and answers the document interfaces by searching and editing
 * its node tree. The tree and the list of kept nodes share ownership of the nodes: one that leaves
 * the tree moves to the list, and placing it again takes it back out. Wrappers and collections
 * hold plain pointers or references to nodes plus a reference on the document, which is why a
 * removed node has to live on. Lookups that find nothing mostly succeed with a null result, so
 * callers must check the pointer as well as the code.
 */
#include "foundation/html/document/HeadlessDocument.h"

#include "foundation/html/document/HeadlessElementCollection.h"
#include "foundation/html/document/HeadlessNode.h"
#include "foundation/html/document/HeadlessSelection.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlInnerText.h"
#include "foundation/html/document/HtmlParser.h"
#include "foundation/html/document/HtmlSerializer.h"

#include <new>

HRESULT HeadlessDocument::Create(const QString& html, IHTMLDocument2** document)
{
    if (!document)
        return E_POINTER;
    *document = nullptr;
    auto* created = new (std::nothrow) HeadlessDocument();
    if (!created)
        return E_OUTOFMEMORY;
    created->m_root = HtmlParser::ParseDocument(html);
    // A charset the markup names is the document's charset.
    created->m_root->Walk([&](HtmlNode* node) {
        if (!node->IsElement("meta"))
            return true;
        QString charset = node->Attribute(u"charset"_qs);
        const QString content = node->Attribute(u"content"_qs);
        const qsizetype at = content.indexOf(u"charset="_qs, 0, Qt::CaseInsensitive);
        // For "text/html; charset=utf-8; x" the match is at 11; skipping the 8 characters of
        // "charset=" leaves "utf-8; x", and the part before the semicolon is "utf-8". A charset
        // attribute of its own takes precedence.
        if (charset.isEmpty() && at >= 0)
            charset = content.mid(at + 8).section(u';', 0, 0).trimmed();
        if (!charset.isEmpty())
            created->m_charset = charset;
        // Asks the walk to go on only while no charset was found, so the first one named counts.
        return charset.isEmpty();
    });
    *document = created;
    return S_OK;
}

// A view's document answers the same interfaces, so the query alone does not tell the two apart;
// the dynamic_cast does, and any other kind of document gets E_NOINTERFACE.
HRESULT HeadlessDocument::GetHtml(IHTMLDocument2* document, QString& html)
{
    IHTMLDocument3* self = nullptr;
    if (!document || FAILED(document->QueryInterface(IHTMLDocument3::Id, reinterpret_cast<void**>(&self))))
        return E_NOINTERFACE;
    auto* headless = dynamic_cast<HeadlessDocument*>(self);
    // Gives back only the reference the query added. The caller's own reference keeps headless
    // usable below.
    self->Release();
    if (!headless)
        return E_NOINTERFACE;
    html = HtmlSerializer::InnerHtml(headless->Root());
    return S_OK;
}

void HeadlessDocument::Keep(std::unique_ptr<HtmlNode> node)
{
    if (node)
        m_kept.push_back(std::move(node));
}

std::unique_ptr<HtmlNode> HeadlessDocument::Unkeep(HtmlNode* node)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
        if (it->get() == node) {
            // Ownership is taken before the erase, which would otherwise destroy the node together
            // with its list entry.
            std::unique_ptr<HtmlNode> owned = std::move(*it);
            m_kept.erase(it);
            return owned;
        }
    return nullptr;
}

void HeadlessDocument::ReplaceChildren(HtmlNode& node, size_t begin, size_t end,
                                       std::vector<std::unique_ptr<HtmlNode>> replacement)
{
    // Out-of-range positions are clamped: with 3 children, begin 5 and end 9 both become 3, so
    // nothing is removed and the replacement is appended.
    end = std::min(end, node.children.size());
    begin = std::min(begin, end);
    for (size_t i = begin; i < end; ++i) {
        // A null parent marks the node as out of the tree; HeadlessNode::Move relies on it to look
        // among the kept nodes.
        node.children[i]->parent = nullptr;
        m_kept.push_back(std::move(node.children[i]));
    }
    // The moves above left null pointers in these slots, which must go before anyone walks the
    // children.
    node.children.erase(node.children.begin() + begin, node.children.begin() + end);
    size_t at = begin;
    for (auto& child : replacement)
        node.Insert(at++, std::move(child));
}

// Makes a new wrapper on each call, so two pointers to the same element can differ; compare what
// NodeOf gives instead. The new reference belongs to the caller.
IHTMLElement* HeadlessDocument::WrapElement(HtmlNode* node)
{
    if (!node || node->kind != HtmlNode::Kind::Element)
        return nullptr;
    return new HeadlessNode(*this, *node);
}

HtmlNode* HeadlessDocument::NodeOf(IUnknown* object)
{
    HeadlessNode* self = nullptr;
    if (!object || FAILED(object->QueryInterface(HeadlessNode::SelfId, reinterpret_cast<void**>(&self))))
        return nullptr;
    // A node of another document counts as none, because its owner is that document and it cannot
    // be placed in this tree. The result stays valid after the Release, since the wrapper does not
    // own the node.
    HtmlNode* node = &self->Document() == this ? &self->Node() : nullptr;
    self->Release();
    return node;
}

// A document without a body gives S_OK and a null pointer.
HRESULT HeadlessDocument::get_body(IHTMLElement** body)
{
    if (!body)
        return E_POINTER;
    *body = WrapElement(m_root->FindElement("body"));
    return S_OK;
}

HRESULT HeadlessDocument::get_all(IHTMLElementCollection** all)
{
    return HeadlessElementCollection::Below(*this, *m_root, all);
}

HRESULT HeadlessDocument::get_images(IHTMLElementCollection** images)
{
    if (!images)
        return E_POINTER;
    std::vector<HtmlNode*> found;
    m_root->Walk([&](HtmlNode* node) {
        if (node->IsElement("img"))
            found.push_back(node);
        return true;
    });
    *images = new HeadlessElementCollection(*this, std::move(found));
    return S_OK;
}

HRESULT HeadlessDocument::get_title(BSTR* title)
{
    HtmlNode* element = m_root->FindElement("title");
    // simplified trims the ends and turns runs of white space into single spaces, so a title
    // broken over lines reads as one. A missing title element reads as empty.
    return ReturnBstr(element ? HtmlInnerText::Of(*element).simplified() : QString(), title);
}

// Creates the title element at the end of the head when there is none, and fails when there is no
// head either. The old content goes to the kept nodes.
HRESULT HeadlessDocument::put_title(BSTR title)
{
    HtmlNode* element = m_root->FindElement("title");
    if (!element) {
        HtmlNode* head = m_root->FindElement("head");
        if (!head)
            return E_FAIL;
        element = head->Insert(head->children.size(), HtmlNode::MakeElement(u"title"_qs));
    }
    std::vector<std::unique_ptr<HtmlNode>> text;
    text.push_back(HtmlNode::MakeText(FromBstr(title)));
    ReplaceChildren(*element, 0, element->children.size(), std::move(text));
    return S_OK;
}

HRESULT HeadlessDocument::get_charset(BSTR* charset)
{
    return ReturnBstr(m_charset, charset);
}

// Changes only the stored name; a meta element in the tree keeps its charset, and GetHtml still
// writes that one.
HRESULT HeadlessDocument::put_charset(BSTR charset)
{
    const QString name = FromBstr(charset).trimmed();
    if (name.isEmpty())
        return E_INVALIDARG;
    m_charset = name;
    return S_OK;
}

HRESULT HeadlessDocument::get_designMode(BSTR* mode)
{
    return ReturnBstr(m_designMode, mode);
}

// Case is ignored and "inherit" is stored as "Off", so get_designMode answers only "On" or "Off".
HRESULT HeadlessDocument::put_designMode(BSTR mode)
{
    const QString value = FromBstr(mode);
    if (value.compare(u"on"_qs, Qt::CaseInsensitive) == 0)
        m_designMode = u"On"_qs;
    else if (value.compare(u"off"_qs, Qt::CaseInsensitive) == 0 || value.compare(u"inherit"_qs, Qt::CaseInsensitive) == 0)
        m_designMode = u"Off"_qs;
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT HeadlessDocument::createElement(BSTR tagName, IHTMLElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    const QString name = FromBstr(tagName).trimmed().toLower();
    if (name.isEmpty() || !name.front().isLetter())
        return E_INVALIDARG;
    auto node = HtmlNode::MakeElement(name);
    HtmlNode* raw = node.get();
    // The wrapper does not own its node, so an unplaced element needs the kept list as its owner
    // until appendChild or insertBefore takes it. raw was read first because the move empties
    // node.
    Keep(std::move(node));
    *element = WrapElement(raw);
    return S_OK;
}

HRESULT HeadlessDocument::get_selection(IHTMLSelectionObject** selection)
{
    if (!selection)
        return E_POINTER;
    *selection = new HeadlessSelection(*this);
    return S_OK;
}

HRESULT HeadlessDocument::get_documentElement(IHTMLElement** root)
{
    if (!root)
        return E_POINTER;
    *root = WrapElement(m_root->FindElement("html"));
    return S_OK;
}

// Ids are compared with case. An empty id gives S_OK and a null pointer whatever the walk matched.
HRESULT HeadlessDocument::getElementById(BSTR id, IHTMLElement** element)
{
    if (!element)
        return E_POINTER;
    const QString wanted = FromBstr(id);
    HtmlNode* found = nullptr;
    m_root->Walk([&](HtmlNode* node) {
        if (node->kind == HtmlNode::Kind::Element && node->Attribute(u"id"_qs) == wanted)
            found = node;
        return !found;
    });
    *element = wanted.isEmpty() ? nullptr : WrapElement(found);
    return S_OK;
}
