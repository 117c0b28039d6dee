// The template HTML tests on the document shown in the editor: the markup is loaded from a
// file, as a saved message is, and the layer works on the live page.
#include "TemplateDocumentKind.h"

#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/tests/HtmlTestApp.h"

#include <QFile>

#include <memory>

namespace {
// One editor for the program: a test only works on the document it loaded last. It goes
// when the tests end, while the application it belongs to is still whole.
class LiveEditor : public testing::Environment {
public:
    static CHtmlEditCtrl2& Get()
    {
        if (!editor) {
            HtmlTest::EnsureApplication();
            editor = std::make_unique<CHtmlEditCtrl2>();
            editor->resize(640, 400);
            editor->show();
        }
        return *editor;
    }

    void TearDown() override { editor.reset(); }

private:
    static inline std::unique_ptr<CHtmlEditCtrl2> editor;
};

[[maybe_unused]] testing::Environment* const liveEditor = testing::AddGlobalTestEnvironment(new LiveEditor);

HtmlPtr<IHTMLDocument2> ParseLive(const QString& html)
{
    const QString path = HtmlTest::NewFolder() + u"/message.html"_qs;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte-order mark tells the engine the text is UTF-8 without adding to the document.
    file.write("\xEF\xBB\xBF" + html.toUtf8());
    file.close();
    CHtmlEditCtrl2& editor = LiveEditor::Get();
    editor.Navigate(path);
    EXPECT_TRUE(editor.WaitUntilComplete(30000));
    HtmlPtr<IHTMLDocument2> document;
    EXPECT_EQ(editor.GetDocument(document.Out()), S_OK);
    return document;
}

// The editor shows only the document loaded last, so that is the one written out.
QString LiveMarkup(IHTMLDocument2*)
{
    QString html;
    EXPECT_EQ(LiveEditor::Get().GetDocumentHTML(html, FALSE), S_OK);
    return html;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Live, TemplateDocument, testing::Values(TemplateDocumentKind{"Live", ParseLive, LiveMarkup}),
                         TemplateDocumentName);
