// The composer's spell button in HTML mode as a person uses it: the editor's document is
// checked in the module's dialog, here in Polish with a windows-1250 dictionary; every
// correction lands in the message's HTML with its markup, Undo puts the body back, and
// the view follows the sentence being checked.
#include "foundation/BstrConversion.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "foundation/html/ScriptLiteral.h"
#include "mailui/composer/CSendEmailDlg.h"
#include "mailui/composer/tests/ComposerTestSupport.h"
#include "modules/spellcheck/ISpellCheckEngine.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "platform/ComRuntime.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
constexpr int kLoadMs = 30000;

// Prepares one Polish dictionary for the whole suite and a fresh HTML composer for each test. The
// helpers read and write the editor's document by script, and Check drives the modal spelling
// dialog.
class SpellHtmlComposer : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ComposerTest::Prepare();
        SpellTest::Prepare();
        // A Polish dictionary in windows-1250, made by the module from a word list.
        const QString list = SpellTest::DataPath(u"polish-words.txt"_qs);
        // The list is written as UTF-8 and converted to windows-1250 below, so the Polish letters
        // pass through both encodings. Words missing from it, such as "dmo", count as mistakes in
        // the tests.
        ASSERT_TRUE(SpellTest::WriteTextFile(
            list, u"m\u00f3j\ndom\njest\n\u0142adny\n\u017c\u00f3\u0142w\nbardzo\nwolny\nkot\nma\nto\n"_qs.toUtf8()));
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ISpellCheckEngine* engine = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_SpellCheckEngine, nullptr, CLSCTX_INPROC_SERVER, IID_ISpellCheckEngine,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        // EXPECT is used here instead of ASSERT so that a failed conversion still reaches Release
        // and CoUninitialize. The engine must be released before COM is shut down.
        EXPECT_EQ(engine->ConvertDictionary(QStringToBstr(list), QStringToBstr(SpellTest::DictionaryPath(u"Polish"_qs, "Main")),
                                            QStringToBstr(u"utf-8"_qs), QStringToBstr(u"windows-1250"_qs),
                                            QStringToBstr(u"Test"_qs), QStringToBstr(u"Polish"_qs),
                                            QStringToBstr(u"Polish_Poland.1250"_qs), 0),
                  S_OK);
        engine->Release();
        CoUninitialize();
    }

    void SetUp() override
    {
        ComposerTest::SetAccounts(1);
        ASSERT_TRUE(WriteRegInt(u"SEND_MAIL_IN_PLAIN_TEXT", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        SpellTest::ListedFile english;
        english.prefix = u"English"_qs;
        english.name = u"English_Main.dic"_qs;
        english.size = 100;
        // The Polish entry starts as a copy of the English one, so they differ only in prefix and
        // name.
        SpellTest::ListedFile polish = english;
        polish.prefix = u"Polish"_qs;
        polish.name = u"Polish_Main.dic"_qs;
        SpellTest::WriteList({english, polish});
        SpellTest::WriteOptions(u"Polish"_qs);
        composer = new CSendEmailDlg(CSendEmailDlg::NEW_MESSAGE, nullptr, FALSE);
        composer->m_strTo = u"friend@example.org"_qs;
        composer->resize(800, 400);
        composer->show();
        // Scripts can run only once the editor has loaded, so no test body starts before this.
        ASSERT_TRUE(RunEventsUntil([this] { return composer->IsEditorReady(); }, kLoadMs));
        ASSERT_TRUE(composer->IsHtmlMode());
    }
    void TearDown() override
    {
        if (composer)
            composer->deleteLater();
    }

    QVariant Script(const QString& script)
    {
        QVariant result;
        EXPECT_EQ(composer->Editor()->RunScript(script, &result), S_OK) << script.toStdString();
        return result;
    }
    // ScriptLiteral turns the HTML into a script string, so quotes in it, as in id="second", do
    // not end the statement early.
    void SetBody(const QString& html) { Script(u"document.body.innerHTML = %1; ''"_qs.arg(ScriptLiteral(html))); }
    QString Body() { return Script(u"document.body.innerHTML"_qs).toString(); }
    double ScrollTop() { return Script(u"document.scrollingElement.scrollTop"_qs).toDouble(); }

    // Clicks the spell button; action acts in the dialog.
    void Check(const std::function<void(QWidget*)>& action)
    {
        // Stays false if the click opens no dialog, which would otherwise pass unnoticed because
        // the action's checks would not run.
        bool acted = false;
        ComposerTest::OnNextModal([&](QWidget* dialog) {
            acted = true;
            action(dialog);
            // An action is expected to finish the check and so close the dialog. If it is still
            // open, the failure names the sentence it stopped at, and the dialog is closed so the
            // modal loop ends and the test can go on.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "still open at " << Box(dialog)->toPlainText().toStdString();
                Button(dialog, "1022")->click();
            }
        });
        composer->findChild<QPushButton*>(u"1436"_qs)->click();
        EXPECT_TRUE(acted);
    }
    static QPushButton* Button(QWidget* dialog, const char* id)
    {
        return dialog->findChild<QPushButton*>(QLatin1String(id));
    }
    static QPlainTextEdit* Box(QWidget* dialog) { return dialog->findChild<QPlainTextEdit*>(u"1012"_qs); }
    // Only selects the suggestion; nothing changes in the message until the caller presses one of
    // the change buttons.
    static void Choose(QWidget* dialog, const QString& suggestion)
    {
        auto* list = dialog->findChild<QListWidget*>(u"1023"_qs);
        const QList<QListWidgetItem*> found = list->findItems(suggestion, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << suggestion.toStdString();
        list->setCurrentItem(found.first());
    }

    // A QPointer becomes null when the composer is deleted elsewhere, so TearDown does not touch a
    // dead object.
    QPointer<CSendEmailDlg> composer;
};

TEST_F(SpellHtmlComposer, ChangeChangeAllAndUndoInPolishFollowTheSentences)
{
    QString filler;
    // Sixty correct lines separate the two faulty sentences, making the document taller than the
    // 400-pixel window, so reaching the second one requires scrolling.
    for (int i = 0; i < 60; ++i)
        filler += u"<div>Kot ma dom.</div>"_qs;
    // The word "dmo" occurs twice under different tags, so changing all of them must correct both
    // and keep each one's markup.
    const QString original = u"<div>M\u00f3j dom jest \u0142adnyy</div>"_qs + filler +
        u"<div>Kot ma <b>dmo</b> i <i>dmo</i> jest \u0142adny.</div>"_qs;
    SetBody(original);
    // The body is read back rather than compared with the source string, because the editor may
    // serialise the HTML differently from how it was written.
    const QString before = Body();
    ComposerTest::Presenter().AnswerNextBox(IDOK);
    Check([&](QWidget* dialog) {
        ComposerTest::Screenshot(dialog, u"spell_html_check"_qs);
        // The paragraph break ended the first sentence.
        EXPECT_EQ(Box(dialog)->toPlainText(), u"M\u00f3j dom jest \u0142adnyy"_qs);
        const double top = ScrollTop();
        EXPECT_LT(top, 20.0);
        Choose(dialog, u"\u0142adny"_qs);
        Button(dialog, "1017")->click();
        EXPECT_TRUE(Body().startsWith(u"<div>M\u00f3j dom jest \u0142adny</div>"_qs)) << Body().left(80).toStdString();
        // The sixty correct sentences are skipped, and the next faulty one is shown as plain text
        // without its tags.
        EXPECT_EQ(Box(dialog)->toPlainText(), u"Kot ma dmo i dmo jest \u0142adny."_qs);
        EXPECT_GT(ScrollTop(), 200.0);
        // Undo puts the body back and returns to the first sentence.
        Button(dialog, "1021")->click();
        EXPECT_EQ(Body(), before);
        EXPECT_EQ(Box(dialog)->toPlainText(), u"M\u00f3j dom jest \u0142adnyy"_qs);
        EXPECT_EQ(ScrollTop(), top);
        Choose(dialog, u"\u0142adny"_qs);
        Button(dialog, "1017")->click();
        // After the Undo the first correction is made again; this choice then applies to both
        // occurrences of "dmo" in one click. No mistake is left, so the dialog must close, or
        // Check reports a failure.
        Choose(dialog, u"dom"_qs);
        Button(dialog, "1018")->click();
    });
    EXPECT_EQ(Body(), u"<div>M\u00f3j dom jest \u0142adny</div>"_qs + filler +
                          u"<div>Kot ma <b>dom</b> i <i>dom</i> jest \u0142adny.</div>"_qs);
    ASSERT_FALSE(ComposerTest::Presenter().Shown().isEmpty());
    EXPECT_TRUE(ComposerTest::Presenter().Shown().last().contains(u"The spelling checking is complete."_qs));
}

TEST_F(SpellHtmlComposer, ASelectionStartingWithTagsAndBlanksIsCheckedAlone)
{
    // The first paragraph has a mistake outside the selection, which must survive. The second
    // begins with two nested tags and two blanks before its first word.
    SetBody(u"<div>M\u00f3j dom jest \u0142adnyy</div><div id=\"second\"><b><i>  Kot</i></b> ma dmo</div>"_qs);
    // The script returns true as its last step, so the assertion also proves that the selection
    // was really made.
    ASSERT_TRUE(Script(u"(() => { const r = document.createRange(); r.selectNodeContents(document.getElementById('second'));"
                       " const s = getSelection(); s.removeAllRanges(); s.addRange(r); return true; })()"_qs)
                    .toBool());
    // After the selection: the rest of the message is not checked.
    ComposerTest::Presenter().AnswerNextBox(IDNO);
    Check([&](QWidget* dialog) {
        // The box shows the selected sentence without its leading blanks, although they remain in
        // the body, as the last check shows.
        EXPECT_EQ(Box(dialog)->toPlainText(), u"Kot ma dmo"_qs);
        Choose(dialog, u"dom"_qs);
        Button(dialog, "1017")->click();
    });
    const QString body = Body();
    // The selection is wrapped in a span whose id begins with this text and which is still there
    // after the check. The rest of the id is left open, which is why the body is compared by its
    // start and end.
    EXPECT_TRUE(body.startsWith(u"<div>M\u00f3j dom jest \u0142adnyy</div><div id=\"second\"><span id=\"spell_internalselection"_qs))
        << body.toStdString();
    EXPECT_TRUE(body.endsWith(u"\"><b><i>&nbsp;&nbsp;Kot</i></b> ma dom</span></div>"_qs)) << body.toStdString();
}
} // namespace
