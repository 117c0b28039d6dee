/*
 * Presents an element's style attribute as separate properties without keeping a copy of its own.
 * Getters read the attribute through the element and parse it into an ordered list of name and
 * value pairs; a property change reads that list, edits it and writes the whole text back. The
 * attribute is therefore the only state, and a change made to it elsewhere shows at the next call.
 * The element is referenced for the lifetime of the style object.
 */
#include "foundation/html/document/HtmlElementStyle.h"

#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/IHTMLElement.h"

#include <QStringList>

#include <algorithm>

namespace {
const QString kStyle = u"style"_qs;
}

HtmlElementStyle::HtmlElementStyle(IHTMLElement* element)
    : m_element(element)
{
    m_element->AddRef();
}

HtmlElementStyle::~HtmlElementStyle()
{
    m_element->Release();
}

HRESULT HtmlElementStyle::Create(IHTMLElement* element, IHTMLStyle** style)
{
    if (!style)
        return E_POINTER;
    *style = element ? new HtmlElementStyle(element) : nullptr;
    return element ? S_OK : E_INVALIDARG;
}

// Scans once, splitting at semicolons outside quotes and round brackets. For "a: url(x;y); b: 1"
// the first semicolon is met with a bracket open and stays in the value, giving a = "url(x;y)" and
// b = "1".
HtmlElementStyle::Declarations HtmlElementStyle::Parse(const QString& cssText)
{
    Declarations declarations;
    QString current;
    QChar quote;
    int brackets = 0;
    const auto finish = [&] {
        const qsizetype colon = current.indexOf(u':');
        // Splits at the first colon, so a value may hold further colons; a piece that starts with
        // a colon has no name and is dropped.
        const QString name = colon > 0 ? current.left(colon).trimmed().toLower() : QString();
        if (!name.isEmpty())
            declarations.emplace_back(name, current.mid(colon + 1).trimmed());
        current.clear();
    };
    for (qsizetype i = 0; i < cssText.size(); ++i) {
        const QChar c = cssText[i];
        if (!quote.isNull()) {
            // An escaped character is taken along with its backslash, so an escaped quote does not
            // end the quoted text.
            if (c == u'\\' && i + 1 < cssText.size())
                current += c, current += cssText[++i];
            else
                current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'(')
            ++brackets;
        else if (c == u')' && brackets > 0)
            --brackets;
        if (c == u';' && brackets == 0)
            finish();
        else
            current += c;
    }
    // The last declaration may lack a semicolon.
    finish();
    return declarations;
}

QString HtmlElementStyle::Format(const Declarations& declarations)
{
    QStringList parts;
    for (const auto& [name, value] : declarations)
        parts.append(name + u": "_qs + value);
    return parts.join(u"; "_qs);
}

HRESULT HtmlElementStyle::Read(Declarations& declarations)
{
    VARIANT text;
    VariantInit(&text);
    BSTR name = SysAllocString(reinterpret_cast<const OLECHAR*>(kStyle.utf16()));
    const HRESULT result = m_element->getAttribute(name, 0, &text);
    SysFreeString(name);
    if (SUCCEEDED(result))
        declarations = Parse(VariantText(text));
    VariantClear(&text);
    return result;
}

HRESULT HtmlElementStyle::Write(const Declarations& declarations)
{
    const QString text = Format(declarations);
    BSTR name = SysAllocString(reinterpret_cast<const OLECHAR*>(kStyle.utf16()));
    HRESULT result;
    // With no declarations left the attribute is removed, rather than written back empty.
    if (text.isEmpty()) {
        VARIANT_BOOL removed = VARIANT_FALSE;
        result = m_element->removeAttribute(name, 0, &removed);
    } else {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
        result = m_element->setAttribute(name, value, 0);
        // Frees the string made above, which the variant owns.
        VariantClear(&value);
    }
    SysFreeString(name);
    return result;
}

HRESULT HtmlElementStyle::Get(const QString& name, QString& value)
{
    Declarations declarations;
    if (FAILED(Read(declarations)))
        return E_FAIL;
    // Stays null unless a match is found, which lets callers recognise a missing property.
    value = QString();
    const QString wanted = name.toLower();
    // The last declaration of a property is the one that holds.
    for (const auto& [declared, text] : declarations)
        if (declared == wanted)
            value = text;
    return S_OK;
}

HRESULT HtmlElementStyle::Set(const QString& name, const QString& value)
{
    const QString property = name.trimmed().toLower();
    const QString text = value.trimmed();
    if (property.isEmpty() || property.contains(u':') || property.contains(u';'))
        return E_INVALIDARG;
    // A value must read back as itself: one that would end its declaration early (a stray
    // semicolon, an open quote or bracket) would change the properties after it.
    const Declarations probe = Parse(property + u": "_qs + text + u"; next: 0"_qs);
    // With the extra declaration a sound value parses to exactly two. "a;b" also gives two, since
    // "b" has no colon, but the first reads back as "a" and is refused; an open quote swallows the
    // extra declaration and leaves one.
    if (!text.isEmpty() && (probe.size() != 2 || probe.front().second != text))
        return E_INVALIDARG;
    Declarations declarations;
    if (FAILED(Read(declarations)))
        return E_FAIL;
    // Drops duplicates of the property as well; a new value goes to the end of the list.
    std::erase_if(declarations, [&](const auto& declaration) { return declaration.first == property; });
    if (!text.isEmpty())
        declarations.emplace_back(property, text);
    return Write(declarations);
}

HRESULT HtmlElementStyle::get_cssText(BSTR* text)
{
    Declarations declarations;
    if (FAILED(Read(declarations)))
        return E_FAIL;
    return ReturnBstr(Format(declarations), text);
}

HRESULT HtmlElementStyle::put_cssText(BSTR text)
{
    // Stored in normalised form: names in lower case, pieces without a colon left out.
    return Write(Parse(FromBstr(text)));
}

HRESULT HtmlElementStyle::getAttribute(BSTR name, LONG, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    QString text;
    if (FAILED(Get(FromBstr(name), text)))
        return E_FAIL;
    // A missing property is VT_NULL here, while ReturnProperty gives an empty VT_BSTR.
    return ReturnVariantText(text, value);
}

HRESULT HtmlElementStyle::setAttribute(BSTR name, VARIANT value, LONG)
{
    // Variant types that VariantText does not convert, VT_NULL among them, become empty text and
    // so remove the property.
    return Set(FromBstr(name), VariantText(value));
}

HRESULT HtmlElementStyle::removeAttribute(BSTR name, LONG, VARIANT_BOOL* removed)
{
    QString text;
    if (FAILED(Get(FromBstr(name), text)))
        return E_FAIL;
    if (removed)
        *removed = text.isNull() ? VARIANT_FALSE : VARIANT_TRUE;
    // Nothing is written when the property was not there.
    return text.isNull() ? S_OK : Set(FromBstr(name), QString());
}

HRESULT HtmlElementStyle::ReturnProperty(const QString& name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    QString text;
    if (FAILED(Get(name, text)))
        return E_FAIL;
    VariantInit(value);
    value->vt = VT_BSTR;
    return ReturnBstr(text, &value->bstrVal);
}

HRESULT HtmlElementStyle::get_height(VARIANT* value) { return ReturnProperty(u"height"_qs, value); }
// A number is stored without a unit: a VT_I4 of 12 gives "height: 12".
HRESULT HtmlElementStyle::put_height(VARIANT value) { return Set(u"height"_qs, VariantText(value)); }
HRESULT HtmlElementStyle::get_verticalAlign(VARIANT* value) { return ReturnProperty(u"vertical-align"_qs, value); }
HRESULT HtmlElementStyle::put_verticalAlign(VARIANT value) { return Set(u"vertical-align"_qs, VariantText(value)); }
HRESULT HtmlElementStyle::get_fontSize(VARIANT* value) { return ReturnProperty(u"font-size"_qs, value); }
HRESULT HtmlElementStyle::put_fontSize(VARIANT value) { return Set(u"font-size"_qs, VariantText(value)); }
HRESULT HtmlElementStyle::put_fontFamily(BSTR face) { return Set(u"font-family"_qs, FromBstr(face)); }

HRESULT HtmlElementStyle::get_fontFamily(BSTR* face)
{
    if (!face)
        return E_POINTER;
    QString text;
    if (FAILED(Get(u"font-family"_qs, text)))
        return E_FAIL;
    return ReturnBstr(text, face);
}
