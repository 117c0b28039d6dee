/*
 * Answers questions about the page's selection by sending short scripts through the document. No
 * result is cached, so each call sees the selection of that moment, and the document is held by a
 * reference from construction to destruction.
 */
#include "foundation/html/LiveSelection.h"

#include "foundation/html/LiveDocument.h"
#include "foundation/html/LiveTxtRange.h"

LiveSelection::LiveSelection(LiveDocument& document)
    : m_document(document)
{
    m_document.AddRef();
}

LiveSelection::~LiveSelection()
{
    m_document.Release();
}

// The range is cloned, so changing its ends later does not move the user's selection.
HRESULT LiveSelection::createRange(IHTMLTxtRange** range)
{
    return LiveTxtRange::Create(m_document,
                                u"const s = getSelection(); if (s.rangeCount) return s.getRangeAt(0).cloneRange();"
                                " const r = document.createRange(); r.setStart(document.body, 0); r.collapse(true); return r;"_qs,
                                range);
}

// A bare caret is a collapsed range and therefore counts as 'None'.
HRESULT LiveSelection::get_type(BSTR* type)
{
    return m_document.ReturnText(u"const s = getSelection(); return s.rangeCount && !s.isCollapsed ? 'Text' : 'None';"_qs, type);
}
