/*
 * Checks the parsed document without any view: reading markup, writing it back, plain text, tree
 * edits, ranges and inline styles. Most tests build a document with Parse, act on it through the
 * interfaces and compare the text or markup that results; some call the parser, serialiser,
 * nesting limit or style splitter directly. A recurring rule is that written markup is a fixed
 * point, so that parsing it and writing it again gives the same string. Each test makes its own
 * documents, so none depends on the order in which they run.
 */
#include "DocumentInterfaceChecks.h"

#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HtmlElementStyle.h"
#include "foundation/html/document/IHTMLStyle.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlInnerText.h"
#include "foundation/html/document/HtmlNestingLimit.h"
#include "foundation/html/document/HtmlParser.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/HtmlSerializer.h"
#include "foundation/html/document/IHTMLBodyElement.h"
#include "foundation/html/document/IHTMLDOMNode.h"
#include "foundation/html/document/IHTMLElement.h"
#include "foundation/html/document/IHTMLElementCollection.h"
#include "foundation/html/document/IHTMLSelectionObject.h"
#include "foundation/html/document/IHTMLTxtRange.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// A failed Create is recorded but does not stop the test, so the pointer returned may then be
// null.
HtmlPtr<IHTMLDocument2> Parse(const QString& html)
{
    HtmlPtr<IHTMLDocument2> document;
    EXPECT_EQ(HeadlessDocument::Create(html, document.Out()), S_OK);
    return document;
}

QString Html(IHTMLDocument2* document)
{
    QString html;
    EXPECT_EQ(HeadlessDocument::GetHtml(document, html), S_OK);
    return html;
}

using DocumentChecks::ById;
using DocumentChecks::Text;
using OwnedBstr = DocumentChecks::Bstr;

// Counts the nodes from each node up to the top, the root included: a root with a child and a
// grandchild gives 3. Every node climbs its whole parent chain, so the cost is the number of nodes
// times their depth.
int Depth(const HtmlNode& root)
{
    int deepest = 0;
    // The cast is there because Walk is called on a non-const node; the callback itself changes
    // nothing.
    const_cast<HtmlNode&>(root).Walk([&](HtmlNode* node) {
        int depth = 0;
        for (const HtmlNode* up = node; up; up = up->parent)
            ++depth;
        deepest = std::max(deepest, depth);
        return true;
    });
    return deepest;
}
} // namespace

TEST(HeadlessDocument, CorpusOfMailHtmlReadsAndWritesBack)
{
    const QDir corpus(QStringLiteral(HTML_CORPUS));
    const QStringList names = corpus.entryList(QDir::Files);
    // Without this a wrong corpus path or an empty folder would skip the loop and pass with
    // nothing tested.
    ASSERT_GE(names.size(), 4);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        auto first = Parse(source);
        const QString written = Html(first.Get());
        // The second document is compared with what the first one wrote, not with the source file,
        // as the source may leave out tags or quotes that writing puts in.
        auto second = Parse(written);
        // Written markup reads back to the same tree.
        EXPECT_EQ(Html(second.Get()), written);
        HtmlPtr<IHTMLElement> body1, body2;
        first->get_body(body1.Out());
        second->get_body(body2.Out());
        const QString text = Text([&](BSTR* out) { return body1->get_innerText(out); });
        EXPECT_EQ(Text([&](BSTR* out) { return body2->get_innerText(out); }), text);
        // U+FFFD is what decoding puts in place of bytes that are not valid UTF-8, so finding it
        // would mean that the body's text was damaged on the way in.
        EXPECT_FALSE(text.contains(QChar(0xFFFD)));
        LONG count1 = 0, count2 = 0;
        HtmlPtr<IHTMLElementCollection> all1, all2;
        first->get_all(all1.Out());
        second->get_all(all2.Out());
        all1->get_length(&count1);
        all2->get_length(&count2);
        EXPECT_EQ(count1, count2);
    }
}

TEST(HeadlessDocument, MailCorpusDetails)
{
    // HTML_CORPUS is a macro that holds a string literal, so the file name is joined to it by the
    // compiler.
    QFile file(QStringLiteral(HTML_CORPUS "/outlook_reply.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto document = Parse(QString::fromUtf8(file.readAll()));
    // The charset is reported as the document's own, though the bytes were decoded as UTF-8 just
    // above. The Polish words checked below show that it is not applied to the text a second time.
    EXPECT_EQ(Text([&](BSTR* out) { return document->get_charset(out); }), u"iso-8859-2"_qs);
    HtmlPtr<IHTMLElement> body;
    document->get_body(body.Out());
    const QString text = Text([&](BSTR* out) { return body->get_innerText(out); });
    EXPECT_TRUE(text.contains(u"w załączeniu przesyłam fakturę za grudzień."_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Pozdrawiam\r\nŁukasz Żółć"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Od: Anna <anna@example.pl>"_qs)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"MsoNormal"_qs));

    QFile newsletter(QStringLiteral(HTML_CORPUS "/newsletter_tables.html"));
    ASSERT_TRUE(newsletter.open(QIODevice::ReadOnly));
    auto letter = Parse(QString::fromUtf8(newsletter.readAll()));
    EXPECT_EQ(Text([&](BSTR* out) { return letter->get_title(out); }), u"Newsletter & news"_qs);
    HtmlPtr<IHTMLElementCollection> images;
    letter->get_images(images.Out());
    LONG count = 0;
    images->get_length(&count);
    ASSERT_EQ(count, 2);
    VARIANT second;
    // Collection indexes start at 0, so 1 asks for the second image. The same VARIANT fills both
    // arguments of item.
    VariantInit(&second);
    second.vt = VT_I4;
    second.lVal = 1;
    HtmlPtr<IHTMLElement> image;
    images->item(second, second, image.Out());
    VARIANT src;
    // Upper case on purpose: attribute names are matched without regard to case.
    const OwnedBstr srcName(u"SRC"_qs);
    ASSERT_EQ(image->getAttribute(srcName.value, 0, &src), S_OK);
    EXPECT_EQ(FromBstr(src.bstrVal), u"https://track.example.com/open.gif"_qs);
    VariantClear(&src);
    // Attributes written back keep "&" escaped and values quoted.
    EXPECT_TRUE(Html(letter.Get()).contains(u"href=\"https://shop.example.com/?a=1&amp;b=2\""_qs));
}

TEST(HeadlessDocument, HostileMarkupParsesBoundedAndKeepsItsText)
{
    struct Case {
        const char* name;
        QString html;
        QString textStart;
    };
    // None of these tags is closed, so the DIVs would nest 100,000 deep if nothing held them back.
    const QString deep = QString(u"<div>"_qs).repeated(100000) + u"deep text"_qs;
    // The slash does not close a SPAN in HTML, so each tag nests inside the one before it.
    const QString selfClosing = QString(u"<span/>"_qs).repeated(50000) + u"end"_qs;
    const QString formatting = QString(u"<b><i><u>"_qs).repeated(20000) + u"styled"_qs;
    // One round holds a named entity, a numeric one (x105 is ą), a no-break space and an unknown
    // name, which has to stay in the text as it was written.
    const QString entities = QString(u"&amp;&#x105;&nbsp;&bogus;"_qs).repeated(50000);
    const Case cases[] = {
        {"100,000 nested DIVs", deep, u"deep text"_qs},
        {"self-closing non-void tags nest", selfClosing, u"end"_qs},
        {"reopened formatting elements", formatting, u"styled"_qs},
        {"entity flood", entities, u"&ą\u00A0&bogus;"_qs},
        {"tag never closed", u"<p>before<a href=\"x"_qs, u"before"_qs},
        {"comment never closed", u"<p>visible<!-- hidden <div><div>"_qs, u"visible"_qs},
        {"upper-case end of a script", u"<script>x</SCRIPT><p>after</p>"_qs, u"after"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = HtmlParser::ParseDocument(c.html);
        // The tree may pass the limit by a fixed margin, up to twice the limit plus 4, but its
        // depth must not grow with the input. Depth counts the root as one level.
        EXPECT_LE(Depth(*document), HtmlNestingLimit::kDefaultMaxDepth * 2 + 4);
        HtmlNode* body = document->FindElement("body");
        ASSERT_NE(body, nullptr);
        // Compares the start only, because the entity case repeats its text 50,000 times. The
        // message is cut to 80 characters for the same reason.
        EXPECT_TRUE(HtmlInnerText::Of(*body).startsWith(c.textStart)) << HtmlInnerText::Of(*body).left(80).toStdString();
        EXPECT_FALSE(HtmlSerializer::InnerHtml(*document).isEmpty());
    }
}

TEST(HeadlessDocument, NestingLimitLeavesOrdinaryMarkupAlone)
{
    // Leaves out the end tags of LI, P, TR and TD. A counter that took them as still open would
    // see P, P, TABLE, TR and TD as five levels and cut at four. The tags inside the script's
    // string must not be counted either.
    const QByteArray ordinary = "<ul><li>a<li>b</ul><p>one<p>two<table><tr><td>x<td>y<tr><td>z</table>"
                                "<img src=a><br><script>if (a<b) x('<div><div>')</script>";
    EXPECT_EQ(HtmlNestingLimit(4).Apply(ordinary), ordinary);
    // The third DIV loses both its start tag and its end tag while its text stays, so the
    // remaining tags still pair up.
    EXPECT_EQ(HtmlNestingLimit(2).Apply("<div><div><div>x</div></div></div>"), "<div><div>x</div></div></div>");
    // A ">" inside a quoted value does not end the tag, and the upper-case DIV counts as a third
    // level like the others.
    EXPECT_EQ(HtmlNestingLimit(2).Apply("<div title='a>b'><div><DIV>x"), "<div title='a>b'><div>x");
}

TEST(HeadlessDocument, NestingLimitKnowsVoidAndRawTextElements)
{
    // With room for one element, the start tag after a void element is too deep, and so is
    // the one after a raw-text element, whose content is text and is kept as it stands.
    for (const char* name : {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                             "input", "keygen", "link", "meta", "param", "source", "track", "wbr"}) {
        // Written in upper case, so the lookup of void elements has to ignore case too.
        const QByteArray tag = "<" + QByteArray(name).toUpper() + " x=1>";
        EXPECT_EQ(HtmlNestingLimit(1).Apply("<div>" + tag + "<span>x"), "<div>" + tag + "x") << name;
    }
    for (const char* name : {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                             "noscript", "plaintext"}) {
        // The B tags inside are what shows the difference: taken as markup they would be too deep
        // and vanish, taken as raw text they stay.
        const QByteArray element = "<" + QByteArray(name) + "><b>x</b></" + QByteArray(name) + ">";
        EXPECT_EQ(HtmlNestingLimit(1).Apply("<div>" + element + "<i>y"), "<div>" + element + "y") << name;
    }
}

TEST(HeadlessDocument, SerialisedTextAndAttributesAreEscaped)
{
    // The attribute comes in with single quotes and goes out with double ones, which is why the
    // quotes inside it must be written as &quot;.
    auto document = Parse(u"<p title='say \"hi\" &amp; go'>a &lt; b &amp;&nbsp;c</p><pre>x  y</pre>"_qs);
    HtmlPtr<IHTMLElement> body;
    document->get_body(body.Out());
    EXPECT_EQ(Text([&](BSTR* out) { return body->get_innerHTML(out); }),
              u"<p title=\"say &quot;hi&quot; &amp; go\">a &lt; b &amp;&nbsp;c</p><pre>x  y</pre>"_qs);
    // The two spaces inside PRE survive, and the end of the P before it becomes a single line
    // break.
    EXPECT_EQ(Text([&](BSTR* out) { return body->get_innerText(out); }), u"a < b &\u00A0c\r\nx  y"_qs);
}

// What the body is written as parses back into the same body: markup that a parser read
// only with errors, or text set by editing, never turns into other elements.
TEST(HeadlessDocument, SerialisedBodyParsesBackAsItself)
{
    const auto bodyHtml = [](IHTMLDocument2* document) {
        HtmlPtr<IHTMLElement> body;
        document->get_body(body.Out());
        return Text([&](BSTR* out) { return body->get_innerHTML(out); });
    };
    struct Case {
        const char* name;
        QString html;
        QString written;
    };
    const Case cases[] = {
        // In SVG a style holds parsed text: written raw, its "</style>" would end it and
        // the image would break out of the SVG.
        {"foreign style", u"<svg><style>&lt;/style&gt;&lt;img src=x&gt;</style></svg><p>after</p>"_qs,
         u"<svg><style>&lt;/style&gt;&lt;img src=x&gt;</style></svg><p>after</p>"_qs},
        // Names read only with a parse error ("=x", "\"y", "a<b") are not written.
        {"attribute names", u"<p =x \"y='1' a<b=2 ok=3>t</p>"_qs, u"<p ok=\"3\">t</p>"_qs},
        // Only ASCII letters fold in names: with a Kelvin sign this is no (empty) link.
        {"unknown element", u"<p>a</p><LIN\u212A>x</LIN\u212A>"_qs, u"<p>a</p><lin\u212A>x</lin\u212A>"_qs},
        {"raw text kept", u"<p>x</p><style>a > b { }</style><xmp><b>&amp;</b></xmp>"_qs,
         u"<p>x</p><style>a > b { }</style><xmp><b>&amp;</b></xmp>"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = Parse(c.html);
        const QString written = bodyHtml(document.Get());
        EXPECT_EQ(written, c.written);
        // The temporary document lives until the whole expression ends, so the plain pointer from
        // Get stays valid during the call.
        EXPECT_EQ(bodyHtml(Parse(written).Get()), written);
    }

    // Text set on a style element that holds its own end tag is written escaped.
    const auto document = Parse(u"<p>x</p><style id=\"s\">p { }</style>"_qs);
    auto style = ById(document.Get(), u"s"_qs);
    ASSERT_TRUE(style);
    // The space before ">" does not stop this from being an end tag, so a plain search for
    // "</style>" would miss it.
    OwnedBstr text(u"a</style ><img src=x>"_qs);
    ASSERT_EQ(style->put_innerText(text.value), S_OK);
    const QString written = bodyHtml(document.Get());
    // Read back, the entities in the style stay literal characters, since raw text is not decoded.
    // That text holds no end tag, so it is written out unchanged and the markup stays the same
    // from then on.
    EXPECT_EQ(written, u"<p>x</p><style id=\"s\">a&lt;/style &gt;&lt;img src=x&gt;</style>"_qs);
    EXPECT_EQ(bodyHtml(Parse(written).Get()), written);

    // Attributes set through the interface with names no parser reads back are left out.
    auto element = HtmlNode::MakeElement(u"p"_qs);
    // The node accepts such names; it is the serialiser that leaves them out. With a space or a
    // slash in it, a name would be read back as two attributes.
    element->SetAttribute(u"a b"_qs, u"1"_qs);
    element->SetAttribute(u"x/y"_qs, u"2"_qs);
    element->SetAttribute(u"title"_qs, u"3"_qs);
    EXPECT_EQ(HtmlSerializer::OuterHtml(*element), u"<p title=\"3\"></p>"_qs);
}

TEST(HeadlessDocument, InnerTextLaysOutBlocksBreaksAndCells)
{
    // Runs of spaces and line breaks collapse to one space, even across the B element's edge.
    // Cells are parted by a tab, rows and blocks by CR LF, and the script adds nothing. The LI
    // elements need no end tags to count as two lines.
    auto document = Parse(u"<div>one <b> two</b>\n  three</div><p>four<br>five</p>"
                          "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
                          "<script>hidden()</script><ul><li>x<li>y</ul>"_qs);
    HtmlPtr<IHTMLElement> body;
    document->get_body(body.Out());
    EXPECT_EQ(Text([&](BSTR* out) { return body->get_innerText(out); }),
              u"one two three\r\nfour\r\nfive\r\na\tb\r\nc\r\nx\r\ny"_qs);
}

TEST(HeadlessDocument, BodyPropertiesAndAttributes)
{
    auto document = Parse(u"<body bgcolor=#ffeedd text=navy background=cid:paper bgproperties=fixed><div id=a>x</div>"_qs);
    HtmlPtr<IHTMLElement> body;
    document->get_body(body.Out());
    auto properties = HtmlPtr<IHTMLBodyElement>::Query(body.Get());
    ASSERT_TRUE(properties);
    VARIANT color;
    properties->get_bgColor(&color);
    EXPECT_EQ(FromBstr(color.bstrVal), u"#ffeedd"_qs);
    // Frees the returned string before the next getter writes over the same VARIANT.
    VariantClear(&color);
    properties->get_text(&color);
    EXPECT_EQ(FromBstr(color.bstrVal), u"navy"_qs);
    VariantClear(&color);
    EXPECT_EQ(Text([&](BSTR* out) { return properties->get_background(out); }), u"cid:paper"_qs);
    EXPECT_EQ(Text([&](BSTR* out) { return properties->get_bgProperties(out); }), u"fixed"_qs);
    // A numeric colour is stored as its decimal text.
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    // 16711680 is 0xFF0000, yet it reads back as those decimal digits and is not turned into
    // "#ff0000".
    number.lVal = 16711680;
    properties->put_bgColor(number);
    properties->get_bgColor(&color);
    EXPECT_EQ(FromBstr(color.bstrVal), u"16711680"_qs);
    VariantClear(&color);

    // Only the body answers the body's interface; a text node answers no element interface.
    auto div = ById(document.Get(), u"a"_qs);
    EXPECT_FALSE(HtmlPtr<IHTMLBodyElement>::Query(div.Get()));
    auto node = HtmlPtr<IHTMLDOMNode>::Query(div.Get());
    HtmlPtr<IHTMLDOMNode> text;
    node->get_firstChild(text.Out());
    LONG type = 0;
    text->get_nodeType(&type);
    // 3 is the DOM's node type for text; the DIV's first child is the text "x".
    EXPECT_EQ(type, 3);
    EXPECT_FALSE(HtmlPtr<IHTMLElement>::Query(text.Get()));
    // The interface gives tag names in upper case, while the serialiser writes them in lower case.
    EXPECT_EQ(Text([&](BSTR* out) { return div->get_tagName(out); }), u"DIV"_qs);
    VARIANT missing;
    const OwnedBstr style(u"style"_qs);
    div->getAttribute(style.value, 0, &missing);
    EXPECT_EQ(missing.vt, VT_NULL);
}

TEST(HeadlessDocument, TreeEditsMoveAndRemoveNodes)
{
    auto document = Parse(u"<div id=a><span id=s>in <b>bold</b></span></div><div id=b>b</div>"_qs);
    HtmlPtr<IHTMLElement> created;
    const OwnedBstr tag(u"P"_qs);
    ASSERT_EQ(document->createElement(tag.value, created.Out()), S_OK);
    const OwnedBstr words(u"new"_qs);
    created->put_innerText(words.value);
    // Query returns a pointer of its own, so the temporary from ById may go at the end of the
    // line.
    auto a = HtmlPtr<IHTMLDOMNode>::Query(ById(document.Get(), u"a"_qs).Get());
    auto b = HtmlPtr<IHTMLDOMNode>::Query(ById(document.Get(), u"b"_qs).Get());
    auto span = HtmlPtr<IHTMLDOMNode>::Query(ById(document.Get(), u"s"_qs).Get());
    auto paragraph = HtmlPtr<IHTMLDOMNode>::Query(created.Get());
    HtmlPtr<IHTMLDOMNode> placed;
    ASSERT_EQ(a->appendChild(paragraph.Get(), placed.Out()), S_OK);
    // Lends the span's pointer without adding a reference. The VARIANT must therefore not be
    // cleared, and span has to outlive the call.
    VARIANT before;
    VariantInit(&before);
    before.vt = VT_UNKNOWN;
    before.punkVal = span.Get();
    // The paragraph is already the last child here. Inserting it again moves it in front of the
    // span and leaves no second copy behind.
    ASSERT_EQ(a->insertBefore(paragraph.Get(), before, placed.Out()), S_OK);
    // A node cannot be moved inside itself.
    EXPECT_EQ(span->appendChild(a.Get(), placed.Out()), E_INVALIDARG);
    HtmlPtr<IHTMLDOMNode> removed;
    // VARIANT_FALSE takes out the span alone and its children move up into the DIV, which gives
    // "in <b>bold</b>" after the paragraph. The VARIANT_TRUE below removes the other DIV with its
    // content.
    ASSERT_EQ(span->removeNode(VARIANT_FALSE, removed.Out()), S_OK);
    ASSERT_EQ(b->removeNode(VARIANT_TRUE, removed.Out()), S_OK);
    HtmlPtr<IHTMLElement> body;
    document->get_body(body.Out());
    EXPECT_EQ(Text([&](BSTR* out) { return body->get_innerHTML(out); }), u"<div id=\"a\"><p>new</p>in <b>bold</b></div>"_qs);
    // The removed element still answers.
    auto gone = HtmlPtr<IHTMLElement>::Query(removed.Get());
    EXPECT_EQ(Text([&](BSTR* out) { return gone->get_outerHTML(out); }), u"<div id=\"b\">b</div>"_qs);
}

TEST(HeadlessDocument, RangesPasteHtmlAndBecomeTheSelection)
{
    auto document = Parse(u"<p id=p>old <i>text</i></p><p>keep</p>"_qs);
    HtmlPtr<IHTMLElement> body;
    document->get_body(body.Out());
    HtmlPtr<IHTMLTxtRange> range;
    ASSERT_EQ(HtmlPtr<IHTMLBodyElement>::Query(body.Get())->createTextRange(range.Out()), S_OK);
    auto paragraph = ById(document.Get(), u"p"_qs);
    ASSERT_EQ(range->moveToElementText(paragraph.Get()), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return range->get_text(out); }), u"old text"_qs);
    EXPECT_EQ(Text([&](BSTR* out) { return range->get_htmlText(out); }), u"old <i>text</i>"_qs);
    const OwnedBstr pasted(u"<b>Zażółć</b> gęślą"_qs);
    ASSERT_EQ(range->pasteHTML(pasted.value), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return range->get_htmlText(out); }), u"<b>Zażółć</b> gęślą"_qs);
    range->select();
    HtmlPtr<IHTMLSelectionObject> selection;
    document->get_selection(selection.Out());
    EXPECT_EQ(Text([&](BSTR* out) { return selection->get_type(out); }), u"Text"_qs);
    HtmlPtr<IHTMLTxtRange> selected;
    selection->createRange(selected.Out());
    const OwnedBstr plain(u"a < b"_qs);
    // Writes through the range obtained from the selection, not the one that pasted. The result
    // shows that both stood for the paragraph's content, and that put_text takes "<" as a
    // character and not as markup.
    selected->put_text(plain.value);
    EXPECT_EQ(Text([&](BSTR* out) { return body->get_innerHTML(out); }), u"<p id=\"p\">a &lt; b</p><p>keep</p>"_qs);
}

TEST(HeadlessDocument, ScratchDocumentDecodesEntitiesInText)
{
    // Even empty input yields a document with a body, so markup can be put into it to have its
    // entities decoded.
    auto scratch = Parse(QString());
    HtmlPtr<IHTMLElement> body;
    scratch->get_body(body.Out());
    const OwnedBstr html(u"<div>caf&eacute; &amp; bar</div><div>&#8364;5</div>"_qs);
    body->put_innerHTML(html.value);
    EXPECT_EQ(Text([&](BSTR* out) { return body->get_innerText(out); }), u"café & bar\r\n€5"_qs);
    const OwnedBstr on(u"on"_qs), odd(u"maybe"_qs);
    // The word is taken in lower case but reads back as "On"; a word it does not know is refused
    // with E_INVALIDARG.
    EXPECT_EQ(scratch->put_designMode(on.value), S_OK);
    EXPECT_EQ(Text([&](BSTR* out) { return scratch->get_designMode(out); }), u"On"_qs);
    EXPECT_EQ(scratch->put_designMode(odd.value), E_INVALIDARG);
}

TEST(HeadlessDocument, AnswersTheDocumentInterfacesAsAViewsDocumentDoes)
{
    DocumentChecks::CheckDocument(Parse(QString::fromUtf8(DocumentChecks::kCheckedPage)).Get());
}

TEST(HeadlessDocument, StyleTextSplitsIntoDeclarations)
{
    using Declarations = HtmlElementStyle::Declarations;
    struct Case {
        QString css;
        Declarations declarations;
    };
    // Names are trimmed and lower-cased, values are trimmed but keep their case. A semicolon
    // inside quotes or parentheses does not split. Parts without a colon or without a name are
    // dropped, and a quote that is never closed takes the rest of the text into its value:
    // "'unclosed; x: y" stays one declaration.
    const Case cases[] = {
        {u""_qs, {}},
        {u"COLOR : Red ;"_qs, {{u"color"_qs, u"Red"_qs}}},
        {u"a: 1;; b: 2"_qs, {{u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}}},
        {u"font-family: \"A;B\", 'C;D'; x: y"_qs, {{u"font-family"_qs, u"\"A;B\", 'C;D'"_qs}, {u"x"_qs, u"y"_qs}}},
        {u"background: url(a;b.png)"_qs, {{u"background"_qs, u"url(a;b.png)"_qs}}},
        {u"no colon; : nameless; ok: 1"_qs, {{u"ok"_qs, u"1"_qs}}},
        {u"content: 'unclosed; x: y"_qs, {{u"content"_qs, u"'unclosed; x: y"_qs}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlElementStyle::Parse(c.css), c.declarations) << c.css.toStdString();
}

TEST(HeadlessDocument, StyleRefusesValuesThatWouldSpillIntoOtherProperties)
{
    auto document = Parse(u"<p id=\"p\" style=\"color: red\">x</p>"_qs);
    auto element = ById(document.Get(), u"p"_qs);
    HtmlPtr<IHTMLStyle> style;
    ASSERT_EQ(element->get_style(style.Out()), S_OK);
    const OwnedBstr name(u"CvTitle"_qs);
    // The first value would add a declaration of its own. The other two leave a quote or a
    // parenthesis open, which would swallow whatever is written after them.
    for (const QString& bad : {u"a; color: blue"_qs, u"'open"_qs, u"url(open"_qs}) {
        const OwnedBstr value(bad);
        EXPECT_EQ(style->setAttribute(name.value, DocumentChecks::TextVariant(value), 1), E_INVALIDARG) << bad.toStdString();
    }
    const OwnedBstr quoted(u"\"a; b\""_qs);
    EXPECT_EQ(style->setAttribute(name.value, DocumentChecks::TextVariant(quoted), 1), S_OK);
    // The refused values left no trace: color is as it was, and just the quoted value has been
    // added, its semicolon kept inside the quotes.
    EXPECT_EQ(Text([&](BSTR* out) { return style->get_cssText(out); }), u"color: red; cvtitle: \"a; b\""_qs);
}
