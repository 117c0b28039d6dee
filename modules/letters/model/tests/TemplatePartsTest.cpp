// The template parts on documents: sections leaving and coming back, the body's style and
// colour reading, the own text, the subject flag, and applying a template without sections.
#include "TemplateFixture.h"

#include "modules/letters/model/ApplyLetterTemplate.h"
#include "modules/letters/model/ScopedBstr.h"
#include "modules/letters/model/TemplateHtml.h"

#include <gtest/gtest.h>

using namespace TemplateFixture;
using Place = SectionTemplate::Place;

namespace {

bool Has(IHTMLDocument2* document, const QString& tag, const QString& id)
{
    HtmlPtr<IHTMLElement> element;
    // The lookup succeeds even when nothing matches, so only the pointer can answer.
    FindElementById(document, tag, id, element);
    return bool(element);
}

QString BodyTextHtml(IHTMLDocument2* document)
{
    QString html;
    GetElementHtml(document, u"td"_qs, u"BodyText"_qs, html);
    return html;
}

TEST(SectionParts, EmptySectionsLeaveTheLayoutAndComeBackWithAColour)
{
    const QString folder = FreshFolder(u"sections"_qs);
    LetterTemplate letter(folder);
    const auto mail = Parse(u"<body style=\"color: green\"><p>Tre\u015b\u0107 listu</p></body>"_qs);
    SectionTemplate& top = letter.Section(Place::Top);
    SectionTemplate& left = letter.Section(Place::Left);
    SectionTemplate& right = letter.Section(Place::Right);
    SetSectionContent(top, u"<p>Nag\u0142\u00f3wek</p>"_qs);
    SetSectionContent(left, u"<p>L</p>"_qs);
    SetSectionContent(right, u"<p>R</p>"_qs);
    // All three sections have to be in the layout first, or the removals below would pass without
    // having removed anything.
    for (SectionTemplate* section : {&top, &left, &right})
        section->ApplyToDocument(mail.Get());
    ASSERT_TRUE(Has(mail.Get(), u"tr"_qs, u"TopRow"_qs));
    ASSERT_TRUE(Has(mail.Get(), u"td"_qs, u"RightMargin"_qs));

    // The empty paragraph in any letter case counts as empty.
    top.m_content = u"<div>&NBSP;</div>"_qs;
    top.ApplyToDocument(mail.Get());
    EXPECT_FALSE(Has(mail.Get(), u"tr"_qs, u"TopRow"_qs));
    right.m_content.clear();
    right.ApplyToDocument(mail.Get());
    EXPECT_FALSE(Has(mail.Get(), u"td"_qs, u"RightMargin"_qs));
    // Emptying the right section takes out its cell alone; the left one shares the centre with the
    // message and must stay.
    EXPECT_TRUE(Has(mail.Get(), u"td"_qs, u"LeftMargin"_qs));
    EXPECT_EQ(BodyTextHtml(mail.Get()), u"<p>Tre\u015b\u0107 listu</p>"_qs);

    // A colour brings the top row back first, with one cell across the three columns.
    top.m_backgroundSet = true;
    top.m_background = 0x00FF00;
    top.ApplyToDocument(mail.Get());
    HtmlPtr<IHTMLElement> cell;
    FindElementById(mail.Get(), u"td"_qs, u"TopMargin"_qs, cell);
    ASSERT_TRUE(cell);
    QString span, color;
    GetElementAttribute(cell.Get(), u"colspan"_qs, span);
    GetElementAttribute(cell.Get(), u"bgcolor"_qs, color);
    // The span stays 3 although the right cell is gone by now. The second half is the colour
    // 0x00FF00 written out, green in the middle byte.
    EXPECT_EQ(span + color, u"3#00ff00"_qs);
    const QString markup = Markup(mail.Get());
    EXPECT_LT(markup.indexOf(u"TopRow"_qs), markup.indexOf(u"CenterRow"_qs));

    // A colour given by name sets the flag and keeps the colour value.
    SetElementAttribute(cell.Get(), u"bgcolor"_qs, u"yellow"_qs);
    // A second section object reads the document, so its values cannot come from the one that
    // wrote it. "yellow" is not turned into a number, which leaves the preset 0x123456 in place.
    SectionTemplate reader(Place::Top, folder);
    reader.m_background = 0x123456;
    reader.ReadDocument(mail.Get());
    EXPECT_TRUE(reader.m_backgroundSet);
    EXPECT_EQ(reader.m_background, 0x123456u);
}

TEST(BodyPart, StyleTextGivesTilingAndPosition)
{
    BodyTemplate body(u"/tmp"_qs);
    struct Case {
        QString css;
        bool tile;
        int vertical;
        int horizontal;
    };
    // In the numbers 0 is top or left and 2 is bottom or right; an empty position gives 1 for
    // both.
    const Case cases[] = {
        {u"BODY{background-repeat:no-repeat;background-position:bottom right;}"_qs, false, 2, 2},
        {u"body { background-repeat: repeat; background-position: }"_qs, true, 1, 1},
        {u"BODY{background-repeat:repeat;background-position:top left;}"_qs, true, 0, 0},
    };
    for (const Case& c : cases) {
        // Clearing both first keeps the 2 and 2 of the first case from carrying over into the
        // second, where the 1 and 1 must come from ParseBodyStyle itself.
        body.m_vertical = body.m_horizontal = 0;
        body.ParseBodyStyle(c.css);
        EXPECT_EQ(QList<int>({body.m_tile, body.m_vertical, body.m_horizontal}), QList<int>({c.tile, c.vertical, c.horizontal}))
            << c.css.toStdString();
    }
}

TEST(BodyPart, OwnTextFlagAndColours)
{
    const QString folder = FreshFolder(u"body"_qs);
    // No "CvIgnoreBody": the mail's text becomes the template's own.
    const auto mail = Parse(u"<body text=\"#00F\" link=\"blue\"><p>Mail</p></body>"_qs);
    BodyTemplate body(folder);
    // The link colour is given by name, so reading sets its flag but keeps this preset value.
    body.m_linkColor = 0x111111;
    body.ReadDocument(mail.Get());
    EXPECT_TRUE(body.m_hasOwnBody);
    EXPECT_EQ(body.m_ownBody, u"<p>Mail</p>"_qs);
    EXPECT_TRUE(body.m_textColorSet);
    // The short form #00F is pure blue, and blue is the high byte of a COLORREF.
    EXPECT_EQ(body.m_textColor, 0xFF0000u);
    EXPECT_TRUE(body.m_linkColorSet);
    EXPECT_EQ(body.m_linkColor, 0x111111u);

    // Turned off, applying leaves the mail's text and marks it.
    body.m_hasOwnBody = false;
    // The text differs from the mail's, so finding "Mail" afterwards proves that it was not
    // applied.
    body.m_ownBody = u"<p>Template</p>"_qs;
    body.ApplyToDocument(mail.Get());
    QString flag;
    GetTemplateAttribute(mail.Get(), u"CvIgnoreBody"_qs, flag);
    EXPECT_EQ(flag, u"1"_qs);
    QString text;
    GetElementHtml(mail.Get(), u"BODY"_qs, QString(), text);
    EXPECT_EQ(text, u"<p>Mail</p>"_qs);
}

TEST(CommonPart, SubjectFlagOffKeepsTheMailsSubject)
{
    const QString folder = FreshFolder(u"common"_qs);
    // The preview carries the values across: one part writes its settings into it, and a second
    // part, given none of them, reads them from there and applies them to the mail.
    const auto preview = Parse(LetterTemplate::kPreviewHtml);
    const auto mail = Parse(u"<html><head><title>Own subject</title></head><body>x</body></html>"_qs);
    CommonTemplate common(folder);
    common.m_subject = u"Template subject"_qs;
    common.m_setsSubject = false;
    common.m_friendlyName = u"Name"_qs;
    common.ApplyToDocument(preview.Get());
    CommonTemplate applying(folder);
    applying.LoadFromDocument(mail.Get(), preview.Get());
    QString title, flag, name = u"x"_qs;
    GetDocTitle(mail.Get(), title);
    GetTemplateAttribute(mail.Get(), u"CvTitle"_qs, flag);
    // The flag 0 travels with the template and says that its subject is not used, so the title
    // stays the mail's own.
    EXPECT_EQ(title + u'|' + flag, u"Own subject|0"_qs);
    // A cleared friendly name is written as an empty one.
    common.m_friendlyName.clear();
    common.ApplyToDocument(mail.Get());
    EXPECT_EQ(GetTemplateAttribute(mail.Get(), u"CvFriendlyName"_qs, name), S_OK);
    // The variable started as "x", so an empty result shows that the attribute exists and was
    // read.
    EXPECT_EQ(name, QString(u""_qs));
}

TEST(ApplyTemplate, BodyOnlyTemplateLeavesNoTableAndKeepsTheText)
{
    const QString folder = FreshFolder(u"body-only"_qs);
    LetterTemplate letter(folder);
    letter.Body().m_fontFace = u"Georgia"_qs;
    letter.Body().m_fontSize = 14;
    const auto preview = Parse(LetterTemplate::kPreviewHtml);
    for (TemplatePart* part : letter.Parts())
        part->ApplyToDocument(preview.Get());
    // The mark makes the template leave the mail's text alone, so only the font settings are to
    // reach the mail.
    SetTemplateAttribute(preview.Get(), u"CvIgnoreBody"_qs, u"1"_qs);
    const auto mail = Parse(u"<body style=\"margin: 4px\"><p>Zwyk\u0142y list</p></body>"_qs);
    ApplyLetterTemplate(letter.Parts(), mail.Get(), preview.Get());
    // No section was given content or a colour, so applying must leave no table around the text.
    EXPECT_FALSE(Has(mail.Get(), u"table"_qs, u"TemplateTable"_qs));
    QString text, css;
    GetElementHtml(mail.Get(), u"BODY"_qs, QString(), text);
    GetElementCss(mail.Get(), u"BODY"_qs, QString(), css);
    EXPECT_EQ(text, u"<p>Zwyk\u0142y list</p>"_qs);
    // The mail's own margin stays in front and the template's font is added after it, in the same
    // attribute.
    EXPECT_EQ(css, u"margin: 4px; font-family: Georgia; font-size: 14pt"_qs);
    for (TemplatePart* part : letter.Parts()) {
        // The snapshot becomes the state that IsModified compares with, so right after it no part
        // may count as changed.
        part->TakeSnapshot();
        EXPECT_FALSE(part->IsModified());
    }
}

TEST(PicturesRelink, StoredNamesMatchIgnoringCase)
{
    const QString folder = FreshFolder(u"relink"_qs);
    ImageCollection images(folder);
    // As the first picture added, this one is number 1 and its stored name is CvTmpl_Image1.gif,
    // the same as its file name.
    images.AddImage(folder + u"CvTmpl_Image1.gif"_qs);
    const auto editor = Parse(u"<body><img src=\"cvtmpl_image1.GIF\"><img src=\"http://h/CvTmpl_Image1.gif\"></body>"_qs);
    EXPECT_TRUE(TemplatePart::RelinkImagesIn(editor.Get(), images));
    QStringList sources;
    GetDocImageSources(editor.Get(), sources, false);
    // The first source matches despite its case and becomes the full path. The second ends in the
    // same name but is remote, so it is left alone.
    EXPECT_EQ(sources, (QStringList{folder + u"CvTmpl_Image1.gif"_qs, u"http://h/CvTmpl_Image1.gif"_qs}));
}

} // namespace
