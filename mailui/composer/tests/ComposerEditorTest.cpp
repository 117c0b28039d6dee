// The composer in HTML mode on the real editor: the command table checked by what it does
// to the document, the format bar following the selection, pasting plain text, switching
// modes and the automatic signature.
#include "ComposerTestSupport.h"

#include "foundation/RegistryAccess.h"
#include "foundation/controls/CFontPreviewCombo.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/HtmlAddressDialog.h"
#include "foundation/html/ScriptLiteral.h"
#include "mailui/composer/CColourPicker.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/ComposerCommands.h"
#include "mailui/composer/ComposerFormatBar.h"
#include "mailui/composer/extras/CSendEmail_InsertFaceDlg.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <tuple>

#include <gtest/gtest.h>

namespace {
constexpr int kLoadMs = 30000;

// Stores a value as text under the program's main key, where the composer under test reads its
// settings. The value stays there after a test ends, so SetUp writes the ones these tests depend
// on again.
void SetMain(LPCWSTR name, const QString& value)
{
    WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

// Each test gets fresh settings from SetUp and calls Open before anything else, since Editor,
// Script, Check, Select and Text all work on the page of the composer that Open leaves in the
// shared member.
class ComposerEditor : public testing::Test {
protected:
    void SetUp() override
    {
        ComposerTest::Prepare();
        ComposerTest::SetAccounts(1, u"Mine"_qs);
        // Zero opens the composer in HTML mode. The mode switch test ends in plain text, which
        // stores 1, so without this line the tests after it would find no HTML editor.
        SetMain(u"SEND_MAIL_IN_PLAIN_TEXT", u"0"_qs);
        SetMain(u"_Setup_email_signatures_add_to_all_outgoing", u"0"_qs);
        SetMain(u"_Setup_Email_dont_warn_html_plain_mode_switch", u"0"_qs);
        // A leftover text could be restored by a composer opened without a body, and the backup
        // test waits for this value to change from empty.
        WriteRegString(u"EMAIL_BACKUP_CACHE", QString(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // The name must match the one handed to SetAccounts above, because the account finds its
        // signature by name. The stored CRLF comes back as a plain line feed in Text().
        ComposerTest::SetSignatures({{u"Mine"_qs, u"Kind regards,\r\nAnn"_qs}});
    }
    void TearDown() override
    {
        // The pointer is null when no composer was opened or it is already gone. deleteLater
        // leaves the destruction to the event loop instead of doing it in the middle of the
        // teardown.
        if (composer)
            composer->deleteLater();
        // Checked after the body of the test, so an unscripted dialog fails the test even when its
        // own checks have passed.
        EXPECT_EQ(ComposerTest::Presenter().Unscripted(), 0);
    }

    // Creates the composer, fills its fields before show, as an opener of the window does, and
    // returns once the editor is ready for scripts. The window stays reachable through the member,
    // which most tests use instead of the returned reference.
    CSendEmailDlg& Open(const QString& body = u"alpha beta gamma"_qs)
    {
        composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
        composer->m_strBody = body;
        composer->m_strTo = u"friend@example.org"_qs;
        composer->resize(900, 600);
        composer->show();
        // The page loads while events run, so the wait has to pump them. EXPECT is used because
        // gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(RunEventsUntil([this] { return composer->IsEditorReady(); }, kLoadMs));
        return *composer;
    }

    CHtmlEditCtrl2& Editor() { return *composer->Editor(); }

    // Runs the script in the page and returns its value. A failed run is reported here with the
    // script's text, and the caller goes on with whatever result holds, an invalid QVariant if
    // nothing was stored.
    QVariant Script(const QString& script)
    {
        QVariant result;
        EXPECT_EQ(Editor().RunScript(script, &result), S_OK) << script.toStdString();
        return result;
    }

    // An invalid result converts to false, so after a failed script an EXPECT_FALSE on this would
    // pass; the failure is then reported by Script itself.
    bool Check(const QString& script) { return Script(script).toBool(); }

    // Walks the text nodes in document order and selects the first occurrence of the word. In
    // "alpha beta gamma" the word beta gives the range 6 to 10. A word split over two nodes, for
    // instance by a tag in its middle, is not found. The ASSERT leaves this helper but not the
    // calling test.
    void Select(const QString& word)
    {
        // ScriptLiteral supplies the quotes as well, which is why %1 stands bare in the script.
        // The suffix of the first literal applies to the whole joined string.
        ASSERT_TRUE(Check(u"(() => { const w = %1; const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
                          " let n; while ((n = walk.nextNode())) { const i = n.data.indexOf(w); if (i >= 0) {"
                          " const r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + w.length);"
                          " const s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; } } return false; })()"_qs
                              .arg(ScriptLiteral(word))))
            << word.toStdString();
    }

    // Gives a command a known document with beta selected, free of the elements that earlier
    // commands created.
    void ResetBody()
    {
        // The trailing empty string becomes the script's value; otherwise the assignment would
        // hand the whole markup back.
        Script(u"document.body.innerHTML = '<div>alpha beta gamma</div>'; ''"_qs);
        Select(u"beta"_qs);
    }

    // innerText follows the layout, so blocks and line breaks come out as line feeds and tags are
    // left out.
    QString Text() { return Script(u"document.body.innerText"_qs).toString(); }

    // Qt clears this pointer when the window is destroyed, so TearDown cannot reach a deleted
    // composer.
    QPointer<CSendEmailDlg> composer;
};
} // namespace

// Runs each command on the same selected word and asks the page for the effect, so a wrong entry
// in the command table shows up as a missing element or state. Undo, the format bar's choices and
// the two address dialogs follow on the same window.
TEST_F(ComposerEditor, CommandsDoWhatTheyMeanToTheSelection)
{
    using namespace ComposerCommand;
    Open();
    ComposerTest::Screenshot(composer, u"composer_html"_qs);
    struct Case {
        int id;
        QString check;
    };
    // Each check is a script expression that is true when the command worked. Inline styles and
    // alignment are asked through queryCommandState, structure through the elements themselves.
    // Indent accepts a blockquote or a margin, since an engine may produce either.
    const Case cases[] = {
        {Bold, u"document.queryCommandState('bold')"_qs},
        {Italic, u"document.queryCommandState('italic')"_qs},
        {Underline, u"document.queryCommandState('underline')"_qs},
        {Strike, u"document.queryCommandState('strikeThrough')"_qs},
        {Subscript, u"!!document.querySelector('sub')"_qs},
        {Superscript, u"!!document.querySelector('sup')"_qs},
        {OrderedList, u"!!document.querySelector('ol > li')"_qs},
        {UnorderedList, u"!!document.querySelector('ul > li')"_qs},
        {JustifyCenter, u"document.queryCommandState('justifyCenter')"_qs},
        {JustifyRight, u"document.queryCommandState('justifyRight')"_qs},
        {Indent, u"!!document.querySelector('blockquote') || document.body.innerHTML.includes('margin')"_qs},
        {HorizontalLine, u"!!document.querySelector('hr')"_qs},
        {Paragraph, u"!!document.querySelector('p')"_qs},
        {LineBreak, u"!!document.querySelector('br')"_qs},
    };
    for (const Case& c : cases) {
        // Without the reset a leftover element, such as a br from an earlier case, could satisfy a
        // later check.
        ResetBody();
        composer->OnCommand(c.id);
        // On failure the command's number and the resulting markup are printed, which tells a
        // command that did nothing from one that did something else.
        EXPECT_TRUE(Check(c.check)) << c.id << ": " << Script(u"document.body.innerHTML"_qs).toString().toStdString();
    }

    // Undo takes a command back; remove formatting clears it.
    ResetBody();
    composer->OnCommand(Bold);
    composer->OnCommand(Undo);
    EXPECT_FALSE(Check(u"document.queryCommandState('bold')"_qs));
    composer->OnCommand(Italic);
    // Formatting can rebuild the text nodes, so the word is looked up and selected again before
    // its format is removed.
    Select(u"beta"_qs);
    composer->OnCommand(RemoveFormat);
    EXPECT_FALSE(Check(u"document.queryCommandState('italic')"_qs));

    // Colour, face and size come from the format bar and are remembered.
    ResetBody();
    // The colour holds red in its lowest byte: 0x0000FF is pure red, which the page reports as
    // rgb(255, 0, 0) and the registry keeps as the decimal text 255.
    composer->FormatBar()->ColourButton()->Choose(0x0000FF);
    EXPECT_EQ(Script(u"document.queryCommandValue('foreColor')"_qs).toString(), u"rgb(255, 0, 0)"_qs);
    EXPECT_EQ(GetRegString(u"Email_last_color", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"255"_qs);
    QComboBox* face = composer->FormatBar()->FaceCombo();
    // When no face carries a foundry, findText gives -1 and max falls back to row 0, so the list
    // must have at least one row.
    ASSERT_GT(face->count(), 0);
    // A face listed with its foundry is applied by its family.
    const int row = std::max(0, face->findText(u" ["_qs, Qt::MatchContains));
    // Cuts the text at the first blank and bracket: "Name [Foundry]" gives "Name", and a face
    // without a foundry is kept whole.
    const QString faceName = face->itemText(row).section(u" ["_qs, 0, 0);
    face->setCurrentIndex(row);
    // Setting the index from code does not emit the combo's activated signal, so the test applies
    // the choice itself.
    composer->FormatBar()->ApplyFace();
    // Compared with contains because the engine may put the name in quotes.
    EXPECT_TRUE(Script(u"document.queryCommandValue('fontName')"_qs).toString().contains(faceName))
        << Script(u"document.queryCommandValue('fontName')"_qs).toString().toStdString() << " / " << faceName.toStdString();
    EXPECT_EQ(GetRegString(u"HTML_last_font", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), faceName);
    // Rows count from 0 and HTML sizes from 1, so row 4 is size 5, both in the page and in the
    // registry.
    composer->FormatBar()->SizeCombo()->setCurrentIndex(4);
    composer->FormatBar()->ApplySize();
    EXPECT_EQ(Script(u"document.queryCommandValue('fontSize')"_qs).toString(), u"5"_qs);
    EXPECT_EQ(GetRegString(u"HTML_last_font_size", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"5"_qs);

    // Link and picture take their addresses from the editor's own dialog.
    for (const auto& [id, address, check] :
         {std::tuple{Hyperlink, u"https://example.org/"_qs, u"!!document.querySelector('a[href=\"https://example.org/\"]')"_qs},
          std::tuple{Picture, QUrl::fromLocalFile(ComposerTest::MakeFile(u"photo.png"_qs, "png")).toString(),
                     u"!!document.querySelector('img[src^=\"file:\"]')"_qs}}) {
        ResetBody();
        // Has to be armed before the command: OnCommand runs the dialog's own event loop and
        // returns after the dialog has closed, so the answer must come from inside that loop.
        ComposerTest::OnNextModal([address](QWidget* dialog) {
            auto* box = qobject_cast<HtmlAddressDialog*>(dialog);
            ASSERT_NE(box, nullptr);
            box->SetAddress(address);
            box->accept();
        });
        composer->OnCommand(id);
        EXPECT_TRUE(Check(check)) << id;
    }
}

TEST_F(ComposerEditor, FormatBarFollowsTheSelection)
{
    Open(u"plain words"_qs);
    // Three stretches with different formats, so moving the selection must change the button or
    // the size list each time. Font size 6 corresponds to row 5 of the list.
    Script(u"document.body.innerHTML = '<div>plain <b>strong</b> <font size=\"6\">large</font></div>'; ''"_qs);
    QAction* bold = composer->FormatBar()->Action(ComposerCommand::Bold);
    QComboBox* size = composer->FormatBar()->SizeCombo();
    Select(u"strong"_qs);
    // The bar learns of a new selection while events run, so its state is waited for. ASSERT stops
    // the test here, as the later steps compare against this state.
    ASSERT_TRUE(RunEventsUntil([&] { return bold->isChecked(); }, 10000));
    // Going back to unformatted text shows that the button is also released, not just pressed.
    Select(u"plain"_qs);
    ASSERT_TRUE(RunEventsUntil([&] { return !bold->isChecked(); }, 10000));
    Select(u"large"_qs);
    ASSERT_TRUE(RunEventsUntil([&] { return size->currentIndex() == 5; }, 10000));
    EXPECT_FALSE(bold->isChecked());
    // A toolbar press changes the selection and the button shows the result.
    Select(u"plain"_qs);
    // Moves the focus to the button, as a person using the toolbar does; the command must still
    // reach the selection in the editor.
    composer->FormatBar()->ToolBar()->widgetForAction(bold)->setFocus();
    bold->trigger();
    ASSERT_TRUE(RunEventsUntil([&] { return bold->isChecked(); }, 10000));
    EXPECT_TRUE(Check(u"document.queryCommandState('bold')"_qs));
    ComposerTest::Screenshot(composer->FormatBar(), u"composer_format_bar"_qs);
}

TEST_F(ComposerEditor, CtrlShiftVPastesTheClipboardWithoutItsFormatting)
{
    Open();
    // The clipboard takes ownership of this object in setMimeData, so the test must not delete it.
    auto* data = new QMimeData;
    // Both forms are offered on purpose. With text alone an ordinary paste would pass too.
    data->setHtml(u"<i><b>plain words</b></i>"_qs);
    data->setText(u"plain words"_qs);
    QApplication::clipboard()->setMimeData(data);
    Select(u"gamma"_qs);
    Editor().setFocus();
    // A widget can hand its keyboard input to a focus proxy, usually a child. The key has to be
    // sent there if one exists, or else to the editor itself.
    QWidget* input = Editor().focusProxy() ? Editor().focusProxy() : &Editor();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(RunEventsUntil([&] { return Text().contains(u"plain words"_qs); }, 10000)) << Text().toStdString();
    // The pasted text replaces the selected word instead of being put beside it.
    EXPECT_FALSE(Text().contains(u"gamma"_qs));
    EXPECT_FALSE(Check(u"!!document.querySelector('i, b')"_qs));
}

TEST_F(ComposerEditor, SwitchingModesAsksOnlyWhenThereIsTextToLose)
{
    // The return to HTML further down writes its file with this face and size.
    SetMain(u"HTML_last_font", u"Liberation Serif"_qs);
    SetMain(u"HTML_last_font_size", u"4"_qs);
    Open(u"abc"_qs);
    const int shown = ComposerTest::Presenter().Shown().size();
    // The three characters of abc go over without a box, while the 13 of the second text bring one
    // up.
    composer->OnCommand(ComposerCommand::SwitchMode);
    EXPECT_FALSE(composer->IsHtmlMode());
    EXPECT_EQ(ComposerTest::Presenter().Shown().size(), shown);
    EXPECT_EQ(composer->BodyEdit()->toPlainText(), u"abc"_qs);
    EXPECT_EQ(GetRegString(u"SEND_MAIL_IN_PLAIN_TEXT", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"1"_qs);
    // The plain mode's menus have no Bold, and a command without a menu entry gives a null action.
    EXPECT_FALSE(composer->MenuAction(ComposerCommand::Bold));

    // Back to HTML: a fresh file from the plain text in the last face and size.
    composer->BodyEdit()->setPlainText(u"Line one\nŁódź"_qs);
    composer->OnCommand(ComposerCommand::SwitchMode);
    // Switching back loads a new document, so the editor has to become ready a second time before
    // Text() is asked.
    ASSERT_TRUE(RunEventsUntil([this] { return composer->IsEditorReady(); }, kLoadMs));
    QFile file(composer->m_strTempHtmlPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<FONT face=\"Liberation Serif\" size=4>"));
    EXPECT_EQ(Text(), u"Line one\nŁódź"_qs);
    EXPECT_TRUE(composer->MenuAction(ComposerCommand::Bold));

    // With text to lose it asks; No keeps HTML.
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    composer->OnCommand(ComposerCommand::SwitchMode);
    EXPECT_TRUE(composer->IsHtmlMode());
    EXPECT_TRUE(ComposerTest::Presenter().Shown().last().contains(u"Switching to plain-text will discard"_qs));
    // The answer is queued before the command because the box is asked inside OnCommand.
    ComposerTest::Presenter().AnswerNextBox(IDYES);
    composer->OnCommand(ComposerCommand::SwitchMode);
    EXPECT_FALSE(composer->IsHtmlMode());
    EXPECT_EQ(composer->BodyEdit()->toPlainText(), u"Line one\nŁódź"_qs);
}

TEST_F(ComposerEditor, AutomaticSignatureIsAppendedOnceTheDocumentHasLoaded)
{
    // Must be stored before Open, since SetUp has just turned the automatic signature off.
    SetMain(u"_Setup_email_signatures_add_to_all_outgoing", u"1"_qs);
    Open(u"Body text"_qs);
    EXPECT_EQ(Text().trimmed(), u"Body text\n\nKind regards,\nAnn"_qs) << Text().toStdString();
    // The caret stays before the signature, and the untouched body counts as unchanged.
    EXPECT_TRUE(Check(u"!getSelection().anchorNode || !getSelection().anchorNode.textContent.includes('Ann')"_qs));
    // The presenter's record covers all tests so far, so the number of boxes before closing is
    // compared with the number after it.
    const int shown = ComposerTest::Presenter().Shown().size();
    composer->OnCommand(ComposerCommand::Close);
    EXPECT_FALSE(composer->isVisible());
    EXPECT_EQ(ComposerTest::Presenter().Shown().size(), shown);
}

TEST_F(ComposerEditor, MenusOfTheHtmlMode)
{
    Open();
    for (QAction* top : composer->MenuBar()->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        // The position in the menu bar goes into the name, giving composer_menu_0 to
        // composer_menu_5 for the six menus.
        ComposerTest::Screenshot(menu, u"composer_menu_"_qs + QString::number(composer->MenuBar()->actions().indexOf(top)));
    }
    EXPECT_EQ(composer->MenuBar()->actions().size(), 6);
    EXPECT_EQ(composer->MenuAction(ComposerCommand::PastePlainText)->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    // This is the button whose click opens the tracking menu in the last test.
    EXPECT_TRUE(composer->findChild<QPushButton*>(u"1435"_qs)->isEnabled());
}

TEST_F(ComposerEditor, CrashBackupCoversHtmlBodiesByTheirText)
{
    Open(u"First words"_qs);
    // The change is made in the page itself, so the backup has to read the document's text; tags
    // must not reach the stored value.
    Script(u"document.body.innerHTML = '<div><b>Typed</b> in <i>HTML</i> Łódź</div>'; ''"_qs);
    // The backup is written at intervals, and three of them leave room for a late tick on a busy
    // machine.
    ASSERT_TRUE(RunEventsUntil(
        [] { return GetRegString(u"EMAIL_BACKUP_CACHE", CALVORO_MAIN_KEY, HKEY_CURRENT_USER) == u"Typed in HTML Łódź"_qs; },
        CSendEmailDlg::BACKUP_INTERVAL_MS * 3))
        << GetRegString(u"EMAIL_BACKUP_CACHE", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).toStdString();
    // The body differs from the opened one, so closing asks. No discards the text and the backup
    // is emptied with it.
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    composer->OnCommand(ComposerCommand::Close);
    EXPECT_EQ(GetRegString(u"EMAIL_BACKUP_CACHE", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QString());
}

TEST_F(ComposerEditor, LastEmoticonGoesInAtOnceOrOpensThePickerWhenItsFileIsGone)
{
    Open();
    // Creating and then removing the file gives a path that is well formed and certain not to
    // exist.
    const QString gone = ComposerTest::MakeFile(u"wink.gif"_qs, "GIF89a");
    ASSERT_TRUE(QFile::remove(gone));
    SetMain(u"LastEmoticon", gone);
    bool pickerShown = false;
    ComposerTest::OnNextModal([&pickerShown](QWidget* dialog) {
        pickerShown = qobject_cast<CSendEmail_InsertFaceDlg*>(dialog) != nullptr;
        // Closes whatever dialog came up, so that the key press below returns even if it was not
        // the picker.
        dialog->close();
    });
    QTest::keyClick(composer, Qt::Key_F3);
    EXPECT_TRUE(pickerShown);
    EXPECT_FALSE(Check(u"!!document.querySelector('img')"_qs));

    const QString smile = ComposerTest::MakeFile(u"smile.gif"_qs, "GIF89a");
    SetMain(u"LastEmoticon", smile);
    composer->OnCommand(ComposerCommand::LastEmoticon);
    // Collects the local pictures to be sent with the message, so the list shows that the emoticon
    // went in and may be inlined.
    composer->PrepareBodyForSending();
    EXPECT_EQ(composer->m_arrInlineFiles, QStringList{smile});
}

TEST_F(ComposerEditor, DismissedTrackingMenuKeepsTheModeAndStoresIt)
{
    SetMain(u"Track_mail_sel", u"1"_qs);
    Open();
    // Emptied after the composer has read it, so the 1 found at the end can only have been written
    // by the click.
    SetMain(u"Track_mail_sel", QString());
    // The popup holds up click() until it closes, so a timer firing in the popup's loop has to
    // dismiss it, without choosing an entry.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    closer.start();
    composer->findChild<QPushButton*>(u"1435"_qs)->click();
    EXPECT_EQ(composer->m_nTrackMode, 1);
    EXPECT_EQ(GetRegString(u"Track_mail_sel", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"1"_qs);
}
