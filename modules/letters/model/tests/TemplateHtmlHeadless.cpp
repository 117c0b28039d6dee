// The template HTML tests on the headless document.
#include "TemplateDocumentKind.h"

#include "foundation/html/document/HeadlessDocument.h"

namespace {
HtmlPtr<IHTMLDocument2> ParseHeadless(const QString& html)
{
    // gtest's ASSERT macros need a void function, so a failed parse is only recorded here and the
    // document is still returned, empty or not; the test that called goes on and checks for
    // itself.
    HtmlPtr<IHTMLDocument2> document;
    EXPECT_EQ(HeadlessDocument::Create(html, document.Out()), S_OK);
    return document;
}

QString HeadlessMarkup(IHTMLDocument2* document)
{
    QString html;
    EXPECT_EQ(HeadlessDocument::GetHtml(document, html), S_OK);
    return html;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Headless, TemplateDocument,
                         testing::Values(TemplateDocumentKind{"Headless", ParseHeadless, HeadlessMarkup}),
                         TemplateDocumentName);
