/*
 * Reads and replaces a run of one element's children through the range interface. Reads serialise
 * the covered children, and the plain text comes from parsing that markup again; both setters turn
 * their input into nodes and pass them to one replace step. Selecting copies the span into the
 * document, where a selection object can pick it up later.
 */
#include "foundation/html/document/HeadlessTxtRange.h"

#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/IHTMLElement.h"
#include "foundation/html/document/HtmlInnerText.h"
#include "foundation/html/document/HtmlParser.h"
#include "foundation/html/document/HtmlSerializer.h"

HeadlessTxtRange::HeadlessTxtRange(HeadlessDocument& document, HeadlessDocument::Span span)
    : m_document(document)
    , m_span(span)
{
    m_document.AddRef();
}

HeadlessTxtRange::~HeadlessTxtRange()
{
    m_document.Release();
}

QString HeadlessTxtRange::CoveredHtml() const
{
    QString html;
    if (!m_span.node)
        return html;
    // Children may have gone since the span was set, so the end is clamped; a begin past it yields
    // nothing.
    const size_t end = std::min(m_span.end, m_span.node->children.size());
    for (size_t i = m_span.begin; i < end; ++i)
        html += HtmlSerializer::OuterHtml(*m_span.node->children[i]);
    return html;
}

HRESULT HeadlessTxtRange::get_text(BSTR* text)
{
    HtmlNode holder;
    for (auto& node : HtmlParser::ParseFragment(CoveredHtml(), m_span.node ? m_span.node->name : QString()))
        holder.Insert(holder.children.size(), std::move(node));
    return ReturnBstr(HtmlInnerText::Of(holder), text);
}

HRESULT HeadlessTxtRange::get_htmlText(BSTR* html)
{
    return ReturnBstr(CoveredHtml(), html);
}

HRESULT HeadlessTxtRange::Replace(std::vector<std::unique_ptr<HtmlNode>> nodes)
{
    if (!m_span.node)
        return E_FAIL;
    // Counted before the move empties the vector. The span then covers the new nodes: 1 to 3
    // replaced by one node becomes 1 to 2.
    const size_t count = nodes.size();
    m_document.ReplaceChildren(*m_span.node, m_span.begin, m_span.end, std::move(nodes));
    m_span.begin = std::min(m_span.begin, m_span.node->children.size());
    m_span.end = m_span.begin + count;
    return S_OK;
}

HRESULT HeadlessTxtRange::put_text(BSTR text)
{
    std::vector<std::unique_ptr<HtmlNode>> nodes;
    const QString value = FromBstr(text);
    // Empty text adds no node, so it just deletes the covered children.
    if (!value.isEmpty())
        nodes.push_back(HtmlNode::MakeText(value));
    return Replace(std::move(nodes));
}

HRESULT HeadlessTxtRange::pasteHTML(BSTR html)
{
    return Replace(HtmlParser::ParseFragment(FromBstr(html), m_span.node ? m_span.node->name : QString()));
}

HRESULT HeadlessTxtRange::moveToElementText(IHTMLElement* element)
{
    HtmlNode* node = m_document.NodeOf(element);
    if (!node)
        return E_INVALIDARG;
    m_span = {node, 0, node->children.size()};
    return S_OK;
}

HRESULT HeadlessTxtRange::select()
{
    m_document.Selection() = m_span;
    return S_OK;
}
