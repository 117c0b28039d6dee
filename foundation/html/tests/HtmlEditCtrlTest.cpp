/*
 * Drives a CHtmlEditCtrl2 through typing, formatting, links, pictures, the clipboard and its
 * dialogs, and judges the results mainly by the HTML it gives back. The fixture shows a small page
 * in design mode for each of its tests, so they share no editor state. Type() goes in through key
 * events as a user would, while TextLength() and Html() read the document back. Dialog tests arm
 * WhenOpen() before the call that opens the dialog, since that call does not return until the
 * dialog closes. The last test needs no view and checks the clipboard header's byte offsets.
 */
#include "HtmlTestApp.h"

#include "foundation/CLang.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/HtmlAddressDialog.h"
#include "foundation/html/HtmlClipboard.h"
#include "foundation/html/HtmlFindDialog.h"
#include "foundation/html/HtmlSourceDialog.h"
#include "foundation/html/document/tests/DocumentInterfaceChecks.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {
class HtmlEditor : public testing::Test {
protected:
    // gtest runs this before it builds the first fixture object, so the application exists by the
    // time the editor member, a widget, is constructed.
    static void SetUpTestSuite() { HtmlTest::EnsureApplication(); }

    void SetUp() override
    {
        const QString path = HtmlTest::NewFolder() + u"/letter.html"_qs;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The page carries what the tests look for: a paragraph with a known id, body attributes
        // in different notations, and a.png twice to show how duplicates are treated.
        file.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                   "<body bgcolor=\"#fafafa\" text=\"16711680\" background=\"paper.png\" style=\"margin: 4px;\">"
                   "<p id=\"first\">Start</p><img src=\"a.png\"><img src=\"b.png\"><img src=\"a.png\"></body></html>");
        file.close();
        editor.resize(640, 400);
        editor.show();
        editor.Navigate(path);
        // Navigation finishes later, so design mode is switched on after the page is complete.
        ASSERT_TRUE(editor.WaitUntilComplete(30000));
        ASSERT_TRUE(editor.SetDesignMode(TRUE));
        // Focus once: the engine puts back the last selection whenever the view gets focus.
        Input()->setFocus();
    }

    // Key events must go to the widget that takes the input: the focus proxy when the view has
    // one, otherwise the view itself.
    QWidget* Input() { return editor.focusProxy() ? editor.focusProxy() : &editor; }

    // Types as a person does, into the view's input widget.
    void Type(const QString& text)
    {
        // The caret must be collapsed here. Replacing a selection would make the text grow by less
        // than was typed, and the wait below would fail.
        QWidget* input = Input();
        // Measured before the first key, as the awaited length is this plus the typed characters.
        // Both sides count UTF-16 units.
        const int lengthBefore = TextLength();
        for (const QChar c : text) {
            // The key code of a letter is that of its capital, so a is sent with 65, while the
            // event's text keeps the case that was typed.
            const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(input, &press);
            QCoreApplication::sendEvent(input, &release);
        }
        // Keys and scripts reach the engine on different channels: wait until the text has
        // taken every typed character in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return TextLength() == lengthBefore + text.size(); }, 10000))
            << "typed text did not arrive: " << text.toStdString();
    }

    int TextLength()
    {
        // Asks the page through a script. Type() repeats this while it waits, so a length that
        // lags behind the keys is simply read again.
        QVariant length;
        editor.RunScript(u"document.body.textContent.length"_qs, &length);
        return length.toInt();
    }

    QString Html()
    {
        QString html;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(editor.GetDocumentHTML(html, TRUE), S_OK);
        return html;
    }

    CHtmlEditCtrl2 editor;
};
} // namespace

TEST_F(HtmlEditor, EditsAsAPersonDoesAndGivesTheHtmlBack)
{
    EXPECT_TRUE(editor.GetDesignMode());
    ASSERT_EQ(editor.MoveCaret(1, 0), S_OK);
    // With nothing selected, Bold() sets the style of what is typed next. The second call turns it
    // off again, so the run ends after the typed words.
    ASSERT_EQ(editor.Bold(), S_OK);
    EXPECT_TRUE(editor.IsBold());
    Type(u" Zażółć gęślą jaźń"_qs);
    ASSERT_EQ(editor.Bold(), S_OK);
    EXPECT_FALSE(editor.IsBold());
    // The typed leading space reads back as a non-breaking one, so the expected text spells it as
    // &nbsp;.
    EXPECT_TRUE(Html().contains(u"<b>&nbsp;Zażółć gęślą jaźń</b>"_qs)) << Html().toStdString();

    ASSERT_EQ(editor.PasteHtml(u"<p id=\"list\">Łódź</p>"_qs, FALSE), S_OK);
    ASSERT_EQ(editor.UnorderList(), S_OK);
    EXPECT_TRUE(Html().contains(u"<ul><li>"_qs) && Html().contains(u"Łódź</li></ul>"_qs)) << Html().toStdString();
    // One Undo() is enough to take the list away, so OrderList() below starts with no list around
    // the text.
    ASSERT_EQ(editor.Undo(), S_OK);
    EXPECT_FALSE(Html().contains(u"<ul>"_qs));
    ASSERT_EQ(editor.OrderList(), S_OK);
    EXPECT_TRUE(Html().contains(u"<ol>"_qs));

    // Colour, face and size act on the selection. With the whole document selected, the getters
    // have one uniform answer to give.
    ASSERT_EQ(editor.SelectAll(), S_OK);
    ASSERT_EQ(editor.SetForeColor(COLORREF(0x0000FF)), S_OK); // red in 0x00BBGGRR
    ASSERT_EQ(editor.SetFontFace(u"Liberation Serif"_qs), S_OK);
    ASSERT_EQ(editor.SetFontSize(5), S_OK);
    QString face;
    EXPECT_EQ(editor.GetFontFace(face), S_OK);
    // A family name with a space may come back in quotes, so these are dropped before comparing.
    EXPECT_EQ(face.remove(u'"'), u"Liberation Serif"_qs);
    short size = 0;
    EXPECT_EQ(editor.GetFontSize(size), S_OK);
    EXPECT_EQ(size, 5);
    const QString html = Html();
    // Red may be written as a colour attribute or as a style, and either will do.
    EXPECT_TRUE(html.contains(u"color=\"#ff0000\""_qs) || html.contains(u"rgb(255, 0, 0)"_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"Liberation Serif"_qs));

    ASSERT_EQ(editor.MoveCaret(1, 0), S_OK);
    ASSERT_EQ(editor.InsertImage(u"cid:logo@calvoro"_qs), S_OK);
    Type(u"link"_qs);
    // The 2 counts from the caret: back over the four letters of link, which the script then
    // selects by extending forward four times.
    ASSERT_EQ(editor.MoveCaret(2, -4), S_OK);
    ASSERT_EQ(editor.RunScript(u"for (let i = 0; i < 4; ++i) getSelection().modify('extend', 'forward', 'character'); true"_qs), S_OK);
    // An address given here is used directly, without the dialog, and its non-ASCII letter is
    // expected back unescaped.
    ASSERT_EQ(editor.CreateLink(u"https://example.com/ą"_qs), S_OK);
    EXPECT_TRUE(Html().contains(u"<img src=\"cid:logo@calvoro\">"_qs)) << Html().toStdString();
    EXPECT_TRUE(Html().contains(u"href=\"https://example.com/ą\">link</a>"_qs)) << Html().toStdString();
    HtmlTest::SaveScreenshot(&editor, u"html_editor"_qs);
}

TEST_F(HtmlEditor, BodyPropertiesAndDesignMode)
{
    QString value;
    EXPECT_EQ(editor.GetBodyBgColor(value), S_OK);
    EXPECT_EQ(value, u"#fafafa"_qs);
    EXPECT_EQ(editor.GetBodyTextColor(value), S_OK);
    // Attributes come back as the page wrote them, so this stays a decimal string and is not
    // turned into a colour.
    EXPECT_EQ(value, u"16711680"_qs);
    EXPECT_EQ(editor.GetBodyBackground(value), S_OK);
    EXPECT_EQ(value, u"paper.png"_qs);
    EXPECT_EQ(editor.SetBodyBackground(u"cid:paper2"_qs), S_OK);
    EXPECT_EQ(editor.GetBodyBackground(value), S_OK);
    EXPECT_EQ(value, u"cid:paper2"_qs);
    EXPECT_EQ(editor.GetBodyCssText(value), S_OK);
    EXPECT_EQ(value, u"margin: 4px;"_qs);
    EXPECT_EQ(editor.GetDocumentCharset(value), S_OK);
    // The page wrote the name in lower case, but it is reported as UTF-8.
    EXPECT_EQ(value, u"UTF-8"_qs);
    EXPECT_EQ(editor.SetDocumentCharset(u"utf-8"_qs), S_OK);
    // Another charset is refused with a failure code, and failing HRESULTs are negative.
    EXPECT_LT(editor.SetDocumentCharset(u"iso-8859-2"_qs), 0);
    QStringList sources;
    ASSERT_EQ(editor.GetImageSources(sources), S_OK);
    // Sources are listed in document order with duplicates kept, so a.png appears twice.
    EXPECT_EQ(sources, (QStringList{u"a.png"_qs, u"b.png"_qs, u"a.png"_qs}));
    // Both pictures with the old address must change, not just the first, while b.png between them
    // stays.
    ASSERT_EQ(editor.ReplaceImageSource(u"a.png"_qs, u"c.png"_qs), S_OK);
    sources.clear();
    editor.GetImageSources(sources);
    EXPECT_EQ(sources, (QStringList{u"c.png"_qs, u"b.png"_qs, u"c.png"_qs}));
    // The comparison is case-sensitive: On counts and on does not.
    EXPECT_TRUE(CHtmlEditCtrl2::IsDesignModeOn(u"On"_qs));
    EXPECT_FALSE(CHtmlEditCtrl2::IsDesignModeOn(u"on"_qs));
    EXPECT_TRUE(editor.SetDesignMode(FALSE));
    EXPECT_FALSE(editor.GetDesignMode());
    // Outside design mode the editing commands are not enabled and are not carried out.
    EXPECT_EQ(editor.Bold(), E_FAIL);
}

TEST_F(HtmlEditor, LineBreaksBlockFormatsAndFileSize)
{
    QStringList names;
    ASSERT_EQ(editor.GetBlockFormatNames(names), S_OK);
    EXPECT_TRUE(names.contains(u"h1"_qs) && names.contains(u"pre"_qs) && names.contains(u"p"_qs));
    // Where 0 is the start of the document, so the format turns the first paragraph into the
    // heading.
    ASSERT_EQ(editor.MoveCaret(0, 0), S_OK);
    ASSERT_EQ(editor.SetBlockFormat(u"h1"_qs), S_OK);
    // Two characters on from the start lies between St and art, where the break must appear. The
    // check for <p makes sure that no new paragraph was begun instead.
    ASSERT_EQ(editor.MoveCaret(2, 2), S_OK);
    ASSERT_EQ(editor.LineBreakNormal(), S_OK);
    const QString html = Html();
    EXPECT_TRUE(html.contains(u">St<br>art</h1>"_qs) && !html.contains(u"<p"_qs)) << html.toStdString();
    // This is the size in bytes of the file on disk, so the edits above do not change it.
    EXPECT_EQ(editor.GetDocumentFileSize(), unsigned(QFileInfo(editor.url().toLocalFile()).size()));
    // Outside design mode the formats cannot be used and are not listed.
    ASSERT_TRUE(editor.SetDesignMode(FALSE));
    // Emptied first, so that the check below shows the failed call added nothing.
    names.clear();
    EXPECT_EQ(editor.GetBlockFormatNames(names), E_FAIL);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(editor.LineBreakNormal(), E_FAIL);
}

TEST_F(HtmlEditor, ShownDocumentAnswersTheDocumentInterfaces)
{
    const QString path = HtmlTest::NewFolder() + u"/checked.html"_qs;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(DocumentChecks::kCheckedPage);
    file.close();
    editor.Navigate(path);
    ASSERT_TRUE(editor.WaitUntilComplete(30000));
    HtmlPtr<IHTMLDocument2> document;
    ASSERT_EQ(editor.GetDocument(document.Out()), S_OK);
    DocumentChecks::CheckDocument(document.Get());
    // Once another page is shown the old document answers nothing.
    editor.Navigate(path);
    ASSERT_TRUE(editor.WaitUntilComplete(30000));
    HtmlPtr<IHTMLElement> body;
    // The old pointer is still held and may be called, but it reports failure even though the same
    // address was loaded again. A new one has to be fetched after each navigation.
    EXPECT_EQ(document->get_body(body.Out()), E_FAIL);
    HtmlPtr<IHTMLDocument2> fresh;
    ASSERT_EQ(editor.GetDocument(fresh.Out()), S_OK);
    EXPECT_EQ(fresh->get_body(body.Out()), S_OK);
    EXPECT_TRUE(body);
}

// Writing the inner HTML of a long message changes only the children that differ, so the
// view lays out one paragraph again rather than the whole message; the HTML reads back as
// written.
TEST_F(HtmlEditor, InnerHtmlReplacesOnlyTheChildrenThatChanged)
{
    HtmlPtr<IHTMLDocument2> document;
    ASSERT_EQ(editor.GetDocument(document.Out()), S_OK);
    HtmlPtr<IHTMLElement> body;
    ASSERT_EQ(document->get_body(body.Out()), S_OK);
    // Writes and reads back at once, so each step also checks that kept and new children add up to
    // exactly the given HTML.
    const auto write = [&](const QString& html) {
        const DocumentChecks::Bstr text(html);
        ASSERT_EQ(body->put_innerHTML(text.value), S_OK);
        EXPECT_EQ(DocumentChecks::Text([&](BSTR* out) { return body->get_innerHTML(out); }), html);
    };
    // An element taken before the write is still in the body when it stayed the same.
    const auto attached = [](const HtmlPtr<IHTMLElement>& element) {
        // An element that was taken out of the body has no parent. The call still succeeds and
        // leaves the pointer empty.
        HtmlPtr<IHTMLElement> parent;
        EXPECT_EQ(element->get_parentElement(parent.Out()), S_OK);
        return bool(parent);
    };
    write(u"<p id=\"a\">One</p><p id=\"b\">Two</p><p id=\"c\">Three</p>"_qs);
    const HtmlPtr<IHTMLElement> a = DocumentChecks::ById(document.Get(), u"a"_qs);
    const HtmlPtr<IHTMLElement> b = DocumentChecks::ById(document.Get(), u"b"_qs);
    const HtmlPtr<IHTMLElement> c = DocumentChecks::ById(document.Get(), u"c"_qs);
    ASSERT_TRUE(a && b && c);
    // Just b differs, and a text node is new in front of c. So a and c must be the very elements
    // taken earlier, c even though it moves from third child to fourth.
    write(u"<p id=\"a\">One</p><p id=\"b\">Too <b>bold</b></p>text<p id=\"c\">Three</p>"_qs);
    EXPECT_TRUE(attached(a));
    EXPECT_FALSE(attached(b));
    EXPECT_TRUE(attached(c));
    // Fewer children, and none.
    write(u"<p id=\"c\">Three</p>"_qs);
    write(QString());
}

TEST_F(HtmlEditor, CaretMovesAndPastesAtIt)
{
    // Where 1 puts the caret at the end whatever the count.
    ASSERT_EQ(editor.MoveCaret(1, -3), S_OK);
    ASSERT_EQ(editor.PasteHtml(u"<i>end</i>"_qs, FALSE), S_OK);
    EXPECT_TRUE(Html().contains(u"<i>end</i></body>"_qs) || Html().contains(u"<i>end</i></p></body>"_qs)) << Html().toStdString();
    // Where 0 ignores its count too: seven characters on would be past Start, yet the A lands in
    // front of it.
    ASSERT_EQ(editor.MoveCaret(0, 7), S_OK);
    Type(u"A"_qs);
    EXPECT_TRUE(Html().contains(u"<p id=\"first\">AStart"_qs)) << Html().toStdString();
    // From behind the A, two characters forward ends after St, so the dash gives ASt-art.
    ASSERT_EQ(editor.MoveCaret(2, 2), S_OK);
    Type(u"-"_qs);
    EXPECT_TRUE(Html().contains(u"ASt-art"_qs)) << Html().toStdString();
}

TEST_F(HtmlEditor, CopyingWritesHtmlAndTextOrNothing)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(u"before"_qs);
    // An empty selection copies nothing and leaves the clipboard alone.
    ASSERT_EQ(editor.MoveCaret(0, 0), S_OK);
    EXPECT_EQ(editor.CopySelectionToClipboard(FALSE), E_FAIL);
    EXPECT_EQ(clipboard->text(), u"before"_qs);
    ASSERT_EQ(editor.RunScript(u"getSelection().selectAllChildren(document.getElementById('first')); true"_qs), S_OK);
    // TRUE also removes the selection, which makes this a cut, and the last check finds the word
    // gone.
    EXPECT_EQ(editor.CopySelectionToClipboard(TRUE), S_OK);
    EXPECT_EQ(clipboard->text(), u"Start"_qs);
    // The HTML sits between the fragment marks on a line of its own, the same layout as in the
    // test of BuildHtmlClipboardDescription(), while the plain text is the bare word.
    EXPECT_TRUE(QString::fromUtf8(clipboard->mimeData()->data(u"text/html"_qs)).contains(u"<!--StartFragment -->\r\nStart\r\n"_qs));
    EXPECT_FALSE(Html().contains(u">Start<"_qs));
}

namespace {
// Hands the first dialog of a type that is shown to an action, once its own loop runs.
class DialogWatcher : public QObject {
public:
    explicit DialogWatcher(std::function<bool(QObject*)> shown) : m_shown(std::move(shown)) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of its objects in general, so
        // m_shown picks out the dialog, and its true answer ends the watch.
        if (event->type() == QEvent::Show && m_shown(object)) {
            // Removed at once, so that a later dialog of the same type is left to the next
            // watcher. Deletion waits for the event loop because this object's own method is still
            // running.
            qApp->removeEventFilter(this);
            deleteLater();
        }
        // False lets the event go on to the dialog, which still has to be shown.
        return false;
    }

private:
    std::function<bool(QObject*)> m_shown;
};

// Call this before the dialog opens. The zero timer fires from the event loop, when the dialog's
// own loop is running and accept() or reject() can end it. The dialog is the timer's context, so
// the action is dropped if the dialog goes first.
template <typename Dialog>
void WhenOpen(const std::function<void(Dialog*)>& act)
{
    qApp->installEventFilter(new DialogWatcher([act](QObject* object) {
        auto* dialog = qobject_cast<Dialog*>(object);
        if (dialog)
            QTimer::singleShot(0, dialog, [act, dialog] { act(dialog); });
        return dialog != nullptr;
    }));
}
} // namespace

TEST_F(HtmlEditor, OurDialogsAskForAddressesFindTextAndShowTheSource)
{
    // The checks compare English titles and texts, so that language is loaded first.
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(LANGUAGES_DIR "/English.lan")));
    ASSERT_EQ(editor.RunScript(u"getSelection().selectAllChildren(document.getElementById('first')); true"_qs), S_OK);
    WhenOpen<HtmlAddressDialog>([](HtmlAddressDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Insert link"_qs);
        QPushButton* ok = dialog->findChild<QPushButton*>();
        // With no address entered yet, the button must be disabled.
        EXPECT_TRUE(ok && !ok->isEnabled());
        // The spaces around the address are there to be trimmed; the link checked below has none.
        dialog->SetAddress(u" https://example.com/łąka "_qs);
        dialog->accept();
    });
    ASSERT_EQ(editor.CreateLink(QString()), S_OK);
    EXPECT_TRUE(Html().contains(u"<a href=\"https://example.com/łąka\">Start</a>"_qs)) << Html().toStdString();

    // A cancelled dialog changes nothing.
    ASSERT_EQ(editor.MoveCaret(1, 0), S_OK);
    const QString before = Html();
    WhenOpen<HtmlAddressDialog>([](HtmlAddressDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), u"Insert picture"_qs);
        dialog->reject();
    });
    // E_ABORT tells a cancelled dialog apart from a command that failed.
    EXPECT_EQ(editor.InsertImage(QString()), E_ABORT);
    EXPECT_EQ(Html(), before);
    WhenOpen<HtmlAddressDialog>([](HtmlAddressDialog* dialog) {
        dialog->SetAddress(u"cid:stamp@calvoro"_qs);
        dialog->accept();
    });
    ASSERT_EQ(editor.InsertImage(QString()), S_OK);
    EXPECT_TRUE(Html().contains(u"<img src=\"cid:stamp@calvoro\">"_qs)) << Html().toStdString();

    // Both start as the opposite of what is expected, so a dialog that never opened would fail the
    // checks.
    bool foundStart = false;
    bool foundMissing = true;
    QString status;
    WhenOpen<HtmlFindDialog>([&](HtmlFindDialog* dialog) {
        // The search answers later. The spy is attached before it starts, and wait() runs the
        // event loop until the signal comes.
        QSignalSpy searched(dialog, &HtmlFindDialog::Searched);
        dialog->SetText(u"Start"_qs);
        dialog->FindNext();
        ASSERT_TRUE(searched.wait(10000));
        // takeFirst() empties the spy, so index 0 after the second search is that search's own
        // result.
        foundStart = searched.takeFirst().at(0).toBool();
        dialog->SetText(u"Kraków"_qs);
        dialog->FindNext();
        ASSERT_TRUE(searched.wait(10000));
        foundMissing = searched.takeFirst().at(0).toBool();
        status = dialog->findChild<QLabel*>(u"status"_qs)->text();
        dialog->reject();
    });
    // Find() succeeds once the dialog is closed, even though the last search found nothing.
    EXPECT_EQ(editor.Find(), S_OK);
    EXPECT_TRUE(foundStart);
    EXPECT_FALSE(foundMissing);
    EXPECT_EQ(status, u"The text was not found."_qs);

    QString shown;
    WhenOpen<HtmlSourceDialog>([&](HtmlSourceDialog* dialog) {
        shown = dialog->findChild<QPlainTextEdit*>(u"source"_qs)->toPlainText();
        HtmlTest::SaveScreenshot(dialog, u"html_source_dialog"_qs);
        dialog->reject();
    });
    EXPECT_EQ(editor.ViewSource(), S_OK);
    EXPECT_EQ(shown, Html());
}

TEST(HtmlClipboardDescription, OffsetsAreEightDigitByteCounts)
{
    // Offsets count UTF-8 bytes, and the eight-digit fields keep the header at 97 whatever the
    // numbers are. The opening tags take 14 bytes, so the start mark is at 111. Its line takes 23
    // bytes and the fragment's 16, as <b>Żółw</b> is 11 characters but 14 bytes plus the line
    // break, so the end mark is at 150.
    const QByteArray description = BuildHtmlClipboardDescription(u"<b>Żółw</b>"_qs);
    const QByteArray expected = "Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000186\r\n"
                                "StartFragment:00000111\r\nEndFragment:00000150\r\n"
                                "<html><body>\r\n<!--StartFragment -->\r\n<b>\xc5\xbb\xc3\xb3\xc5\x82w</b>\r\n"
                                "<!--EndFragment-->\r\n</body>\r\n</html>";
    EXPECT_EQ(description, expected);
    EXPECT_EQ(description.indexOf("<html>"), 97);
    EXPECT_EQ(description.size(), 186);
    EXPECT_EQ(description.indexOf("<!--StartFragment"), 111);
    EXPECT_EQ(description.indexOf("<!--EndFragment"), 150);
}
