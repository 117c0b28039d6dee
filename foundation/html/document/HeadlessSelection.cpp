/*
 * Exposes a document's current selection through the selection interface, handing out ranges over
 * it and reporting whether it covers anything, while holding a reference to the document for its
 * own lifetime.
 */
#include "foundation/html/document/HeadlessSelection.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HeadlessTxtRange.h"
#include "foundation/html/document/HtmlBstr.h"

HeadlessSelection::HeadlessSelection(HeadlessDocument& document)
    : m_document(document)
{
    m_document.AddRef();
}

HeadlessSelection::~HeadlessSelection()
{
    m_document.Release();
}

HRESULT HeadlessSelection::createRange(IHTMLTxtRange** range)
{
    if (!range)
        return E_POINTER;
    HeadlessDocument::Span span = m_document.Selection();
    // The local copy takes the fallback, so the document's own selection stays unset.
    if (!span.node)
        span = {m_document.Root().FindElement("body"), 0, 0};
    *range = new HeadlessTxtRange(m_document, span);
    return S_OK;
}

HRESULT HeadlessSelection::get_type(BSTR* type)
{
    const HeadlessDocument::Span& span = m_document.Selection();
    return ReturnBstr(span.node && span.end > span.begin ? u"Text"_qs : u"None"_qs, type);
}
