// The spelling dialog over HTML: the visible text with its sentence breaks, the marker
// span around a checked selection, and corrections written back into the HTML, on a
// parsed document and in the real HTML editor.
#include "HtmlTestApp.h"

#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/document/HeadlessDocument.h"
#include "foundation/html/document/HtmlBstr.h"
#include "foundation/html/document/HtmlPtr.h"
#include "foundation/html/document/IHTMLElement.h"
#include "foundation/html/document/IHTMLElementCollection.h"
#include "foundation/html/document/IHTMLSelectionObject.h"
#include "foundation/html/document/IHTMLTxtRange.h"
#include "modules/clients/ComModuleClients.h"
#include "modules/spellcheck/html/SpellHtmlRewrite.h"
#include "modules/spellcheck/html/SpellHtmlText.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Breaks shown as "|", line ends as "/", so that the tables read.
QString Shown(QString text)
{
    // A sentence break, a blank, a line end and "Two" after "One" thus read "One| /Two" in the
    // tables.
    text.replace(QChar(SpellHtmlText::kSentenceBreak), u'|');
    text.replace(u"\r\n"_qs, u"/"_qs);
    return text;
}

// The apostrophe counts as part of a word, so "don't" is one word to the rewrite and not two.
bool IsDelimiter(QChar c)
{
    return !c.isLetterOrNumber() && c != u'\'';
}

TEST(SpellHtmlText, VisibleTextHasBreaksAtBlocksAndLines)
{
    struct Case {
        QString html;
        QString text;
    };
    // Each row pairs a fragment with its text in the notation of Shown. Expected blanks and line
    // ends are exact: a paragraph gives "| /" before its text where a div gives "|/", and script,
    // style and comment content gives nothing, even when it is left unclosed.
    const Case cases[] = {
        {u"Hello world"_qs, u"Hello world"_qs},
        {u"One<br>Two"_qs, u"One| /Two"_qs},
        {u"<p>One</p><p>Two</p>"_qs, u"| /One|/| /Two|"_qs},
        {u"<div>One</div><div>Two</div>"_qs, u"|/One|/|/Two|"_qs},
        {u"Line<div>Next</div>"_qs, u"Line|/Next|"_qs},
        {u"<h1>Title</h1>Text"_qs, u"|/Title|/Text"_qs},
        {u"<h6>Small</h6><h3>Mid</h3>"_qs, u"|/Small|/|/Mid|"_qs},
        {u"<ul><li>One</li><li>Two</li></ul>"_qs, u"| /| /One|/| /Two|/|"_qs},
        // Breaks between table rows and cells land in front of the table.
        {u"<table><tr><td>A</td><td>B</td></tr></table>"_qs, u"| | ||||/A|\tB|"_qs},
        {u"a &amp; b &lt;c&gt; &eacute;&#233;&nbsp;x"_qs, u"a & b <c> \u00e9\u00e9\u00a0x"_qs},
        {u"<script>var x = '<p>';</script>Hi"_qs, u"Hi"_qs},
        {u"<style>p { color: red }</style>Hi"_qs, u"Hi"_qs},
        {u"<!-- <p>hidden</p> -->Hi"_qs, u"Hi"_qs},
        {u"Hi<!-- never closed <p>x"_qs, u"Hi"_qs},
        {u"Hi<script>never closed"_qs, u"Hi"_qs},
        // Raw-text elements are not read: what looks like a tag in them is their text.
        {u"a <xmp>b <p>c</xmp> d"_qs, u"a d"_qs},
        {u"a <textarea>b <p>c</textarea> d<title>e</title>"_qs, u"a d"_qs},
        {u"a <noscript><p>b</noscript><plaintext>c </plaintext> d"_qs, u"a"_qs},
        // A long s is no "s" in an end tag.
        {u"<style>a</\u017Ftyle>b</style>c"_qs, u"c"_qs},
        {u"a\uf8feb"_qs, u"a\ufffdb"_qs},
        {u"<a href=\"x>y\">link</a> text"_qs, u"link text"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(SpellHtmlText::HtmlToText(c.html)).toStdString(), c.text.toStdString()) << c.html.toStdString();
}

TEST(SpellHtmlText, CacheKeepsTextsAndStaysBounded)
{
    // The cache is shared by the whole process, so it is cleared before anything is counted.
    HtmlTextCache& cache = SpellHtmlText::Cache();
    cache.Clear();
    EXPECT_EQ(SpellHtmlText::HtmlToText(u"<b>One</b>"_qs), u"One"_qs);
    // How many entries one conversion makes is left open. What matters is that converting the same
    // HTML again adds none.
    const qsizetype entries = cache.Count();
    EXPECT_GE(entries, 1);
    EXPECT_EQ(SpellHtmlText::HtmlToText(u"<b>One</b>"_qs), u"One"_qs);
    EXPECT_EQ(cache.Count(), entries);
    // Many large fragments: the oldest go, the newest stay.
    const QString block(300 * 1024, u'x');
    // Each key is a little longer than 300 * 1024 = 307200 characters, and 40 of them come to over
    // 12 million, with as many again in the stored texts. That is enough to push out the first
    // entry.
    for (int i = 0; i < 40; ++i)
        cache.Store(block + QString::number(i), block);
    EXPECT_LE(cache.Chars(), HtmlTextCache::kMaxChars);
    QString text;
    EXPECT_TRUE(cache.Find(block + u"39"_qs, text));
    EXPECT_FALSE(cache.Find(block + u"0"_qs, text));
    // Tiny entries with empty texts test the other limit: ten more than allowed are stored, and
    // the count must stop exactly at kMaxEntries.
    for (int i = 0; i < HtmlTextCache::kMaxEntries + 10; ++i)
        cache.Store(QString::number(i), QString());
    EXPECT_EQ(cache.Count(), HtmlTextCache::kMaxEntries);
    // Clearing must reset the character total along with the entries, or later entries would be
    // dropped too early.
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Chars(), 0);
}

TEST(SpellHtmlText, MarkerSpansAreUnwrappedInAnySpelling)
{
    struct Case {
        QString html;
        QString unwrapped;
    };
    // The first row has a plain span inside the marker: its end tag must pair with its own start,
    // so that the marker loses the outer </span>. The others vary quotes, letter case and the
    // blank after the tag name, nest two markers, or leave one open.
    const Case cases[] = {
        {u"<span id=\"spell_internalselection12\">a <span>b</span> c</span> d"_qs, u"a <span>b</span> c d"_qs},
        {u"<SPAN id=spell_internalselection7>a</SPAN>"_qs, u"a"_qs},
        {u"<span\r\nid='spell_internalselection7'><b>x</b></span>"_qs, u"<b>x</b>"_qs},
        {u"<span id=\"spell_internalselection1\"><span id=\"spell_internalselection2\">x</span></span>"_qs, u"x"_qs},
        // Never closed: the start goes, the rest stays.
        {u"<span id=\"spell_internalselection3\">open"_qs, u"open"_qs},
    };
    for (const Case& c : cases) {
        // RemoveMarkerSpans changes the string in place and returns whether it removed anything,
        // so it works on a copy of the constant row.
        QString html = c.html;
        EXPECT_TRUE(SpellHtmlText::RemoveMarkerSpans(html)) << c.html.toStdString();
        EXPECT_EQ(html, c.unwrapped);
    }
    // A user's own ids that only look alike stay.
    for (QString html : {u"<span id=\"spell_internalselection_mine\">x</span>"_qs,
                         u"<span id=\"spell_internalselection4\" class=\"keep\">x</span>"_qs,
                         u"<div id=\"spell_internalselection5\">x</div>"_qs}) {
        const QString before = html;
        // A marker must be a span whose id is the prefix followed by digits, with no other
        // attribute. Each of these breaks one of those conditions.
        EXPECT_FALSE(SpellHtmlText::RemoveMarkerSpans(html));
        EXPECT_EQ(html, before);
    }
}

TEST(SpellHtmlText, RewriteKeepsCommentsStylesAndAttributeCase)
{
    // Script goes with its content, while comments and style blocks stay as written. The tag name
    // A becomes lower case, but attribute names and values keep their case, since a path such as
    // Files/Doc.HTML may depend on it.
    EXPECT_EQ(SpellHtmlText::StripHtmlForRewrite(
                  u"<!-- Note --><STYLE>P { Color: Red }</STYLE><A HREF=\"Files/Doc.HTML\" ID=\"BodyText\">X</A>"
                  "<script>alert(1)</script>"_qs),
              u"<!-- Note --><STYLE>P { Color: Red }</STYLE><a HREF=\"Files/Doc.HTML\" ID=\"BodyText\">X</a>"_qs);
}

// A document of either kind whose body the tests set and read.
enum class Kind { Headless, Live };

// Gives the parsed document and the one in the real editor the same interface, so that each case
// can run on both. The HTML is set and read through the body element, which is fetched anew each
// time.
class TestDocument {
public:
    explicit TestDocument(Kind kind)
    {
        // No editor is created for this kind, so m_editor stays null.
        if (kind == Kind::Headless) {
            EXPECT_EQ(HeadlessDocument::Create(u"<html><body></body></html>"_qs, m_document.Out()), S_OK);
            return;
        }
        // The live editor loads from a file, which is closed before Navigate so that its content
        // is on disk. Design mode and the document pointer come after loading has finished, for
        // which up to 30000 ms are allowed. The checks are EXPECTs because an ASSERT cannot return
        // from a constructor.
        const QString path = HtmlTest::NewFolder() + u"/letter.html"_qs;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>");
        file.close();
        m_editor = std::make_unique<CHtmlEditCtrl2>();
        m_editor->resize(640, 300);
        m_editor->show();
        m_editor->Navigate(path);
        EXPECT_TRUE(m_editor->WaitUntilComplete(30000));
        EXPECT_TRUE(m_editor->SetDesignMode(TRUE));
        EXPECT_EQ(m_editor->GetDocument(m_document.Out()), S_OK);
    }

    IHTMLDocument2* Get() const { return m_document.Get(); }
    CHtmlEditCtrl2* Editor() const { return m_editor.get(); }
    HtmlPtr<IHTMLElement> Body() const
    {
        HtmlPtr<IHTMLElement> body;
        m_document->get_body(body.Out());
        return body;
    }
    void SetBody(const QString& html)
    {
        BSTR text = QStringToBstr(html);
        EXPECT_EQ(Body()->put_innerHTML(text), S_OK);
        // The caller keeps ownership of a string passed in, so it is freed here; BodyHtml likewise
        // frees the one it receives.
        SysFreeString(text);
    }
    QString BodyHtml() const
    {
        BSTR html = nullptr;
        Body()->get_innerHTML(&html);
        const QString text = FromBstr(html);
        SysFreeString(html);
        return text;
    }
    // Selects the content of the n-th element with the tag.
    void SelectContent(const QString& tag, int n)
    {
        HtmlPtr<IHTMLElementCollection> all;
        HtmlPtr<IHTMLElementCollection> tagged;
        HtmlPtr<IHTMLElement> element;
        HtmlPtr<IHTMLSelectionObject> selection;
        HtmlPtr<IHTMLTxtRange> range;
        ASSERT_EQ(m_document->get_all(all.Out()), S_OK);
        VARIANT name;
        VariantInit(&name);
        // The string belongs to the VARIANT from here on, and VariantClear frees it.
        name.vt = VT_BSTR;
        name.bstrVal = QStringToBstr(tag);
        ASSERT_EQ(all->tags(name, tagged.Out()), S_OK);
        VariantClear(&name);
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = n;
        // The same number is given as name and as index; it counts from 0, so 0 picks the first
        // element with the tag.
        ASSERT_EQ(tagged->item(index, index, element.Out()), S_OK);
        // Success alone does not prove that an element was found, so the pointer is checked before
        // it is used.
        ASSERT_TRUE(element);
        ASSERT_EQ(m_document->get_selection(selection.Out()), S_OK);
        ASSERT_EQ(selection->createRange(range.Out()), S_OK);
        ASSERT_EQ(range->moveToElementText(element.Get()), S_OK);
        ASSERT_EQ(range->select(), S_OK);
    }

private:
    // The order of these two members matters: they are destroyed in reverse, so the document
    // pointer is released while the editor still exists.
    std::unique_ptr<CHtmlEditCtrl2> m_editor;
    HtmlPtr<IHTMLDocument2> m_document;
};

// Each case runs once per document kind. Corrected tests the rewriting alone, without a dialog;
// Check drives the whole spelling dialog over the same document.
class SpellHtmlDocument : public testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite()
    {
        // The application comes first, because Qt widgets cannot be created without one.
        HtmlTest::EnsureApplication();
        DialogTest::Prepare();
        SpellTest::Prepare();
    }

    void SetUp() override
    {
        m_document = std::make_unique<TestDocument>(GetParam());
        DialogService::SetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        // The module frees its memory while the document still exists; the document goes last.
        SpellFreeMemory();
        DialogService::SetPresenter(nullptr);
        m_document.reset();
    }

    // The body after the sentence old (found in the visible text) became now.
    QString Corrected(const QString& body, const QString& old, const QString& now)
    {
        m_document->SetBody(body);
        // The body is read back and not taken from the argument, because the document may write
        // the HTML in another form, and the position below must fit the text of what is really
        // there.
        const QString html = m_document->BodyHtml();
        // Breaks are taken out so that the sentence can be found as plain text, and start and
        // old.size() are offsets into this same string. For "a teh b" in a single paragraph these
        // are 0 and 7.
        const QString text = SpellHtmlText::WithoutBreaks(SpellHtmlText::HtmlToText(html));
        const qsizetype start = text.indexOf(old);
        EXPECT_GE(start, 0) << text.toStdString();
        m_document->SetBody(
            SpellHtmlRewrite::Apply(SpellHtmlText::StripHtmlForRewrite(html), text, start, old.size(), now, IsDelimiter));
        return m_document->BodyHtml();
    }

    // Runs the check of the document; action acts in the dialog, which must end. Whether
    // the dialog came up. (The live document answers through the event loop, so the
    // dialog is waited for rather than caught by the first event.)
    bool Check(const std::function<void(QWidget*)>& action)
    {
        bool shown = false;
        QTimer timer;
        // The timer looks for the dialog every 20 ms, for as long as the check runs its event
        // loop.
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Other modal windows, such as a message box, have no text box named 1012 and are
            // passed over.
            if (shown || !modal || !modal->findChild<QPlainTextEdit*>(u"1012"_qs))
                return;
            // Set before the action runs, because clicks in the dialog may process events;
            // together with stopping the timer this keeps the action from being started twice.
            shown = true;
            timer.stop();
            action(modal);
            if (modal->isVisible()) {
                ADD_FAILURE() << "still open at " << Box(modal)->toPlainText().toStdString();
                Button(modal, "1022")->click();
            }
        });
        // The timer has to run before the check starts, since SpellCheckHtml does not return while
        // its dialog is open.
        timer.start();
        SpellCheckHtml(m_document->Get(), 0);
        return shown;
    }
    static QPushButton* Button(QWidget* dialog, const char* id)
    {
        return dialog->findChild<QPushButton*>(QLatin1String(id));
    }
    static QPlainTextEdit* Box(QWidget* dialog) { return dialog->findChild<QPlainTextEdit*>(u"1012"_qs); }
    // Returns nothing because ASSERT needs a void function. When the suggestion is missing, the
    // failure is recorded but the case goes on.
    static void Choose(QWidget* dialog, const QString& suggestion)
    {
        auto* list = dialog->findChild<QListWidget*>(u"1023"_qs);
        const QList<QListWidgetItem*> found = list->findItems(suggestion, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << suggestion.toStdString();
        list->setCurrentItem(found.first());
    }

    std::unique_ptr<TestDocument> m_document;
    ScriptedDialogPresenter m_presenter;
};

TEST_P(SpellHtmlDocument, CorrectionsChangeOnlyTheChangedWords)
{
    struct Case {
        QString body;
        QString old;
        QString now;
        QString expected;
    };
    // Sentences are matched by words. In the split word, "wo" and "rdd" form "wordd"; the new word
    // is written where the old one began, and the emptied <i></i> stays. A typed "&lt;" is text
    // and so becomes "&amp;lt;". When b is removed, c moves into the bold tags that held it.
    const Case cases[] = {
        // A corrected bold word stays bold.
        {u"<p>The <b>housse</b> was sunny.</p>"_qs, u"The housse was sunny."_qs, u"The house was sunny."_qs,
         u"<p>The <b>house</b> was sunny.</p>"_qs},
        // Unchanged words keep their HTML, entities included.
        {u"<p>Caf&eacute; &amp; <i>teh</i> <u>bar</u>&nbsp;now</p>"_qs, u"Caf\u00e9 & teh bar\u00a0now"_qs,
         u"Caf\u00e9 & the bar\u00a0now"_qs, u"<p>Caf\u00e9 &amp; <i>the</i> <u>bar</u>&nbsp;now</p>"_qs},
        {u"<p>one&nbsp;twoo three</p>"_qs, u"one\u00a0twoo three"_qs, u"one\u00a0two three"_qs,
         u"<p>one&nbsp;two three</p>"_qs},
        // Blanks the HTML collapses stay as they were.
        {u"<p>one   \n  twoo\n three</p>"_qs, u"one twoo three"_qs, u"one two three"_qs,
         u"<p>one   \n  two\n three</p>"_qs},
        // A word split by tags keeps the tags that stood inside it.
        {u"<p>wo<i>rdd</i> here</p>"_qs, u"wordd here"_qs, u"word here"_qs, u"<p>word<i></i> here</p>"_qs},
        // Typed markup characters are text.
        {u"<p>a teh b</p>"_qs, u"a teh b"_qs, u"a <the> & b"_qs, u"<p>a &lt;the&gt; &amp; b</p>"_qs},
        {u"<p>x teh y</p>"_qs, u"x teh y"_qs, u"x &lt; y"_qs, u"<p>x &amp;lt; y</p>"_qs},
        // Styles, comments and case-sensitive attributes stay.
        {u"<style>p { color: red }</style><!-- note --><p>Teh end.</p>"_qs, u"Teh end."_qs, u"The end."_qs,
         u"<style>p { color: red }</style><!-- note --><p>The end.</p>"_qs},
        {u"<p><a href=\"Files/Doc.HTML\" id=\"BodyText\">Teh link</a> here</p>"_qs, u"Teh link here"_qs,
         u"The link here"_qs, u"<p><a href=\"Files/Doc.HTML\" id=\"BodyText\">The link</a> here</p>"_qs},
        // Raw-text elements stay whole: their text is never cut or rewritten.
        {u"<div>Teh <xmp>a <b>teh</b></xmp> cta</div>"_qs, u"Teh cta"_qs, u"The cat"_qs,
         u"<div>The <xmp>a <b>teh</b></xmp> cat</div>"_qs},
        {u"<div>Teh <textarea>a &lt;/b&gt; teh</textarea> cta</div>"_qs, u"Teh cta"_qs, u"The cat"_qs,
         u"<div>The <textarea>a &lt;/b&gt; teh</textarea> cat</div>"_qs},
        // Words added and removed.
        {u"<p>a <b>b</b> c.</p>"_qs, u"a b c."_qs, u"a b c d."_qs, u"<p>a <b>b</b> c d.</p>"_qs},
        {u"<p>a <b>b</b> c.</p>"_qs, u"a b c."_qs, u"a c."_qs, u"<p>a <b>c</b>.</p>"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Corrected(c.body, c.old, c.now), c.expected) << c.body.toStdString();
}

TEST_P(SpellHtmlDocument, SentencesEndAtStopsAndAtBlockAndLineBreaks)
{
    // Four ways for a sentence to end: the end of a paragraph without a stop, a full stop, a <br>,
    // and the end of the text. The dots inside the address must not end one.
    m_document->SetBody(u"<p>hello wrold</p><p>the cat <b>sta</b> on the mat. the dgo<br>ran fast http://a.b.c nwo</p>"_qs);
    QStringList stops;
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_TRUE(Check([&](QWidget* dialog) {
        // The limit of four keeps a dialog that fails to move on from looping for ever; Check then
        // reports it as still open.
        for (int i = 0; i < 4 && dialog->isVisible(); ++i) {
            stops << Box(dialog)->toPlainText();
            Button(dialog, "1014")->click();
        }
    }));
    EXPECT_EQ(stops, (QStringList{u"hello wrold"_qs, u"the cat sta on the mat."_qs, u"the dgo"_qs,
                                  u"ran fast http://a.b.c nwo"_qs}));
}

TEST_P(SpellHtmlDocument, ChangeKeepsTheMarkupAndUndoRestoresTheBody)
{
    const QString original = u"<p>We went <b>hoem</b> now.</p><p>It was sunny</p>"_qs;
    m_document->SetBody(original);
    // Undo is compared with the body as the document writes it, which need not match the original
    // letter for letter.
    const QString before = m_document->BodyHtml();
    EXPECT_TRUE(Check([&](QWidget* dialog) {
        EXPECT_EQ(Box(dialog)->toPlainText(), u"We went hoem now."_qs);
        Choose(dialog, u"home"_qs);
        Button(dialog, "1017")->click();
        // The new word stands inside the same bold tags, and the paragraph after it is untouched.
        EXPECT_EQ(m_document->BodyHtml(), u"<p>We went <b>home</b> now.</p><p>It was sunny</p>"_qs);
        Button(dialog, "1021")->click();
        EXPECT_EQ(m_document->BodyHtml(), before);
        EXPECT_EQ(Box(dialog)->toPlainText(), u"We went hoem now."_qs);
        Button(dialog, "1022")->click();
    }));
}

TEST_P(SpellHtmlDocument, ASelectionIsWrappedOnceAndUnwrappedOnTheNextCheck)
{
    // "Teh" stands outside the selected div, so a check that ignored the selection would stop
    // there first. The two blanks before hoem must not show up in the dialog's sentence.
    m_document->SetBody(u"<p>Teh cat sat.</p><div><b>  hoem</b> dog ran.</div>"_qs);
    m_document->SelectContent(u"div"_qs, 0);
    // After the selection the dialog asks whether to check the rest: no.
    m_presenter.AnswerNextBox(IDNO);
    EXPECT_TRUE(Check([&](QWidget* dialog) {
        EXPECT_EQ(Box(dialog)->toPlainText(), u"hoem dog ran."_qs);
        Choose(dialog, u"home"_qs);
        Button(dialog, "1017")->click();
    }));
    const QString once = m_document->BodyHtml();
    // The marker span is left in the body after the check. It encloses the whole content of the
    // div, inside the div's own tags, and the leading blanks have become non-breaking ones.
    EXPECT_EQ(once.count(u"spell_internalselection"_qs), 1) << once.toStdString();
    EXPECT_TRUE(once.startsWith(u"<p>Teh cat sat.</p><div><span id=\"spell_internalselection"_qs)) << once.toStdString();
    EXPECT_TRUE(once.endsWith(u"\"><b>&nbsp;&nbsp;home</b> dog ran.</span></div>"_qs)) << once.toStdString();

    m_document->SelectContent(u"div"_qs, 0);
    m_presenter.AnswerNextBox(IDNO);
    // The selection now reads "home dog ran." and has no error left, so no dialog comes up.
    bool shown = Check([](QWidget*) {});
    EXPECT_FALSE(shown);
    const QString twice = m_document->BodyHtml();
    // Still one marker, so the old span was taken out before a new one was set. The bodies must
    // differ as well, which rules out that the first span was simply left in place.
    EXPECT_EQ(twice.count(u"spell_internalselection"_qs), 1) << twice.toStdString();
    EXPECT_NE(twice, once);
}

// The function names the two runs. Test names may hold only letters, digits and underscores, and
// each must be unique.
INSTANTIATE_TEST_SUITE_P(Documents, SpellHtmlDocument, testing::Values(Kind::Headless, Kind::Live),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Headless ? "Headless" : "LiveEditor";
                         });
} // namespace
