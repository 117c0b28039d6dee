// The spelling dialog as a person uses it: opened by the module over an editor's text,
// clicked through offscreen, every correction checked in the editor at once.
#include "modules/clients/ComModuleClients.h"
#include "modules/spellcheck/ISpellCheckEngine.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using namespace SpellTest;

// Check opens the dialog over an Editor and hands it to the case, which finds the controls by
// their object names, the numeric ids. Corrections are read back from the editor, and message
// boxes from the presenter.
class SpellDialog : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        Prepare();
    }

    // The user dictionary is removed because a word added by one case would otherwise be accepted
    // in the others.
    void SetUp() override
    {
        WriteEnglishList();
        WriteOptions(u"English"_qs);
        QFile::remove(DictionaryPath(u"English"_qs, "User"));
        DialogService::SetPresenter(&m_presenter);
    }
    void TearDown() override
    {
        SpellFreeMemory();
        DialogService::SetPresenter(nullptr);
    }

    // Runs a check over the editor; action acts in the dialog. Whether a dialog came up.
    bool Check(Editor& editor, const std::function<void(QWidget*)>& action)
    {
        bool shown = false;
        // The check blocks while the dialog is open, so the second function acts on it from inside
        // the modal loop. If no dialog comes up, it does not run and shown stays false.
        DialogTest::WhileModal([&] { return SpellCheckEdit(editor.Handle(), 0) ? 1 : 0; },
                               [&](QWidget* dialog) {
                                   action(dialog);
                                   // A dialog the case did not expect to stay open is closed.
                                   if (dialog->isVisible()) {
                                       // A case may leave its action early through a failed
                                       // ASSERT. The failure is recorded and the dialog closed,
                                       // since the modal call would otherwise not return and the
                                       // test would hang.
                                       ADD_FAILURE() << "still open at: " << Selected(dialog).toStdString() << " in "
                                                     << Box(dialog)->toPlainText().toStdString();
                                       Button(dialog, "1022")->click();
                                   }
                               },
                               &shown);
        return shown;
    }

    static QPushButton* Button(QWidget* dialog, const char* id)
    {
        return dialog->findChild<QPushButton*>(QLatin1String(id));
    }
    static QPlainTextEdit* Box(QWidget* dialog) { return dialog->findChild<QPlainTextEdit*>(u"1012"_qs); }
    static QListWidget* Suggestions(QWidget* dialog) { return dialog->findChild<QListWidget*>(u"1023"_qs); }
    // The dialog marks the word in question by selecting it in the box, so the selection tells
    // where the check has stopped.
    static QString Selected(QWidget* dialog) { return Box(dialog)->textCursor().selectedText(); }
    // Selects the suggestion with this text; false when the list does not offer it.
    static bool Choose(QWidget* dialog, const QString& suggestion)
    {
        const QList<QListWidgetItem*> found = Suggestions(dialog)->findItems(suggestion, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        Suggestions(dialog)->setCurrentItem(found.first());
        return true;
    }

    // Boxes are compared in the presenter's recorded form: the kind, title, text and flags, parted
    // by bars.
    QString Complete() const
    {
        return u"box| Spell check  [English]|The spelling checking is complete.|%1"_qs.arg(MB_ICONINFORMATION);
    }

    ScriptedDialogPresenter m_presenter;
};

TEST_F(SpellDialog, CleanTextGivesOnlyTheCompletionMessage)
{
    Editor editor(u"  \nThe cat sat on the mat. It was a sunny day! Visit http://www.house.at/dog.cat now?"_qs);
    m_presenter.AnswerNextBox(IDOK);
    // The action stays empty because it must not run: text without errors goes straight to the
    // completion box.
    EXPECT_FALSE(Check(editor, [](QWidget*) {}));
    EXPECT_EQ(m_presenter.Shown(), QStringList{Complete()});
}

TEST_F(SpellDialog, IgnoreIgnoreAllAndChangeWriteIntoTheText)
{
    // The second catt tells ignoring once from ignoring all, and the sentence without errors
    // before the last one has to be passed over without a stop.
    Editor editor(u"The catt sat. The catt ran fast. It was sunny. A dogg ran."_qs);
    m_presenter.AnswerNextBox(IDOK);
    // After a button the editor shows the sentence the dialog stopped at, also after clean
    // ones passed over.
    const auto shownInEditor = [&] { return editor.Edit().textCursor().selectedText(); };
    EXPECT_TRUE(Check(editor, [&](QWidget* dialog) {
        EXPECT_EQ(Box(dialog)->toPlainText(), u"The catt sat."_qs);
        EXPECT_EQ(Selected(dialog), u"catt"_qs);
        EXPECT_EQ(dialog->windowTitle(), u" Spell check  [English]"_qs);
        EXPECT_EQ(Button(dialog, "1022")->text(), u"&Cancel"_qs);
        DialogTest::SaveScreenshot(dialog, u"spell_dialog_first_word"_qs);

        // Ignore skips this one occurrence, so the same word stops the check again in the next
        // sentence. Ignore All, clicked next, goes on to dogg.
        Button(dialog, "1014")->click();
        EXPECT_EQ(Box(dialog)->toPlainText(), u"The catt ran fast."_qs);
        // After the first action the button no longer offers to cancel but to close.
        EXPECT_EQ(Button(dialog, "1022")->text(), u"Cl&ose"_qs);
        EXPECT_EQ(shownInEditor(), u"The catt ran fast."_qs);
        Button(dialog, "1015")->click();
        EXPECT_EQ(Box(dialog)->toPlainText(), u"A dogg ran."_qs);
        EXPECT_EQ(shownInEditor(), u"A dogg ran."_qs);
        EXPECT_EQ(Selected(dialog), u"dogg"_qs);

        // Change without a chosen suggestion says so and changes nothing.
        Suggestions(dialog)->clearSelection();
        Button(dialog, "1017")->click();
        EXPECT_EQ(m_presenter.Shown().last(),
                  u"box|Spell check|You must select a suggestion from the list provided.|%1"_qs.arg(MB_ICONWARNING));
        // A failed ASSERT returns from this function alone; Check then finds the dialog open and
        // closes it.
        ASSERT_TRUE(Choose(dialog, u"dog"_qs));
        Button(dialog, "1017")->click();
    }));
    EXPECT_EQ(editor.Text(), u"The catt sat. The catt ran fast. It was sunny. A dog ran."_qs);
    EXPECT_EQ(m_presenter.Shown().last(), Complete());
}

TEST_F(SpellDialog, AWordWithoutSuggestionsCannotBeChanged)
{
    Editor editor(u"Qqqqqqxz."_qs);
    EXPECT_TRUE(Check(editor, [&](QWidget* dialog) {
        ASSERT_EQ(Suggestions(dialog)->count(), 1);
        EXPECT_EQ(Suggestions(dialog)->item(0)->text(), u"(No suggestions)"_qs);
        // The placeholder row can be selected like a real suggestion, yet Change All must refuse
        // it, with a message of its own and not the one for a missing choice.
        Suggestions(dialog)->setCurrentRow(0);
        Button(dialog, "1018")->click();
        EXPECT_EQ(m_presenter.Shown().last(),
                  u"box|Spell check|There are no suggestions for this word.|%1"_qs.arg(MB_ICONWARNING));
        Button(dialog, "1022")->click();
    }));
    EXPECT_EQ(editor.Text(), u"Qqqqqqxz."_qs);
}

TEST_F(SpellDialog, ChangeAllReachesLaterSentencesAlsoAfterTheSelectionQuestion)
{
    const QString text = u"We went home. The housse was sunny. A housse and a housse. It was a housse."_qs;
    Editor editor(text);
    // The first setPosition places the anchor and the second, with KeepAnchor, the caret. The
    // selection runs from "The housse" to the stop after the third housse and leaves the fourth
    // outside.
    QTextCursor selection = editor.Edit().textCursor();
    selection.setPosition(int(text.indexOf(u"The")));
    selection.setPosition(int(text.indexOf(u" It")), QTextCursor::KeepAnchor);
    editor.Edit().setTextCursor(selection);
    // Answers are used in the order queued: Yes to going on with the rest of the text, then OK for
    // the completion box.
    m_presenter.AnswerNextBox(IDYES);
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_TRUE(Check(editor, [&](QWidget* dialog) {
        EXPECT_EQ(Box(dialog)->toPlainText(), u"The housse was sunny."_qs);
        ASSERT_TRUE(Choose(dialog, u"house"_qs));
        // One click has to correct all four occurrences; the last lies beyond the selection and is
        // reached after the question without another stop.
        Button(dialog, "1018")->click();
    }));
    EXPECT_EQ(editor.Text(), u"We went home. The house was sunny. A house and a house. It was a house."_qs);
    const QStringList shown = m_presenter.Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0), u"box| Spell check  [English]|The spelling checking of the selection is complete. Do you "
                           "want to continue checking the reminder of the text?|%1"_qs.arg(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(shown.at(1), Complete());
}

TEST_F(SpellDialog, AddedWordsStayAcceptedAfterReopening)
{
    Editor editor(u"A zorbly day."_qs);
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_TRUE(Check(editor, [&](QWidget* dialog) {
        EXPECT_EQ(Selected(dialog), u"zorbly"_qs);
        Button(dialog, "1016")->click();
    }));
    EXPECT_EQ(DictionaryWords(DictionaryPath(u"English"_qs, "User")), "zorbly\n");
    // The module is told to free its memory between the two checks. The editor's text is
    // unchanged, so the word can pass the second time only because it was kept in the user
    // dictionary.
    ASSERT_TRUE(SpellFreeMemory());
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_FALSE(Check(editor, [](QWidget*) {}));
    EXPECT_EQ(m_presenter.Shown().last(), Complete());
}

// Typing over the selected word writes once per keystroke; Undo puts the text before the
// last change back; Cancel keeps what was written.
TEST_F(SpellDialog, TypingUndoAndCancel)
{
    Editor editor(u"The catt sat. A dogg ran."_qs);
    EXPECT_TRUE(Check(editor, [&](QWidget* dialog) {
        QPlainTextEdit* box = Box(dialog);
        box->setFocus();
        EXPECT_FALSE(Button(dialog, "1021")->isEnabled());
        // The selected catt is replaced by the first key, so three changes are written: "The c
        // sat.", "The ca sat." and "The cat sat." One Undo therefore goes back to "The ca sat.",
        // not to catt.
        QTest::keyClicks(box, u"cat"_qs);
        EXPECT_EQ(editor.Text(), u"The cat sat. A dogg ran."_qs);
        EXPECT_TRUE(Button(dialog, "1021")->isEnabled());
        Button(dialog, "1021")->click();
        EXPECT_EQ(editor.Text(), u"The ca sat. A dogg ran."_qs);
        EXPECT_EQ(box->toPlainText(), u"The ca sat."_qs);
        Button(dialog, "1022")->click();
    }));
    EXPECT_EQ(editor.Text(), u"The ca sat. A dogg ran."_qs);
}

TEST_F(SpellDialog, UndoWrapsAfter256Changes)
{
    Editor editor(u"The catt sat."_qs);
    EXPECT_TRUE(Check(editor, [&](QWidget* dialog) {
        QPlainTextEdit* box = Box(dialog);
        box->setFocus();
        // The caret moves to the end first, because typing would otherwise replace the selected
        // word instead of adding to the text.
        QTextCursor end = box->textCursor();
        end.movePosition(QTextCursor::End);
        box->setTextCursor(end);
        QTest::keyClicks(box, QString(255, u'x'));
        EXPECT_TRUE(Button(dialog, "1021")->isEnabled());
        // After 255 changes Undo is still enabled; the 256th brings the count round to zero and
        // disables it. The text itself keeps all 256 typed letters.
        QTest::keyClick(box, Qt::Key_X);
        EXPECT_FALSE(Button(dialog, "1021")->isEnabled());
        Button(dialog, "1022")->click();
    }));
    EXPECT_EQ(editor.Text(), u"The catt sat."_qs + QString(256, u'x'));
}

} // namespace
