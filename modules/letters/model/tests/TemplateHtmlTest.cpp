// The template HTML layer on a document: the template table, lookups, body colours,
// picture sources, the template's own attributes and what survives writing the document
// out and reading it again. Each test runs on every kind of document its program instantiates.
#include "TemplateDocumentKind.h"

#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"

#include <gtest/gtest.h>

namespace {

// The ids of the template table's rows in document order.
QStringList RowIds(IHTMLDocument2* document)
{
    HtmlPtr<IHTMLElement> table;
    FindElementById(document, u"table"_qs, u"TemplateTable"_qs, table);
    if (!table)
        return {};
    ScopedBstr html;
    table->get_outerHTML(html.Out());
    QList<std::pair<qsizetype, QString>> found;
    // The search wants a row tag whose first attribute is the id, spelled in exactly this case,
    // and takes the first match only, so a nested row repeating an id does not add a second entry.
    for (const QString& id : {u"TopRow"_qs, u"CenterRow"_qs, u"BottomRow"_qs})
        if (const qsizetype position = html.Text().indexOf(u"<tr id=\""_qs + id + u'"'); position >= 0)
            found.append({position, id});
    // Pairs compare by position first, which puts the ids in markup order whatever order the loop
    // tried them in: positions 40, 10 and 90 for TopRow, CenterRow and BottomRow give CenterRow,
    // TopRow, BottomRow.
    std::sort(found.begin(), found.end());
    QStringList ids;
    for (const auto& entry : found)
        ids << entry.second;
    return ids;
}

QString Inner(IHTMLDocument2* document, const QString& tag, const QString& id)
{
    QString html;
    // A failed read is recorded at this line rather than at the caller's, and the caller still
    // gets a string to compare.
    EXPECT_EQ(GetElementHtml(document, tag, id, html), S_OK);
    return html;
}

TEST_P(TemplateDocument, TableFirstRowMovesTheMessageIntoTheTableAndASecondChangesNothing)
{
    const auto message = Parse(u"<html><head><title>t</title></head><body style=\"color: navy\"><p>Dzie\u0144 dobry, <b>\u017c\u00f3\u0142w</b></p>"
                               "<table><tr id=\"x\"><td>inner</td></tr></table></body></html>"_qs);
    // The document has no template table yet, so this one call has to create it, move the body's
    // content into the BodyText cell and put TopRow above CenterRow.
    ASSERT_EQ(InsertTableRow(message.Get(), u"TemplateTable"_qs, u"TopRow"_qs, 0), S_OK);
    EXPECT_EQ(RowIds(message.Get()), (QStringList{u"TopRow"_qs, u"CenterRow"_qs}));
    // The expected text has a tbody that the source lacks, because an HTML parser adds one around
    // bare rows. The message's own table with row x must otherwise arrive untouched.
    EXPECT_EQ(Inner(message.Get(), u"td"_qs, u"BodyText"_qs),
              u"<p>Dzie\u0144 dobry, <b>\u017c\u00f3\u0142w</b></p><table><tbody><tr id=\"x\"><td>inner</td></tr></tbody></table>"_qs);
    QString css;
    ASSERT_EQ(GetElementCss(message.Get(), u"td"_qs, u"BodyText"_qs, css), S_OK);
    // The body's own declaration moves to the cell and stays first; the alignment and height are
    // added after it.
    EXPECT_EQ(css, u"color: navy; vertical-align: top; height: 100%"_qs);
    QString bodyCss = u"unchanged"_qs;
    HtmlPtr<IHTMLElement> body;
    message->get_body(body.Out());
    // The style has to be gone from the body, not copied, or the message's colour would be set in
    // two places.
    EXPECT_FALSE(GetElementAttribute(body.Get(), u"style"_qs, bodyCss));
    HtmlPtr<IHTMLElement> table;
    FindElementById(message.Get(), u"table"_qs, u"templatetable"_qs, table);
    ASSERT_TRUE(table);
    QString width;
    QString height;
    GetElementAttribute(table.Get(), u"width"_qs, width);
    GetElementAttribute(table.Get(), u"height"_qs, height);
    // Joining the two values lets one comparison check both: 99% is the width and 100% the height.
    EXPECT_EQ(width + height, u"99%100%"_qs);

    const QString before = Markup(message.Get());
    EXPECT_EQ(InsertTableRow(message.Get(), u"TemplateTable"_qs, u"TopRow"_qs, 0), S_OK);
    // Comparing the whole markup shows that repeating the call for an existing row neither adds a
    // row nor wraps the text a second time.
    EXPECT_EQ(Markup(message.Get()), before);

    // Index -1 appends: with two rows present, BottomRow becomes the third.
    ASSERT_EQ(InsertTableRow(message.Get(), u"TemplateTable"_qs, u"BottomRow"_qs, -1), S_OK);
    EXPECT_EQ(RowIds(message.Get()), (QStringList{u"TopRow"_qs, u"CenterRow"_qs, u"BottomRow"_qs}));
    // A row index past the end is refused.
    EXPECT_TRUE(FAILED(InsertTableRow(message.Get(), u"TemplateTable"_qs, u"Extra"_qs, 7)));
}

TEST_P(TemplateDocument, TableLookupsIgnoreCaseAndFindTheFirstOfRepeatedIds)
{
    // An HTML parser ignores a cell tag outside a table and keeps just its text, so the first real
    // cell is the one holding "first". BODYTEXT differs from it only in case and must lose by
    // coming later.
    const auto message = Parse(u"<body><td id=\"BodyText\">no table</td><table><tr><td id=\"BodyText\">first</td>"
                               "<td id=\"BODYTEXT\">second</td></tr></table></body>"_qs);
    HtmlPtr<IHTMLElement> cell;
    ASSERT_EQ(FindElementById(message.Get(), u"td"_qs, u"bodytext"_qs, cell), S_OK);
    ASSERT_TRUE(cell);
    ScopedBstr html;
    cell->get_innerHTML(html.Out());
    EXPECT_EQ(html.Text(), u"first"_qs);
    // Nothing found is still S_OK, so callers have to test the pointer and not just the result.
    // The pointer held the earlier hit, which shows that the lookup clears it.
    EXPECT_EQ(FindElementById(message.Get(), u"td"_qs, u"missing"_qs, cell), S_OK);
    EXPECT_FALSE(cell);
    // The empty id addresses BODY and HEAD.
    EXPECT_EQ(FindElementById(message.Get(), u"HEAD"_qs, QString(), cell), S_OK);
    EXPECT_TRUE(cell);
}

TEST_P(TemplateDocument, TableEmptyTableGoesAndATableWithASectionStays)
{
    const auto plain = Parse(u"<body><p>text</p></body>"_qs);
    ASSERT_EQ(CreateTemplateTable(plain.Get(), u"TemplateTable"_qs), S_OK);
    HtmlPtr<IHTMLElement> table;
    // A table just created has no section around the text, which is what counts as empty here.
    EXPECT_EQ(RemoveEmptyTemplateTable(plain.Get()), S_OK);
    FindElementById(plain.Get(), u"table"_qs, u"TemplateTable"_qs, table);
    EXPECT_FALSE(table);

    const auto withLeft = Parse(u"<body><p>text</p></body>"_qs);
    ASSERT_EQ(CreateTemplateTable(withLeft.Get(), u"TemplateTable"_qs), S_OK);
    HtmlPtr<IHTMLElement> cell;
    ASSERT_EQ(InsertTableCell(withLeft.Get(), u"CenterRow"_qs, 0, cell), S_OK);
    // The id is set by hand after the insertion. With a LeftMargin cell in the centre row the
    // table holds a section, so RemoveEmptyTemplateTable has to leave it.
    SetElementAttribute(cell.Get(), u"id"_qs, u"LeftMargin"_qs);
    EXPECT_EQ(RemoveEmptyTemplateTable(withLeft.Get()), S_OK);
    FindElementById(withLeft.Get(), u"table"_qs, u"TemplateTable"_qs, table);
    EXPECT_TRUE(table);

    // Deleting a row takes the template table's own row, not one of that id nested in a cell.
    ASSERT_EQ(InsertTableRow(withLeft.Get(), u"TemplateTable"_qs, u"TopRow"_qs, 0), S_OK);
    // This puts a second TopRow inside the message text. Once the outer row is deleted, the word
    // "kept" and a single remaining TopRow id prove that the nested row was spared.
    ASSERT_EQ(SetElementHtml(withLeft.Get(), u"td"_qs, u"BodyText"_qs, u"<table><tr id=\"TopRow\"><td>kept</td></tr></table>"_qs), S_OK);
    EXPECT_EQ(DeleteTableRow(withLeft.Get(), u"TemplateTable"_qs, u"TopRow"_qs), S_OK);
    EXPECT_TRUE(Markup(withLeft.Get()).contains(u"kept"_qs));
    EXPECT_EQ(Markup(withLeft.Get()).count(u"id=\"TopRow\""_qs), 1);
}

TEST_P(TemplateDocument, TableHostileMessagesKeepTheirText)
{
    // No BODY or HEAD in the source, a body carrying an id, deeply nested tables.
    QString nested;
    // The forty tables are never closed, so the parser has to end them itself when the input runs
    // out.
    for (int i = 0; i < 40; ++i)
        nested += u"<table><tr><td>"_qs;
    nested += u"deep"_qs;
    for (const QString& source : {u"just text, no tags"_qs, u"<body id=\"main\"><p>own id</p></body>"_qs, nested}) {
        const auto message = Parse(source);
        ASSERT_EQ(InsertTableRow(message.Get(), u"TemplateTable"_qs, u"TopRow"_qs, 0), S_OK) << source.toStdString();
        const QString text = Inner(message.Get(), u"td"_qs, u"BodyText"_qs);
        // One condition serves all three sources, since each contains just one of the phrases;
        // finding it proves that the text reached the BodyText cell.
        EXPECT_TRUE(text.contains(u"just text"_qs) || text.contains(u"own id"_qs) || text.contains(u"deep"_qs)) << text.toStdString();
    }
}

TEST_P(TemplateDocument, AttributesSurviveWritingOutAndReadingBack)
{
    const auto document = Parse(u"<html><head><style>p{}</style></head><body>x</body></html>"_qs);
    QString value = u"kept"_qs;
    // An attribute that was never set gives E_FAIL and leaves the output as it was, unlike one set
    // to an empty text, which reads back with S_OK below.
    EXPECT_EQ(GetTemplateAttribute(document.Get(), u"CvTitle"_qs, value), E_FAIL);
    EXPECT_EQ(value, u"kept"_qs);
    // The quote, semicolon, backslash, percent sign and line break could each upset the stored
    // form, so the value has to come back exactly.
    const QString awkward = u"Offer; \"50%\" \\ off\nnext line"_qs;
    ASSERT_EQ(SetTemplateAttribute(document.Get(), u"CvIgnoreBody"_qs, u"1"_qs), S_OK);
    ASSERT_EQ(SetTemplateAttribute(document.Get(), u"CvFriendlyName"_qs, awkward), S_OK);
    // Names ignore case, so this replaces the "1" set above rather than adding a second attribute;
    // the read below uses a third spelling and expects "0".
    ASSERT_EQ(SetTemplateAttribute(document.Get(), u"cvignorebody"_qs, u"0"_qs), S_OK);
    // A null string still creates the attribute. QString compares null and empty as equal, so it
    // is the S_OK below that tells this case from a missing attribute.
    ASSERT_EQ(SetTemplateAttribute(document.Get(), u"CvTitle"_qs, QString()), S_OK);

    const auto reloaded = Reload(document.Get());
    for (const auto& [name, expected] : {std::pair{u"CVIGNOREBODY"_qs, u"0"_qs}, std::pair{u"CvFriendlyName"_qs, awkward},
                                         std::pair{u"CvTitle"_qs, QString(u""_qs)}}) {
        QString read;
        EXPECT_EQ(GetTemplateAttribute(reloaded.Get(), name, read), S_OK) << name.toStdString();
        EXPECT_EQ(read, expected) << name.toStdString();
    }
}

TEST_P(TemplateDocument, BodyColoursMarginsTitleAndStyleSheetReadBack)
{
    const auto document = Parse(u"<html><head><style>p.own{color:red}</style></head><body bgcolor=\"#F0a\" text=\"red\" link=\"rgb(0, 128, 255)\">x</body></html>"_qs);
    QString color;
    GetDocBodyColor(document.Get(), color, false);
    // Each digit of the short form is doubled and lower-cased: F, 0, a become ff, 00, aa.
    EXPECT_EQ(color, u"#ff00aa"_qs);
    GetDocBodyColor(document.Get(), color, true);
    EXPECT_EQ(color, u"red"_qs);
    GetDocLinkColor(document.Get(), color, false);
    // The decimal parts turn into hex pairs: 0, 128, 255 give 00, 80, ff. A colour name, as in the
    // text colour above, comes back as it was written.
    EXPECT_EQ(color, u"#0080ff"_qs);
    color = u"untouched"_qs;
    GetDocLinkColor(document.Get(), color, true);
    // The body sets just one of the two link colours. Asking for the other leaves the variable
    // alone, so callers must give it a value beforehand.
    EXPECT_EQ(color, u"untouched"_qs);

    SetDocHorzMargin(document.Get(), 12, true);
    SetDocHorzMargin(document.Get(), 0, false);
    SetDocVertMargin(document.Get(), 500, true);
    SetDocTitle(document.Get(), u"Temat: \u0141\u00f3d\u017a"_qs);
    ASSERT_EQ(SetStyleSheetText(document.Get(), u"BODY{background-repeat:no-repeat;background-position:bottom right;}"_qs), S_OK);
    SetDocBackground(document.Get(), u"/home/u/My Pictures/tlo.jpg"_qs);

    const auto reloaded = Reload(document.Get());
    // The bottom margin is never set, so its 77 must survive the read. The others start at -1,
    // which proves that the right margin's 0 was really read and not taken as missing.
    int left = -1, right = -1, top = -1, bottom = 77;
    GetDocHorzMargin(reloaded.Get(), left, true);
    GetDocHorzMargin(reloaded.Get(), right, false);
    GetDocVertMargin(reloaded.Get(), top, true);
    GetDocVertMargin(reloaded.Get(), bottom, false);
    EXPECT_EQ(QList<int>({left, right, top, bottom}), QList<int>({12, 0, 500, 77}));
    QString title, css, background;
    EXPECT_EQ(GetDocTitle(reloaded.Get(), title), S_OK);
    EXPECT_EQ(title, u"Temat: \u0141\u00f3d\u017a"_qs);
    GetStyleSheetText(reloaded.Get(), css);
    EXPECT_EQ(css, u"BODY{background-repeat:no-repeat;background-position:bottom right;}"_qs);
    // The layer's style text is kept apart from the page's own: setting it must not replace this
    // rule, and reading it above returned only the layer's part.
    EXPECT_TRUE(Markup(reloaded.Get()).contains(u"<style>p.own{color:red}</style>"_qs));
    GetDocBackground(reloaded.Get(), background);
    EXPECT_EQ(background, u"/home/u/My Pictures/tlo.jpg"_qs);
    EXPECT_EQ(GetDocTitle(nullptr, title), E_INVALIDARG);
}

TEST_P(TemplateDocument, StyleFontFamilyAndPointSizes)
{
    const auto document = Parse(u"<body><p id=\"a\" style=\"font-size: 14pt\">a</p><p id=\"b\" style=\"font-size: small\">b</p></body>"_qs);
    HtmlPtr<IHTMLElement> a, b;
    FindElementById(document.Get(), u"p"_qs, u"a"_qs, a);
    FindElementById(document.Get(), u"p"_qs, u"b"_qs, b);
    int points = 3;
    GetStyleFontSizePt(a.Get(), points);
    EXPECT_EQ(points, 14);
    // The variable still holds 14 from the first paragraph. "small" is not a point size, so the
    // read leaves it, and the 14 expected next is that leftover.
    GetStyleFontSizePt(b.Get(), points);
    EXPECT_EQ(points, 14);
    SetStyleFontSizePt(b.Get(), 12);
    SetStyleFontFamily(b.Get(), u"Times New Roman"_qs);
    QString face;
    GetStyleFontFamily(b.Get(), face);
    GetStyleFontSizePt(b.Get(), points);
    EXPECT_EQ(face, u"Times New Roman"_qs);
    EXPECT_EQ(points, 12);
    EXPECT_EQ(SetStyleFontSizePt(nullptr, 12), E_FAIL);
    // Writing to an element that does not exist fails, although looking up a missing id succeeds
    // with an empty pointer.
    EXPECT_EQ(SetElementCss(document.Get(), u"p"_qs, u"none"_qs, u"color: red"_qs), E_FAIL);
}

TEST_P(TemplateDocument, ImageSourcesListAndReplace)
{
    const auto document = Parse(u"<body><img src=\"a.gif\"><p><img src=\"b.gif\"></p><img src=\"a.gif\"><img></body>"_qs);
    QStringList sources;
    ASSERT_EQ(GetDocImageSources(document.Get(), sources, true), S_OK);
    // Sources come in document order with repeats kept, and the image without a source adds no
    // entry.
    EXPECT_EQ(sources, (QStringList{u"a.gif"_qs, u"b.gif"_qs, u"a.gif"_qs}));
    // One call has to change both images that use a.gif and leave b.gif between them alone.
    ASSERT_EQ(ReplaceDocImageSource(document.Get(), u"a.gif"_qs, u"/w/CvTmpl_Image1.gif"_qs), S_OK);
    sources.clear();
    GetDocImageSources(document.Get(), sources, false);
    EXPECT_EQ(sources, (QStringList{u"/w/CvTmpl_Image1.gif"_qs, u"b.gif"_qs, u"/w/CvTmpl_Image1.gif"_qs}));
}

} // namespace
