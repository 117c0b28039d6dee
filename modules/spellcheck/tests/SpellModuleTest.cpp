// The module as the program uses it: registered in the test's registry store, its object
// made by the program's creator, every BSTR checked to be freed exactly once.
#include "foundation/RegistryAccess.h"
#include "foundation/html/document/HeadlessDocument.h"
#include "modules/clients/ComModuleClients.h"
#include "modules/spellcheck/DictionaryConverter.h"
#include "modules/spellcheck/ISpellCheckEngine.h"
#include "modules/spellcheck/tests/SpellModuleFixture.h"
#include "platform/ComRuntime.h"
#include "platform/DialogService.h"
#include "platform/VariantStringList.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
using namespace SpellTest;

// Gives each test its own engine object and scripted presenter, with the English list and options
// written anew, and fails a test that leaks a BSTR or frees one wrongly.
class SpellModule : public testing::Test {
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
        DialogService::SetPresenter(&m_presenter);
        ASSERT_TRUE(CreateSpellCheckObject(IID_ISpellCheckEngine, reinterpret_cast<void**>(&m_object)));
        // Counting starts after the object is made and ends before it is released, so the balance
        // covers the test body and not the object's own setup and teardown.
        BstrCheckingBegin();
    }
    void TearDown() override
    {
        const BstrCheckReport report = BstrCheckingEnd();
        EXPECT_EQ(report.leaked, 0u);
        EXPECT_EQ(report.badFrees, 0u);
        m_object->FreeMemory();
        // Release and CoUninitialize together undo CreateSpellCheckObject; tests that make a
        // second object repeat the same pair.
        m_object->Release();
        CoUninitialize();
        // The presenter is a member of the fixture and dies with it, so the service must not keep
        // its address.
        DialogService::SetPresenter(nullptr);
    }

    // Passes freshly allocated strings and frees none of them; the leak count in TearDown holds
    // the engine to freeing its input. A null source encoding is passed on as a null BSTR, not as
    // an empty string.
    HRESULT Convert(const QString& source, const QString& destination, bool skipNonAlpha,
                    const QString& sourceEncoding = QString(), const QString& targetEncoding = u"windows-1252"_qs)
    {
        return m_object->ConvertDictionary(QStringToBstr(source), QStringToBstr(destination),
                                           sourceEncoding.isNull() ? nullptr : QStringToBstr(sourceEncoding),
                                           QStringToBstr(targetEncoding), QStringToBstr(u"Tester"_qs),
                                           QStringToBstr(u"Test"_qs), QStringToBstr(u"English_USA.1252"_qs),
                                           skipNonAlpha ? 1 : 0);
    }

    ScriptedDialogPresenter m_presenter;
    ISpellCheckEngine* m_object = nullptr;
};

TEST_F(SpellModule, RegistersItsClassAndAnswersItsVersion)
{
    // An empty value name reads the default value of the key. These entries exist because Prepare
    // registered the module.
    EXPECT_EQ(GetRegString(u"", u"Orthane.SpellCheckEngine\\CurVer", HKEY_CLASSES_ROOT), u"Orthane.SpellCheckEngine.1"_qs);
    EXPECT_EQ(GetRegString(u"ThreadingModel", u"CLSID\\{4E68186E-CED3-4BD7-BC1C-9266C695E83D}\\InprocServer32",
                           HKEY_CLASSES_ROOT),
              u"Apartment"_qs);
    EXPECT_EQ(GetRegString(u"", u"CLSID\\{4E68186E-CED3-4BD7-BC1C-9266C695E83D}\\TypeLib", HKEY_CLASSES_ROOT),
              u"{364D35BF-D8E0-45BF-BA3E-C7C8B901A4E7}"_qs);
    LONG version = 0;
    EXPECT_EQ(m_object->get_Version(&version), S_OK);
    EXPECT_EQ(version, 2);
    // A null out pointer is answered with E_UNEXPECTED, not with the E_POINTER that COM code often
    // returns.
    EXPECT_EQ(m_object->get_Version(nullptr), E_UNEXPECTED);
}

// Line ends of every kind, blank lines anywhere, duplicates and the letters-only filter;
// the result loads with each word once.
TEST_F(SpellModule, ConvertDictionaryReadsEveryLineEndOnceAndFilters)
{
    struct Case {
        const char* name;
        QByteArray list;
        bool skipNonAlpha;
        const char* words;
    };
    // The expected words are in sorted order, not in list order: beta, alpha, beta, alpha comes
    // back as alpha, beta. The filter lets an apostrophe through but drops hyphens and digits, so
    // of don't, well-known, abc1 and plain it keeps the first and the last.
    const Case cases[] = {
        {"crlf", "\r\n\r\nalpha\r\nbeta\r\n\r\ngamma", false, "alpha\nbeta\ngamma\n"},
        {"lf", "\nalpha\n\nbeta\ngamma\n\n", false, "alpha\nbeta\ngamma\n"},
        {"cr", "alpha\rbeta\r\rgamma\r", false, "alpha\nbeta\ngamma\n"},
        {"duplicates", "beta\nalpha\nbeta\r\nalpha\n", false, "alpha\nbeta\n"},
        {"filtered", "don't\nwell-known\nabc1\nplain\n", true, "don't\nplain\n"},
        {"unfiltered", "don't\nwell-known\nabc1\n", false, "abc1\ndon't\nwell-known\n"},
    };
    for (const Case& c : cases) {
        // The case name goes into both file names, so no case can pass on the output of an earlier
        // one.
        const QString source = DataPath(u"list-%1.txt"_qs.arg(QLatin1String(c.name)));
        const QString target = DataPath(u"out-%1.dic"_qs.arg(QLatin1String(c.name)));
        ASSERT_TRUE(WriteTextFile(source, c.list));
        EXPECT_EQ(Convert(source, target, c.skipNonAlpha), S_OK) << c.name;
        EXPECT_EQ(DictionaryWords(target), c.words) << c.name;
    }
}

TEST_F(SpellModule, ConvertDictionaryCountsSkippedWordsFromZeroEachTime)
{
    const QString source = DataPath(u"counted.txt"_qs);
    // Six entries are read: one, two, one, x-y, the run of 300 letters and three. Three of them
    // are skipped, which leaves one, two and three.
    ASSERT_TRUE(WriteTextFile(source, "one\ntwo\none\nx-y\n" + QByteArray(300, 'l') + "\nthree\n"));
    // ConvertDictionary returns just an HRESULT, so the converter is driven directly to reach its
    // counters.
    DictionaryConversion conversion;
    conversion.source = source;
    conversion.destination = DataPath(u"counted.dic"_qs);
    conversion.targetEncoding = u"windows-1252"_qs;
    conversion.skipNonAlpha = true;
    // The second run uses a new converter over the file the first one wrote. Counters kept between
    // converters would show 12 read instead of 6.
    for (int run = 0; run < 2; ++run) {
        DictionaryConverter converter;
        ASSERT_EQ(converter.Convert(conversion), S_OK);
        // The repeat, the hyphenated word and the word too long for a record.
        EXPECT_EQ(converter.Progress().read, 6);
        EXPECT_EQ(converter.Progress().skipped, 3);
        EXPECT_EQ(converter.Progress().Added(), 3);
    }
    EXPECT_EQ(DictionaryWords(conversion.destination), "one\nthree\ntwo\n");
}

TEST_F(SpellModule, ConvertDictionaryFailsWithoutSourceOrTargetAndKeepsTheOldFile)
{
    const QString source = DataPath(u"fine.txt"_qs);
    const QString target = DataPath(u"kept.dic"_qs);
    ASSERT_TRUE(WriteTextFile(source, "word\n"));
    ASSERT_EQ(Convert(source, target, false), S_OK);
    // The bytes of a good conversion are kept, so a failed one that truncated or replaced the
    // target would show up below.
    const QByteArray before = ReadFile(target);
    EXPECT_EQ(Convert(DataPath(u"missing.txt"_qs), target, false), E_FAIL);
    // The folder is deliberately not created: the converter is expected to fail and not to make
    // it.
    EXPECT_EQ(Convert(source, DataPath(u"no-such-folder/x.dic"_qs), false), E_FAIL);
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_EQ(m_object->ConvertDictionary(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0), E_FAIL);
}

// Debian's word lists (UTF-8) become dictionaries in their languages' pages that load and
// know their words. Every eighth word of wpolish's four million keeps a sanitizer build
// within its time.
TEST_F(SpellModule, ConvertDictionaryTurnsDebianWordListsIntoDictionaries)
{
    // The known word is held as bytes in the target encoding, because it is searched for in the
    // converted dictionary and not in the UTF-8 source.
    struct List {
        const char* path;
        int stride;
        const char* encoding;
        const char* known;
    };
    // The Polish literal is split before dek because d and e are hexadecimal digits and would
    // otherwise be read as part of the preceding escape.
    for (const List& list : {List{"/usr/share/dict/american-english", 1, "windows-1252", "spelling"},
                             List{"/usr/share/dict/polish", 8, "windows-1250", "\xbfo\xb3\xb9" "dek"}}) {
        QFile words(QLatin1String(list.path));
        // A machine without the word lists fails the test instead of skipping it, and the message
        // names the file to install.
        ASSERT_TRUE(words.open(QIODevice::ReadOnly)) << "install " << list.path;
        const QList<QByteArray> lines = words.readAll().split('\n');
        QByteArray sample;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i % list.stride == 0 || lines[i] == QByteArray("\xc5\xbc" "o\xc5\x82\xc4\x85" "dek"))
                sample += lines[i] + "\r\n";
        }
        const QString source = DataPath(u"debian.txt"_qs);
        ASSERT_TRUE(WriteTextFile(source, sample));
        const QString target = DataPath(u"debian.dic"_qs);
        EXPECT_EQ(Convert(source, target, true, u"utf-8"_qs, QLatin1String(list.encoding)), S_OK);
        const std::string converted = DictionaryWords(target);
        // Each word ends with a line feed, so counting them counts the words.
        EXPECT_GT(std::count(converted.begin(), converted.end(), '\n'), 50000) << list.path;
        // The line feeds on both sides demand a whole word, not a part of a longer one. The very
        // first word has none before it, so the known word must not sort first.
        EXPECT_NE(converted.find(std::string("\n") + list.known + "\n"), std::string::npos) << list.path;
        // Both languages use the same target name, so the file is removed to keep the Polish check
        // from reading the English result.
        QFile::remove(target);
    }
}

TEST_F(SpellModule, ListsTheCatalogueLanguagesAndTheCurrentOne)
{
    VARIANT list;
    VariantInit(&list);
    BSTR current = nullptr;
    ASSERT_EQ(m_object->GetListOfAvailableLanguages(&list, &current), S_OK);
    QStringList languages;
    EXPECT_TRUE(VariantToStringArray(languages, &list, TRUE));
    EXPECT_EQ(languages, QStringList{u"English"_qs});
    EXPECT_EQ(TakeBstrText(current), u"English"_qs);

    // Without a list: both outs untouched.
    RemoveList();
    m_presenter.AnswerNextBox(IDOK);
    // A real string, not null, shows that the failing call neither frees nor overwrites what the
    // caller passed in.
    BSTR untouched = SysAllocString(u"sentinel");
    VariantInit(&list);
    EXPECT_EQ(m_object->GetListOfAvailableLanguages(&list, &untouched), E_FAIL);
    EXPECT_EQ(list.vt, VT_EMPTY);
    EXPECT_EQ(TakeBstrText(untouched), u"sentinel"_qs);
}

TEST_F(SpellModule, SetLanguageChecksItsTextAndKeepsTheSameLanguageAsItIs)
{
    EXPECT_EQ(m_object->SetLanguage(nullptr, 0), E_INVALIDARG);
    // An empty string is refused just like a null one, and it still has to be freed by the callee.
    EXPECT_EQ(m_object->SetLanguage(SysAllocString(u""), 0), E_INVALIDARG);

    // The same language: the options file is not written again.
    const QString optionsPath = DataPath(u"SpellCheckOptions.cfg"_qs);
    QFile::remove(optionsPath);
    WriteOptions(u"English"_qs);
    // Comparing bytes alone would miss a rewrite with identical content, so the modification time
    // is compared as well.
    const QDateTime written = QFileInfo(optionsPath).lastModified();
    const QByteArray before = ReadFile(optionsPath);
    EXPECT_EQ(m_object->SetLanguage(SysAllocString(u"English"), 0), S_OK);
    EXPECT_EQ(ReadFile(optionsPath), before);
    EXPECT_EQ(QFileInfo(optionsPath).lastModified(), written);

    // A listed language whose dictionary is missing: the question, declined.
    ListedFile english;
    english.prefix = u"English"_qs;
    english.name = u"English_Main.dic"_qs;
    english.size = 100;
    ListedFile polish = english;
    polish.prefix = u"Polski"_qs;
    polish.name = u"Polski_Main.dic"_qs;
    // 2097152 is 2 * 1024 * 1024, which the question below shows as 2.00 MB.
    polish.size = 2097152;
    polish.descriptionEnglish = u"Polish"_qs;
    WriteList({english, polish});
    m_presenter.AnswerNextBox(IDNO);
    EXPECT_EQ(m_object->SetLanguage(SysAllocString(u"Polski"), 0), E_FAIL);
    // The presenter is new for this test, so one entry also proves that the earlier calls showed
    // no box.
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_EQ(m_presenter.Shown().first(),
              u"box|Spell check|Dictionary [Polski] is not present on your PC.\nDo you want to download this file from "
              "the server right now?\n\nFile size: 2.00 MB\nDescription: Polish|%1"_qs.arg(MB_ICONQUESTION | MB_YESNO));
    // Declining the download must leave the remembered language alone.
    EXPECT_EQ(OptionsLanguage(), u"English"_qs);

    // A language that is present: taken and remembered.
    ASSERT_TRUE(QFile::copy(DictionaryPath(u"English"_qs, "Main"), DictionaryPath(u"Polski"_qs, "Main")));
    EXPECT_EQ(m_object->SetLanguage(SysAllocString(u"Polski"), 0), S_OK);
    EXPECT_EQ(OptionsLanguage(), u"Polski"_qs);
    // The registry value holds the first three letters of the name: Polski becomes Pol.
    EXPECT_EQ(GetRegString(u"#LastSpellLang", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"Pol"_qs);
    QFile::remove(DictionaryPath(u"Polski"_qs, "Main"));
}

TEST_F(SpellModule, RefusesDeadWindowsAndWrongDocumentsAndStaysUsable)
{
    HWND dead = 0;
    {
        // The inner scope destroys the editor before its handle is used, which leaves a number
        // that once named a window.
        Editor gone(u"text"_qs);
        dead = gone.Handle();
    }
    EXPECT_EQ(m_object->SpellCheckEditCtrl(LONG(dead), 0), E_UNEXPECTED);
    EXPECT_EQ(m_object->SpellCheckHtmlCtrl(nullptr, 0), E_INVALIDARG);
    // An object that is not a document.
    ISpellCheckEngine* other = nullptr;
    // A live COM object of the wrong kind gets E_UNEXPECTED, while the null pointer above gets
    // E_INVALIDARG.
    ASSERT_TRUE(CreateSpellCheckObject(IID_ISpellCheckEngine, reinterpret_cast<void**>(&other)));
    EXPECT_EQ(m_object->SpellCheckHtmlCtrl(other, 0), E_UNEXPECTED);
    other->Release();
    CoUninitialize();
    // A document without mistakes is checked without showing the dialog.
    IHTMLDocument2* document = nullptr;
    ASSERT_EQ(HeadlessDocument::Create(u"<p>The cat sat on the mat.</p>"_qs, &document), S_OK);
    // Answers the message box that reports the end of a check, which appears even when no mistake
    // is found.
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_EQ(m_object->SpellCheckHtmlCtrl(document, 0), S_OK);
    document->Release();
    // The busy flag was cleared on each way out.
    Editor clean(u"The cat sat on the mat."_qs);
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_EQ(m_object->SpellCheckEditCtrl(LONG(clean.Handle()), 0), S_OK);
    // The last box is compared, not the number of boxes, since the document check above has its
    // own. The title begins with a space and names the current language.
    EXPECT_EQ(m_presenter.Shown().last(),
              u"box| Spell check  [English]|The spelling checking is complete.|%1"_qs.arg(MB_ICONINFORMATION));
}

// While a check's dialog is open every other task is refused with line 1847; the language
// list still answers.
TEST_F(SpellModule, RefusesASecondTaskWhileTheDialogIsOpen)
{
    // The word matt is not in the small dictionary, so the check stops on it and keeps its dialog
    // open for the second callback.
    Editor editor(u"The cat sat on the matt."_qs);
    // Each result starts at a value opposite to the expected one, so a callback that never ran
    // cannot pass.
    HRESULT second = S_OK;
    HRESULT list = E_FAIL;
    HRESULT freed = S_OK;
    HRESULT converted = S_OK;
    HRESULT language = S_OK;
    // The first callback blocks inside the dialog while the second runs against it, so results go
    // out through captured variables and are checked after both are done.
    const int result = DialogTest::WhileModal(
        [&] { return int(m_object->SpellCheckEditCtrl(LONG(editor.Handle()), 0)); },
        [&](QWidget* dialog) {
            ISpellCheckEngine* another = nullptr;
            // A separate object is used to show that the busy state reaches across objects and is
            // not kept in m_object alone.
            ASSERT_TRUE(CreateSpellCheckObject(IID_ISpellCheckEngine, reinterpret_cast<void**>(&another)));
            for (int i = 0; i < 4; ++i)
                m_presenter.AnswerNextBox(IDOK);
            second = another->SpellCheckEditCtrl(LONG(editor.Handle()), 0);
            VARIANT languages;
            VariantInit(&languages);
            BSTR current = nullptr;
            list = another->GetListOfAvailableLanguages(&languages, &current);
            // Both outs are freed here because BSTR counting is active during the callback as
            // well.
            VariantClear(&languages);
            SysFreeString(current);
            freed = another->FreeMemory();
            // A missing source file would give E_FAIL too, so this result alone does not prove the
            // refusal; the count of busy boxes below does.
            converted = another->ConvertDictionary(SysAllocString(u"a"), SysAllocString(u"b"), nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, 0);
            // English is already the current language and would normally give S_OK, so a failure
            // here comes from the busy state.
            language = another->SetLanguage(SysAllocString(u"English"), 0);
            another->Release();
            CoUninitialize();
            // Ends the dialog, which lets the blocked first check return.
            dialog->findChild<QPushButton*>(u"1022"_qs)->click();
        });
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(second, E_FAIL);
    EXPECT_EQ(list, S_OK);
    EXPECT_EQ(freed, E_UNEXPECTED);
    EXPECT_EQ(converted, E_FAIL);
    EXPECT_EQ(language, E_FAIL);
    const QString busy = u"box|Spell check|Another instance of spell checker is running on your computer right now.\n"
                         "Finish that session before trying this spell check this document.|%1"_qs.arg(MB_OK);
    // The three boxes come from the check, the conversion and the language change. FreeMemory
    // refuses without a box, so one of the four queued answers stays unused.
    EXPECT_EQ(m_presenter.Shown().count(busy), 3);
    EXPECT_EQ(editor.Text(), u"The cat sat on the matt."_qs);
}

} // namespace
