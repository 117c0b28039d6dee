/*
 * Turns calls on a text range into scripts that run against a range object living in the page.
 * Create runs a script that yields a range and stores only the number it gets back; later calls
 * put that number in front of their own statements through Run or ReadText. The range therefore
 * keeps its state in the page, and an edit through one method shows in the next read.
 */
#include "foundation/html/LiveTxtRange.h"

#include "foundation/html/LiveDocument.h"
#include "foundation/html/ScriptLiteral.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/IHTMLElement.h"

LiveTxtRange::LiveTxtRange(LiveDocument& document, int number)
    : m_document(document)
    , m_number(number)
{
    m_document.AddRef();
}

LiveTxtRange::~LiveTxtRange()
{
    m_document.Release();
}

HRESULT LiveTxtRange::Create(LiveDocument& document, const QString& body, IHTMLTxtRange** range)
{
    if (!range)
        return E_POINTER;
    *range = nullptr;
    QVariant number;
    // The arrow function gives body its own scope, so its return statement ends only that function
    // and its local names cannot clash.
    if (FAILED(document.Run(u"return K((() => { %1 })());"_qs.arg(body), &number)))
        return E_FAIL;
    *range = new LiveTxtRange(document, number.toInt());
    return S_OK;
}

HRESULT LiveTxtRange::Run(const QString& body, QVariant* result)
{
    // Both values go into one arg call, which fills the places in a single pass; a "%1" inside the
    // caller's text stays as it is, where chained calls would replace it.
    return m_document.Run(u"const R = N(%1); %2"_qs.arg(QString::number(m_number), body), result);
}

HRESULT LiveTxtRange::ReadText(const QString& body, BSTR* text)
{
    return m_document.ReturnText(u"const R = N(%1); %2"_qs.arg(QString::number(m_number), body), text);
}

HRESULT LiveTxtRange::get_text(BSTR* text)
{
    return ReadText(u"return R.toString();"_qs, text);
}

HRESULT LiveTxtRange::put_text(BSTR text)
{
    // The text enters as a text node, so markup in it shows literally. Selecting the new node
    // makes a following get_text return what was written.
    return Run(u"R.deleteContents(); const t = document.createTextNode(%1); R.insertNode(t); R.selectNode(t); return true;"_qs.arg(
        ScriptLiteral(FromBstr(text))));
}

HRESULT LiveTxtRange::get_htmlText(BSTR* html)
{
    return ReadText(u"const d = document.createElement('div'); d.appendChild(R.cloneContents()); return d.innerHTML;"_qs, html);
}

// first and last are noted before the insertion because inserting a fragment empties it.
HRESULT LiveTxtRange::pasteHTML(BSTR html)
{
    // Afterwards the range covers what was pasted.
    return Run(u"const f = R.createContextualFragment(%1); const first = f.firstChild, last = f.lastChild;"
               " R.deleteContents(); R.insertNode(f); if (first) { R.setStartBefore(first); R.setEndAfter(last); }"
               " return true;"_qs.arg(ScriptLiteral(FromBstr(html))));
}

HRESULT LiveTxtRange::moveToElementText(IHTMLElement* element)
{
    const int number = m_document.NumberOf(element);
    if (number < 0)
        return E_INVALIDARG;
    return Run(u"R.selectNodeContents(N(%1)); return true;"_qs.arg(number));
}

// The old ranges go first, because Chromium ignores addRange while the selection already holds a
// range.
HRESULT LiveTxtRange::select()
{
    return Run(u"const s = getSelection(); s.removeAllRanges(); s.addRange(R); return true;"_qs);
}
