/*
 * Holds a list of elements picked out once from a headless document and looks them up by position,
 * id, name or tag. The list does not follow later changes: new elements do not appear and removed
 * ones remain. Its plain pointers depend on the document reference held here, together with the
 * document keeping the nodes it removes.
 */
#include "foundation/html/document/HeadlessElementCollection.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HtmlBstr.h"

HeadlessElementCollection::HeadlessElementCollection(HeadlessDocument& document, std::vector<HtmlNode*> elements)
    : m_document(document)
    , m_elements(std::move(elements))
{
    m_document.AddRef();
}

HeadlessElementCollection::~HeadlessElementCollection()
{
    m_document.Release();
}

HRESULT HeadlessElementCollection::Below(HeadlessDocument& document, HtmlNode& root, IHTMLElementCollection** out)
{
    if (!out)
        return E_POINTER;
    std::vector<HtmlNode*> elements;
    root.Walk([&](HtmlNode* node) {
        if (node->kind == HtmlNode::Kind::Element)
            elements.push_back(node);
        return true;
    });
    *out = new HeadlessElementCollection(document, std::move(elements));
    return S_OK;
}

HRESULT HeadlessElementCollection::get_length(LONG* length)
{
    if (!length)
        return E_POINTER;
    *length = LONG(m_elements.size());
    return S_OK;
}

// The second argument is ignored. A position out of range or an unknown name gives S_OK with a
// null element, so the pointer has to be checked.
HRESULT HeadlessElementCollection::item(VARIANT name, VARIANT, IHTMLElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    if (name.vt == VT_I4 || name.vt == VT_I2 || name.vt == VT_INT) {
        // A VT_I2 value fills only the 16 bits of iVal, so lVal must not be read for it. The
        // signed type lets a negative position be caught before the cast to size_t.
        const long long at = name.vt == VT_I2 ? name.iVal : name.lVal;
        if (at >= 0 && size_t(at) < m_elements.size())
            *element = m_document.WrapElement(m_elements[size_t(at)]);
        return S_OK;
    }
    if (name.vt != VT_BSTR)
        return E_INVALIDARG;
    const QString wanted = FromBstr(name.bstrVal);
    // The first element whose id or name matches is the answer, even if others follow.
    for (HtmlNode* node : m_elements)
        if (node->Attribute(u"id"_qs) == wanted || node->Attribute(u"name"_qs) == wanted) {
            *element = m_document.WrapElement(node);
            break;
        }
    return S_OK;
}

HRESULT HeadlessElementCollection::tags(VARIANT tagName, IHTMLElementCollection** result)
{
    if (!result)
        return E_POINTER;
    if (tagName.vt != VT_BSTR)
        return E_INVALIDARG;
    // Node names are compared in lower case, so "IMG" finds img elements. The search covers this
    // list, not the whole document.
    const QString wanted = FromBstr(tagName.bstrVal).toLower();
    std::vector<HtmlNode*> matching;
    for (HtmlNode* node : m_elements)
        if (node->name == wanted)
            matching.push_back(node);
    *result = new HeadlessElementCollection(m_document, std::move(matching));
    return S_OK;
}
