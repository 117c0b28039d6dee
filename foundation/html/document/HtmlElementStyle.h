#pragma once
// The inline style of any document's element, kept in its style attribute: reading parses
// the attribute, writing puts it back, so a view's element and a parsed one behave alike.
#include "foundation/html/document/HtmlComObject.h"
#include "foundation/html/document/IHTMLStyle.h"

#include <QString>

#include <utility>
#include <vector>

class IHTMLElement;

class HtmlElementStyle final : public HtmlComObject<IHTMLStyle> {
public:
    // The style of the element (which it holds a reference to).
    static HRESULT Create(IHTMLElement* element, IHTMLStyle** style);
    ~HtmlElementStyle() override;

    using Declarations = std::vector<std::pair<QString, QString>>;
    // "a: b; c: d" into its declarations (names in lower case); quotes and brackets keep
    // their semicolons, a declaration without a colon is dropped.
    static Declarations Parse(const QString& cssText);
    static QString Format(const Declarations& declarations);

    HRESULT get_cssText(BSTR* text) override;
    HRESULT put_cssText(BSTR text) override;
    HRESULT get_height(VARIANT* value) override;
    HRESULT put_height(VARIANT value) override;
    HRESULT get_verticalAlign(VARIANT* value) override;
    HRESULT put_verticalAlign(VARIANT value) override;
    HRESULT get_fontFamily(BSTR* face) override;
    HRESULT put_fontFamily(BSTR face) override;
    HRESULT get_fontSize(VARIANT* value) override;
    HRESULT put_fontSize(VARIANT value) override;
    HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) override;
    HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) override;
    HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) override;

private:
    explicit HtmlElementStyle(IHTMLElement* element);
    HRESULT Read(Declarations& declarations);
    HRESULT Write(const Declarations& declarations);
    // The property's value, a null text when it is not set.
    HRESULT Get(const QString& name, QString& value);
    // An empty value removes the property; a value that would not read back as itself is
    // refused.
    HRESULT Set(const QString& name, const QString& value);
    // The property's value as VT_BSTR, empty when it is not set.
    HRESULT ReturnProperty(const QString& name, VARIANT* value);

    IHTMLElement* m_element;
};
