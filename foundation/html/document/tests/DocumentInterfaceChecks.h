/*
 * Drives a document through its interfaces alone and compares the answers with fixed expectations.
 * CheckDocument takes the document pointer, reaches elements through ById and reads results
 * through Text and VariantValue, which also free what the getters return. Its steps share one
 * document and edit it as they go: the inline style, the box and the first paragraph do not return
 * to their first state. A second run on the same document would fail, so a caller passes a freshly
 * loaded page.
 */
#pragma once
// The same checks for every document that answers the document interfaces, so that a view's
// document and a parsed one are held to one behaviour. The document must hold kCheckedPage.
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLBodyElement.h"
#include "foundation/html/document/IHTMLDOMNode.h"
#include "foundation/html/document/IHTMLDocument2.h"
#include "foundation/html/document/IHTMLDocument3.h"
#include "foundation/html/document/IHTMLElement.h"
#include "foundation/html/document/IHTMLElementCollection.h"
#include "foundation/html/document/IHTMLSelectionObject.h"
#include "foundation/html/document/IHTMLStyle.h"
#include "foundation/html/document/IHTMLTxtRange.h"

#include <gtest/gtest.h>

namespace DocumentChecks {
// UTF-8 bytes, so a caller has to decode them as UTF-8 or the title check fails. Details matter to
// the checks: the semicolon inside url(a;b.png) must not split the style, just the second image
// has a name, and the box holds a text node followed by a B element.
inline const char kCheckedPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Zażółć</title></head>"
    "<body bgcolor=\"#fafafa\"><p id=\"first\" style=\"color: red; background: url(a;b.png)\">Start</p>"
    "<img src=\"a.png\"><img src=\"b.png\" name=\"logo\"><div id=\"box\">one<b>two</b></div></body></html>";

// A BSTR for passing in, freed when it goes.
struct Bstr {
    // The member's null initialiser runs before this body, so the destructor frees null if nothing
    // is stored. The struct owns its string: hand it on by reference, as a copy would free the
    // same pointer again.
    explicit Bstr(const QString& text) { ReturnBstr(text, &value); }
    ~Bstr() { SysFreeString(value); }
    BSTR value = nullptr;
};

// Reads a BSTR-returning property and frees the BSTR.
template <class Getter>
QString Text(Getter getter)
{
    BSTR value = nullptr;
    EXPECT_EQ(getter(&value), S_OK);
    // Converted before the free, since the string belongs to the caller from the getter's return
    // on.
    const QString text = FromBstr(value);
    SysFreeString(value);
    return text;
}

// A VARIANT-returning property as text, "<null>" for VT_NULL.
template <class Getter>
QString VariantValue(Getter getter)
{
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(getter(&value), S_OK);
    // Keeps a missing value apart from an empty one: an absent attribute reads as "<null>", an
    // unset height as empty text.
    const QString text = value.vt == VT_NULL ? u"<null>"_qs : VariantText(value);
    VariantClear(&value);
    return text;
}

// Borrows the BSTR without copying it. The Bstr must outlive the VARIANT, and the VARIANT must not
// be cleared, because the Bstr frees the string itself.
inline VARIANT TextVariant(const Bstr& text)
{
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text.value;
    return value;
}

// An unknown id is no error: the call still has to return S_OK and the pointer stays null, so
// callers test the result before using it.
inline HtmlPtr<IHTMLElement> ById(IHTMLDocument2* document, const QString& id)
{
    auto third = HtmlPtr<IHTMLDocument3>::Query(document);
    HtmlPtr<IHTMLElement> element;
    const Bstr name(id);
    EXPECT_EQ(third->getElementById(name.value, element.Out()), S_OK);
    return element;
}

// A failed ASSERT leaves just this function, and the calling test goes on after it.
inline void CheckDocument(IHTMLDocument2* document)
{
    ASSERT_TRUE(document);
    EXPECT_EQ(Text([&](BSTR* out) { return document->get_title(out); }), u"Zażółć"_qs);
    EXPECT_FALSE(ById(document, u"missing"_qs));

    // Elements, attributes and the inline style.
    auto first = ById(document, u"first"_qs);
    ASSERT_TRUE(first);
    EXPECT_EQ(Text([&](BSTR* out) { return first->get_tagName(out); }), u"P"_qs);
    EXPECT_EQ(Text([&](BSTR* out) { return first->get_innerText(out); }), u"Start"_qs);
    const Bstr lang(u"lang"_qs);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return first->getAttribute(lang.value, 0, out); }), u"<null>"_qs);
    HtmlPtr<IHTMLStyle> style;
    ASSERT_EQ(first->get_style(style.Out()), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return style->get_cssText(out); }), u"color: red; background: url(a;b.png)"_qs);
    const Bstr size(u"12pt"_qs);
    ASSERT_EQ(style->put_fontSize(TextVariant(size)), S_OK);
    const Bstr ourName(u"CvTitle"_qs), ourValue(u"Łódź"_qs), color(u"color"_qs);
    ASSERT_EQ(style->setAttribute(ourName.value, TextVariant(ourValue), 1), S_OK);
    // Starts as false, so the check below cannot pass on a value that removeAttribute never wrote.
    VARIANT_BOOL removed = VARIANT_FALSE;
    ASSERT_EQ(style->removeAttribute(color.value, 0, &removed), S_OK);
    EXPECT_EQ(removed, VARIANT_TRUE);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return style->getAttribute(ourName.value, 0, out); }), u"Łódź"_qs);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return style->getAttribute(color.value, 0, out); }), u"<null>"_qs);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return style->get_fontSize(out); }), u"12pt"_qs);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return style->get_height(out); }), QString());
    // Reading the attribute from the element proves that edits made through the style object reach
    // it. Color is gone, background keeps its place, the new declarations follow in the order they
    // were set, and CvTitle has become lower case.
    const Bstr styleName(u"style"_qs);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return first->getAttribute(styleName.value, 0, out); }),
              u"background: url(a;b.png); font-size: 12pt; cvtitle: Łódź"_qs);

    // Collections.
    HtmlPtr<IHTMLElementCollection> images, all, tagged;
    ASSERT_EQ(document->get_images(images.Out()), S_OK);
    LONG length = 0;
    images->get_length(&length);
    EXPECT_EQ(length, 2);
    VARIANT none;
    VariantInit(&none);
    const Bstr logo(u"logo"_qs), img(u"img"_qs);
    HtmlPtr<IHTMLElement> found;
    // A text index looks an image up by name: "logo" finds the second one, whose source is b.png.
    ASSERT_EQ(images->item(TextVariant(logo), none, found.Out()), S_OK);
    ASSERT_TRUE(found);
    const Bstr src(u"src"_qs);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return found->getAttribute(src.value, 0, out); }), u"b.png"_qs);
    ASSERT_EQ(document->get_all(all.Out()), S_OK);
    ASSERT_EQ(all->tags(TextVariant(img), tagged.Out()), S_OK);
    tagged->get_length(&length);
    EXPECT_EQ(length, 2);

    // Tree edits.
    auto box = ById(document, u"box"_qs);
    ASSERT_TRUE(box);
    HtmlPtr<IHTMLElement> span;
    const Bstr spanName(u"span"_qs), newText(u"nowy"_qs);
    ASSERT_EQ(document->createElement(spanName.value, span.Out()), S_OK);
    ASSERT_EQ(span->put_innerText(newText.value), S_OK);
    auto boxNode = HtmlPtr<IHTMLDOMNode>::Query(box.Get());
    auto spanNode = HtmlPtr<IHTMLDOMNode>::Query(span.Get());
    HtmlPtr<IHTMLDOMNode> placed, boldNode, removedNode;
    ASSERT_EQ(boxNode->appendChild(spanNode.Get(), placed.Out()), S_OK);
    // A node cannot go inside itself.
    EXPECT_EQ(spanNode->appendChild(boxNode.Get(), placed.Out()), E_INVALIDARG);
    HtmlPtr<IHTMLDOMNode> text;
    ASSERT_EQ(boxNode->get_firstChild(text.Out()), S_OK);
    ASSERT_EQ(text->get_nextSibling(boldNode.Out()), S_OK);
    // With VARIANT_FALSE the B element goes but its child stays in its place, so "one", B and SPAN
    // become "one", "two" and SPAN.
    ASSERT_EQ(boldNode->removeNode(VARIANT_FALSE, removedNode.Out()), S_OK);
    // Lower-cased before comparing, so a document may write its tag names in either case.
    EXPECT_EQ(Text([&](BSTR* out) { return box->get_innerHTML(out); }).toLower(), u"onetwo<span>nowy</span>"_qs);

    // Ranges and the selection.
    HtmlPtr<IHTMLElement> body;
    ASSERT_EQ(document->get_body(body.Out()), S_OK);
    auto bodyElement = HtmlPtr<IHTMLBodyElement>::Query(body.Get());
    ASSERT_TRUE(bodyElement);
    EXPECT_EQ(VariantValue([&](VARIANT* out) { return bodyElement->get_bgColor(out); }), u"#fafafa"_qs);
    EXPECT_FALSE(HtmlPtr<IHTMLBodyElement>::Query(first.Get()));
    HtmlPtr<IHTMLTxtRange> range, selected;
    ASSERT_EQ(bodyElement->createTextRange(range.Out()), S_OK);
    ASSERT_EQ(range->moveToElementText(first.Get()), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return range->get_text(out); }), u"Start"_qs);
    const Bstr pasted(u"<i>wklejone</i>"_qs);
    // Replaces "Start" inside the paragraph and leaves the paragraph itself standing. The range
    // then covers the pasted markup, which is what select makes the selection.
    ASSERT_EQ(range->pasteHTML(pasted.value), S_OK);
    ASSERT_EQ(range->select(), S_OK);
    HtmlPtr<IHTMLSelectionObject> selection;
    ASSERT_EQ(document->get_selection(selection.Out()), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return selection->get_type(out); }), u"Text"_qs);
    ASSERT_EQ(selection->createRange(selected.Out()), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return selected->get_htmlText(out); }).toLower(), u"<i>wklejone</i>"_qs);
    EXPECT_EQ(Text([&](BSTR* out) { return first->get_innerHTML(out); }).toLower(), u"<i>wklejone</i>"_qs);
}
} // namespace DocumentChecks
