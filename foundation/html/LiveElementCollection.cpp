/*
 * Serves a list of element descriptions that was fixed when the collection was made; elements
 * added to the page later do not join it. Length, access by position and filtering by tag work on
 * the stored descriptions alone, while a lookup by name asks the page, since ids and names are not
 * stored. Elements are wrapped only when handed out.
 */
#include "foundation/html/LiveElementCollection.h"

#include "foundation/html/LiveDocument.h"
#include "foundation/html/ScriptLiteral.h"
#include "foundation/html/document/HtmlBstr.h"

#include <QStringList>

LiveElementCollection::LiveElementCollection(LiveDocument& document, QVariantList elements)
    : m_document(document)
    , m_elements(std::move(elements))
{
    // Keeps the document alive for as long as the collection refers to it; the destructor gives
    // the reference back.
    m_document.AddRef();
}

LiveElementCollection::~LiveElementCollection()
{
    m_document.Release();
}

HRESULT LiveElementCollection::get_length(LONG* length)
{
    if (!length)
        return E_POINTER;
    *length = LONG(m_elements.size());
    return S_OK;
}

HRESULT LiveElementCollection::item(VARIANT name, VARIANT, IHTMLElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    if (name.vt == VT_I4 || name.vt == VT_I2 || name.vt == VT_INT) {
        // A VT_I2 carries its value in the 16-bit member. With three elements, 2 gives the last
        // one; 3 or -1 gives null with S_OK.
        const long long at = name.vt == VT_I2 ? name.iVal : name.lVal;
        if (at >= 0 && at < m_elements.size())
            *element = m_document.WrapElement(m_elements[qsizetype(at)]);
        return S_OK;
    }
    if (name.vt != VT_BSTR)
        return E_INVALIDARG;
    QStringList numbers;
    // Elements 4 and 7 become the script's list [4,7]. It is searched in order, so the first
    // element whose id or name equals the text wins; the comparison is case-sensitive.
    for (const QVariant& description : m_elements)
        numbers.append(description.toList().value(0).toString());
    return m_document.ReturnElement(u"const w = %1; for (const h of [%2]) { const e = N(h);"
                                    " if (e.id === w || e.getAttribute('name') === w) return W(e); } return null;"_qs
                                        .arg(ScriptLiteral(FromBstr(name.bstrVal)), numbers.join(u',')),
                                    element);
}

HRESULT LiveElementCollection::tags(VARIANT tagName, IHTMLElementCollection** result)
{
    if (!result)
        return E_POINTER;
    if (tagName.vt != VT_BSTR)
        return E_INVALIDARG;
    const QString wanted = FromBstr(tagName.bstrVal);
    QVariantList matching;
    // Needs no script: the tag name is the third part of each description, and "img" matches
    // "IMG".
    for (const QVariant& description : m_elements)
        if (description.toList().value(2).toString().compare(wanted, Qt::CaseInsensitive) == 0)
            matching.append(description);
    *result = new LiveElementCollection(m_document, std::move(matching));
    return S_OK;
}
