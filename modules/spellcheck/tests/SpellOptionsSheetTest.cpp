// The spell checker's options sheet as a person uses it: opened by the module's setup
// call, its pages clicked through offscreen, and what OK leaves in the files.
#include "modules/clients/ComModuleClients.h"
#include "modules/spellcheck/ISpellCheckEngine.h"
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/core/IDictionaryCatalogue.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using namespace SpellTest;

// Drives the options sheet against real files. Each test starts with the English main dictionary
// and neither a user nor a common one, so what is found in those files afterwards was put there by
// the test.
class SpellOptions : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        Prepare();
    }

    void SetUp() override
    {
        WriteEnglishList();
        WriteOptions(u"English"_qs);
        QFile::remove(DictionaryPath(u"English"_qs, "User"));
        QFile::remove(DictionaryPath(u"English"_qs, "Common"));
        DialogService::SetPresenter(&m_presenter);
        ASSERT_TRUE(CreateSpellCheckObject(IID_ISpellCheckEngine, reinterpret_cast<void**>(&m_object)));
    }
    void TearDown() override
    {
        m_object->FreeMemory();
        m_object->Release();
        CoUninitialize();
        DialogService::SetPresenter(nullptr);
    }

    // Opens the sheet through the module; action acts in it and must end it.
    void Setup(const std::function<void(QWidget*)>& action)
    {
        // ShowSetup returns when the sheet closes, so the files may be checked as soon as Setup
        // returns.
        DialogTest::WhileModal([&] { return int(m_object->ShowSetup(0)); },
                               [&](QWidget* sheet) {
                                   action(sheet);
                                   // Closing a forgotten sheet ends the modal loop, so a mistake
                                   // in a test is reported as a failure instead of a hang. This
                                   // also covers an assertion that leaves the action early.
                                   if (sheet->isVisible()) {
                                       ADD_FAILURE() << "the sheet is still open";
                                       Cancel(sheet);
                                   }
                               });
    }
    // The helpers find controls by object name, which for most of them is the numeric id of the
    // dialog control. A renamed control gives a null pointer here.
    static void Ok(QWidget* sheet) { sheet->findChild<QPushButton*>(u"IDOK"_qs)->click(); }
    static void Cancel(QWidget* sheet) { sheet->findChild<QPushButton*>(u"IDCANCEL"_qs)->click(); }
    static QTabWidget* Tabs(QWidget* sheet) { return sheet->findChild<QTabWidget*>(); }
    static QTableWidget* List(QWidget* sheet) { return sheet->findChild<QTableWidget*>(u"1036"_qs); }
    static QLineEdit* Edit(QWidget* sheet, const char* id) { return sheet->findChild<QLineEdit*>(QLatin1String(id)); }
    static QStringList Rows(QWidget* sheet)
    {
        // Each row is written as left|right, and the trailing entry row is included, so an
        // otherwise empty list still has one element.
        QStringList rows;
        for (int row = 0; row < List(sheet)->rowCount(); ++row)
            rows << List(sheet)->item(row, 0)->text() + u'|' + List(sheet)->item(row, 1)->text();
        return rows;
    }
    // Types into an edit as a person does: each key changes the row at once.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // QLineEdit emits textEdited for key presses but not for setText, so the text is cleared
        // in code and then typed key by key.
        edit->setText(QString());
        QTest::keyClicks(edit, text);
    }

    ISpellCheckEngine* m_object = nullptr;
    ScriptedDialogPresenter m_presenter;
};

TEST_F(SpellOptions, CommonPageRowsFollowTheEditsAndAreWrittenOnOk)
{
    const QString common = DictionaryPath(u"English"_qs, "Common");
    // The three lines are a pair with spaces around the equals sign, a pair without them, and a
    // line with no pair.
    ASSERT_TRUE(WriteTextFile(common, "wrold = world\r\nteh=the\r\nno pair here\r\n"));
    Setup([&](QWidget* sheet) {
        DialogTest::SaveScreenshot(sheet, u"spell_options_general"_qs);
        Tabs(sheet)->setCurrentIndex(1);
        DialogTest::SaveScreenshot(sheet, u"spell_options_user"_qs);
        Tabs(sheet)->setCurrentIndex(2);
        // The rows are sorted by the incorrect word, so teh precedes wrold although the file has
        // them the other way round. The line without a pair is not shown.
        EXPECT_EQ(Rows(sheet), (QStringList{u"teh|the"_qs, u"wrold|world"_qs, u"(New)|(New)"_qs}));
        DialogTest::SaveScreenshot(sheet, u"spell_options_common"_qs);
        QTableWidget* list = List(sheet);
        // A click shows the row in the edits; Delete removes it and selects the next one.
        list->selectRow(0);
        EXPECT_EQ(Edit(sheet, "1034")->text(), u"teh"_qs);
        EXPECT_EQ(Edit(sheet, "1035")->text(), u"the"_qs);
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(Rows(sheet), (QStringList{u"wrold|world"_qs, u"(New)|(New)"_qs}));
        EXPECT_EQ(Edit(sheet, "1034")->text(), u"wrold"_qs);
        // Delete on the entry row does nothing.
        list->selectRow(1);
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(Rows(sheet).size(), 2);
        // Typing with no row selected fills the entry row and adds a new one below.
        list->clearSelection();
        Type(Edit(sheet, "1034"), u"recieve"_qs);
        Type(Edit(sheet, "1035"), u"receive"_qs);
        EXPECT_EQ(Rows(sheet), (QStringList{u"wrold|world"_qs, u"recieve|receive"_qs, u"(New)|(New)"_qs}));
        // "(New)" typed as the incorrect word counts as an empty one.
        list->clearSelection();
        Type(Edit(sheet, "1034"), u"(New)"_qs);
        Type(Edit(sheet, "1035"), u"fix"_qs);
        // Index 2 was the entry row until the typing filled it; wrold and recieve stand above it.
        EXPECT_EQ(Rows(sheet).at(2), u"|fix"_qs);
        Ok(sheet);
    });
    // Rows are written in list order with the spaces around the equals sign gone. The entry row is
    // not written, and the row with an empty incorrect word is kept as =fix.
    EXPECT_EQ(ReadFile(common), QByteArray("wrold=world\r\nrecieve=receive\r\n=fix\r\n"));
}

TEST_F(SpellOptions, OkWithoutVisitingTheCommonPageLeavesItsFileAlone)
{
    const QString common = DictionaryPath(u"English"_qs, "Common");
    // Spaces around the equals sign, bare LF ends and a last line without a pair are things the
    // sheet would not write itself, so any rewrite would change these bytes.
    const QByteArray bytes("zz = y\n\nodd line without pair");
    ASSERT_TRUE(WriteTextFile(common, bytes));
    const QDateTime written = QFileInfo(common).lastModified();
    Setup([&](QWidget* sheet) {
        // Index 2 is the common page, so this visits the page before it and stops there.
        Tabs(sheet)->setCurrentIndex(1);
        Ok(sheet);
    });
    EXPECT_EQ(ReadFile(common), bytes);
    EXPECT_EQ(QFileInfo(common).lastModified(), written);
}

TEST_F(SpellOptions, AMissingLanguageDeclinedKeepsTheGeneralPage)
{
    ListedFile english;
    english.prefix = u"English"_qs;
    english.name = u"English_Main.dic"_qs;
    english.size = 100;
    // Klingon is in the list but has no dictionary file, which is what makes the sheet offer a
    // download.
    ListedFile klingon = english;
    klingon.prefix = u"Klingon"_qs;
    klingon.name = u"Klingon_Main.dic"_qs;
    WriteList({english, klingon});
    Setup([&](QWidget* sheet) {
        auto* languages = sheet->findChild<QComboBox*>(u"1028"_qs);
        EXPECT_EQ(languages->currentText(), u"English"_qs);
        const int klingonIndex = languages->findText(u"Klingon"_qs);
        ASSERT_GE(klingonIndex, 0);
        languages->setCurrentIndex(klingonIndex);
        // Qt emits textActivated for a choice made by the user and not for setCurrentIndex, so the
        // signal is raised by hand.
        emit languages->textActivated(u"Klingon"_qs);
        // The download is offered and declined: the sheet stays on the page.
        m_presenter.AnswerNextBox(IDNO);
        Ok(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(Tabs(sheet)->currentIndex(), 0);
        // Leaving by a tab is held back as well: the index falls back to 0 while the missing
        // language is still chosen.
        Tabs(sheet)->setCurrentIndex(1);
        EXPECT_EQ(Tabs(sheet)->currentIndex(), 0);
        Cancel(sheet);
    });
    EXPECT_EQ(OptionsLanguage(), u"English"_qs);
}

TEST_F(SpellOptions, FiftyOksKeepEveryWordOfALargeUserDictionary)
{
    QStringList words;
    for (int i = 0; i < 5000; ++i) {
        QString word;
        // Writes i + 17576 in base 26 with a as zero. For i = 0 the remainders are 0, 0, 0, 1,
        // which gives baaa, and i = 4999 gives bhkh. The offset of 26 cubed makes every word four
        // letters long and no two alike.
        for (int n = i + 26 * 26 * 26; n > 0; n /= 26)
            word.prepend(QChar(u'a' + n % 26));
        words << word;
    }
    Setup([&](QWidget* sheet) {
        sheet->findChild<QPlainTextEdit*>(u"1033"_qs)->setPlainText(words.join(u'\n'));
        Ok(sheet);
    });
    // Starts at 1 because the sheet above was the first OK; these 49 make fifty. Nothing is
    // edited, so each one tests that loading and saving again loses no words.
    for (int i = 1; i < 50; ++i)
        Setup([&](QWidget* sheet) { Ok(sheet); });
    const QString saved = QString::fromStdString(DictionaryWords(DictionaryPath(u"English"_qs, "User")));
    QStringList kept = saved.split(u'\n', Qt::SkipEmptyParts);
    for (QString& word : kept)
        word = word.trimmed();
    // Both lists are sorted because the test is about which words survive, not about their order
    // in the file.
    kept.sort();
    words.sort();
    // Equal sizes are required first, which keeps the index in the loop below within both lists.
    ASSERT_EQ(kept.size(), words.size());
    for (qsizetype i = 0; i < words.size(); ++i)
        ASSERT_EQ(kept[i].toStdString(), words[i].toStdString()) << i;
}
TEST_F(SpellOptions, ALanguageChangeLoadsTheNewDictionariesAndForgetsTheOldWords)
{
    // "Second" is a copy of the English dictionary; "Missing" is not in the catalogue.
    QFile::remove(DictionaryPath(u"Second"_qs, "Main"));
    ASSERT_TRUE(QFile::copy(DictionaryPath(u"English"_qs, "Main"), DictionaryPath(u"Second"_qs, "Main")));
    // Declared before the engine, which is given its address, so that it is destroyed after the
    // engine.
    class TwoLanguages : public IDictionaryCatalogue {
    public:
        QList<DictionaryCatalogueEntry> ReadCatalogue() override
        {
            return {DictionaryCatalogueEntry{u"English"_qs}, DictionaryCatalogueEntry{u"Second"_qs}};
        }
    } catalogue;
    CSpellEngine engine(&catalogue);
    ASSERT_EQ(engine.LoadDictionaries(), CSpellEngine::kLoaded);
    engine.AcceptWord("zzqx");
    QStringList none;
    // CheckText gives 1 for a word it knows and 0 for an unknown one. Here the word is known just
    // because AcceptWord was called.
    EXPECT_EQ(engine.CheckText(u"zzqx"_qs, none, false), 1);

    // A refused change must leave the language, the loaded dictionary and the accepted words as
    // they were; the next three lines check them in that order.
    EXPECT_FALSE(engine.ChangeLanguage(u"Missing"_qs));
    EXPECT_EQ(engine.GetOptions()->GetLanguage(), u"English"_qs);
    EXPECT_EQ(engine.CheckText(u"cat"_qs, none, false), 1);
    EXPECT_EQ(engine.CheckText(u"zzqx"_qs, none, false), 1);

    EXPECT_TRUE(engine.ChangeLanguage(u"Second"_qs));
    EXPECT_EQ(engine.GetOptions()->GetLanguage(), u"Second"_qs);
    EXPECT_EQ(engine.GetMainDictionary()->Path(), DictionaryPath(u"Second"_qs, "Main"));
    EXPECT_EQ(engine.CheckText(u"cat"_qs, none, false), 1);
    // The word cat is still found in the copied dictionary, so the 0 here comes from the accepted
    // word being forgotten and not from a dictionary that failed to load.
    EXPECT_EQ(engine.CheckText(u"zzqx"_qs, none, false), 0);
    QFile::remove(DictionaryPath(u"Second"_qs, "Main"));
}
} // namespace
