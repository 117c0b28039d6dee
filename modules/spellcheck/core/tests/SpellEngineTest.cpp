// The engine as the spelling dialog uses it: ignore rules, accepted words, common
// misspellings, the main and user dictionaries, suggestions, options and damaged files.
#include "foundation/RegistryAccess.h"
#include "modules/spellcheck/core/tests/DictionaryBytes.h"
#include "modules/spellcheck/core/tests/EngineFixture.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Small dictionaries are written to disk, a real engine loads them, and its answers are compared
// for single words: 1 for accepted or ignored, 0 for unknown. The fixture writes the English files
// before each test, while the tests call LoadDictionaries themselves, so they can first damage a
// file or choose another language through the options file. That options file and the dictionaries
// folder outlive a test, so tests that change them also clean up. Dialogs go to a scripted
// presenter, which counts them.
const char kEnglishWords[] =
    "the\nword\nParis\ncat\nhello\nhelp\nhealth\ntranscontinental\nreceive\nacross\ndon't\ntea\nten\n";

// The engine member is built before SetUp writes the files; this works because the tests load the
// dictionaries only later.
class SpellEngine : public testing::Test {
protected:
    void SetUp() override
    {
        // The presenter is a member of the fixture, so TearDown must unset it before it is
        // destroyed.
        DialogService::SetPresenter(&m_presenter);
        ASSERT_TRUE(WriteDictionary(DictionaryFilePath(QStringLiteral("English"), "Main"), kEnglishWords,
                                    "English_USA.1252", "windows-1252"));
        ASSERT_TRUE(WriteDictionary(DictionaryFilePath(QStringLiteral("English"), "User"), "Calvoro\nxyzzy\n",
                                    "", ""));
        // Rules are written both with and without blanks around the equals sign, and "across" is
        // replaced by itself in both forms.
        QFile common(DictionaryFilePath(QStringLiteral("English"), "Common"));
        ASSERT_TRUE(common.open(QIODevice::WriteOnly | QIODevice::Truncate));
        common.write("teh = the\nacross = across\nacross=across\n");
    }
    void TearDown() override { DialogService::SetPresenter(nullptr); }

    // Each call starts with an empty list, so what a caller gets back through the pointer comes
    // from this word alone.
    int Check(const char* word, std::vector<std::string>* list = nullptr)
    {
        std::vector<std::string> suggestions;
        const int result = m_engine.CheckWord(word, suggestions, true);
        if (list)
            *list = suggestions;
        return result;
    }
    // Call this after LoadDictionaries, since loading reads the options file and may replace
    // switches set earlier.
    void SetIgnoreRules(bool upper, bool digits, bool internet)
    {
        m_engine.GetOptions()->SetIgnoreUpperCase(upper);
        m_engine.GetOptions()->SetIgnoreWithDigits(digits);
        m_engine.GetOptions()->SetIgnoreInternet(internet);
    }

    ScriptedDialogPresenter m_presenter;
    ListedLanguages m_catalogue{{QStringLiteral("English"), QStringLiteral("Polski")}};
    CSpellEngine m_engine{&m_catalogue};
};

TEST_F(SpellEngine, IgnoreRules)
{
    ASSERT_EQ(m_engine.LoadDictionaries(), 0);
    // "word" is in the dictionary and "wrod" is not, yet neither is ignored: the rules look at the
    // form of a word, not at whether it is known.
    const char* const words[] = {"A", "ABC", "abc123", "me@example.org", "http://x.org", "word", "wrod"};
    SetIgnoreRules(true, true, true);
    for (const char* word : words)
        EXPECT_EQ(m_engine.IsIgnoredWord(word), std::string_view(word) == "word" || std::string_view(word) == "wrod" ? 0 : 1)
            << word;
    SetIgnoreRules(false, false, false);
    for (const char* word : words)
        EXPECT_EQ(m_engine.IsIgnoredWord(word), 0) << word;
    // Off, the same words are looked up (and are not in the dictionary).
    for (const char* word : {"ABC", "abc123", "me@example.org"})
        EXPECT_EQ(Check(word), 0) << word;
}

TEST_F(SpellEngine, CheckWord)
{
    ASSERT_EQ(m_engine.LoadDictionaries(), 0);
    // The upper-case rule is off so that FROBNICATE below is accepted through AcceptWord and not
    // merely skipped for its capitals.
    SetIgnoreRules(false, true, true);
    std::vector<std::string> list;
    for (const char* word : {"word", "word,", "word.", "word!", "don't", "Calvoro", "xyzzy", "Hello"})
        EXPECT_EQ(Check(word), 1) << word;
    // A lone punctuation byte is looked up as it stands.
    EXPECT_EQ(Check("!"), 0);
    // A common misspelling suggests only its replacement.
    EXPECT_EQ(Check("teh", &list), 0);
    EXPECT_EQ(list, std::vector<std::string>{"the"});
    // A rule whose replacement is the word as typed does not stop the check.
    EXPECT_EQ(Check("across"), 1);
    // Ignore All: any case, until the dictionaries are freed.
    EXPECT_EQ(Check("Teh2x"), 1); // has a digit
    m_engine.AcceptWord("Frobnicate");
    EXPECT_EQ(Check("frobnicate"), 1);
    EXPECT_EQ(Check("FROBNICATE"), 1);
    m_engine.FreeDictionaries();
    ASSERT_EQ(m_engine.LoadDictionaries(), 0);
    SetIgnoreRules(false, true, true);
    EXPECT_EQ(Check("frobnicate"), 0);
}

TEST_F(SpellEngine, CapitalisedEntryStaysCaseSensitiveAfterBeingFound)
{
    ASSERT_EQ(m_engine.LoadDictionaries(), 0);
    SetIgnoreRules(false, true, true);
    // "Paris" has to be found first: if the hit were remembered without regard to case, the next
    // two checks would return 1.
    EXPECT_EQ(Check("Paris"), 1);
    EXPECT_EQ(Check("paris"), 0);
    EXPECT_EQ(Check("PARIS"), 0);
    // A plain entry found once stays accepted in any case.
    EXPECT_EQ(Check("cat"), 1);
    EXPECT_EQ(Check("CAT"), 1);
    // Ignore All of the lower-case form is case-blind on purpose.
    m_engine.AcceptWord("paris");
    EXPECT_EQ(Check("PARIS"), 1);
}

TEST_F(SpellEngine, Suggestions)
{
    ASSERT_EQ(m_engine.LoadDictionaries(), 0);
    SetIgnoreRules(false, true, true);
    std::vector<std::string> list;
    EXPECT_EQ(Check("helo", &list), 0);
    // Other words of the list, such as "help", may be offered too, so only the presence of "hello"
    // is tested.
    EXPECT_NE(std::find(list.begin(), list.end(), "hello"), list.end());
    // A capitalised typed word gets capitalised suggestions, an upper-case one not.
    EXPECT_EQ(Check("Helo", &list), 0);
    EXPECT_NE(std::find(list.begin(), list.end(), "Hello"), list.end());
    EXPECT_EQ(Check("HELO", &list), 0);
    EXPECT_NE(std::find(list.begin(), list.end(), "hello"), list.end());
    // A stored key has 9 letters, a typed one 8: never equal, the word is still offered.
    EXPECT_EQ(Check("transcontinentel", &list), 0);
    EXPECT_EQ(list, std::vector<std::string>{"transcontinental"});
    // 500 lists are kept; the 501st is computed again each time.
    SetIgnoreRules(false, false, true);
    CFPSDictionary& main = *m_engine.GetMainDictionary();
    // The words run "helpqaa", "helpqba" and so on, with "helpqab" at i = 26, so each is new to
    // the cache. The limit of 1000 rounds ends the loop if the cache stops filling, and the count
    // below then fails.
    for (int i = 0; i < 1000 && main.CachedSuggestionLists() < 500; ++i)
        Check(("helpq" + std::string(1, char('a' + i % 26)) + char('a' + i / 26)).c_str());
    // "hqlp" has not been checked before, so it arrives at a full cache: the count has to stay at
    // 500 and both answers have to agree.
    EXPECT_EQ(Check("hqlp", &list), 0);
    EXPECT_EQ(main.CachedSuggestionLists(), 500u);
    std::vector<std::string> again;
    EXPECT_EQ(Check("hqlp", &again), 0);
    EXPECT_EQ(again, list);
}

TEST_F(SpellEngine, DamagedDictionariesArePutAside)
{
    const QString mainPath = DictionaryFilePath(QStringLiteral("English"), "Main");
    const QString userPath = DictionaryFilePath(QStringLiteral("English"), "User");
    const QByteArray userBytes = ReadWholeFile(userPath);
    // A damaged user dictionary does not fail the load: it is renamed and replaced by an empty
    // one, and the main dictionary still serves.
    ASSERT_TRUE(DictionaryBytes().Header().Int32(5).WriteTo(userPath));
    ASSERT_EQ(m_engine.LoadDictionaries(), 0);
    EXPECT_FALSE(QFile::exists(userPath));
    EXPECT_TRUE(QFile::exists(userPath + QStringLiteral(".damaged")));
    EXPECT_EQ(m_engine.GetUserDictionary()->GetWordCount(), 0);
    EXPECT_GT(m_engine.GetWordCount(), 0);

    // A damaged main dictionary does fail the load. The user file is gone since the first load, so
    // the engine is left with no words at all.
    ASSERT_TRUE(DictionaryBytes().Int32(1).WriteTo(mainPath));
    EXPECT_EQ(m_engine.LoadDictionaries(), CSpellEngine::kMainMissing);
    EXPECT_FALSE(QFile::exists(mainPath));
    EXPECT_TRUE(QFile::exists(mainPath + QStringLiteral(".damaged")));
    EXPECT_EQ(m_engine.GetWordCount(), 0);
    SetIgnoreRules(false, false, false);
    EXPECT_EQ(Check("word"), 0);
    // The total over both loads is two, the number of files put aside.
    EXPECT_EQ(m_presenter.Shown().size(), 2);
    QFile::remove(userPath + QStringLiteral(".damaged"));
    QFile::remove(mainPath + QStringLiteral(".damaged"));
    QFile user(userPath);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write(userBytes);
}

TEST_F(SpellEngine, PoolThatCannotBeMadeFailsTheLoad)
{
    const QString mainPath = DictionaryFilePath(QStringLiteral("Polski"), "Main");
    QFile file(mainPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte above the largest pool is enough to be refused. Resizing gives the file that length
    // without writing its content.
    ASSERT_TRUE(file.resize(qint64(CWordPool::kMaxCapacity) + 1));
    file.close();
    ASSERT_TRUE(WriteOptions(QStringLiteral("Polski"), true, true, true));
    EXPECT_EQ(m_engine.LoadDictionaries(), CSpellEngine::kNoDictionaries);
    EXPECT_EQ(m_engine.GetWordCount(), 0);
    QFile::remove(mainPath);
    // If the options file stayed, later tests would load Polski instead of the default English.
    QFile::remove(m_engine.GetOptionsFilePath());
}

TEST_F(SpellEngine, WordsReachTheEngineInItsDictionaryPage)
{
    // łódź, zażółć in 1250.
    ASSERT_TRUE(WriteDictionary(DictionaryFilePath(QStringLiteral("Polski"), "Main"),
                                "\xB3\xF3" "d\x9F\nza\xBF\xF3\xB3\xE6\n", "Polish_Poland.1250", ""));
    ASSERT_TRUE(WriteOptions(QStringLiteral("Polski"), false, true, true));
    // A null locale only asks for the current one. The answer is copied because a later setlocale
    // call may overwrite the returned buffer.
    const std::string localeBefore = std::setlocale(LC_ALL, nullptr);
    ASSERT_EQ(m_engine.LoadDictionaries(), 0);
    EXPECT_EQ(localeBefore, std::setlocale(LC_ALL, nullptr));
    EXPECT_EQ(m_engine.Page().CodePage(), 1250u);
    QStringList suggestions;
    // The stored word is all lower case, so the capital Ł has to be folded by the tables of page
    // 1250.
    EXPECT_EQ(m_engine.CheckText(QStringLiteral("Łódź"), suggestions, true), 1);
    EXPECT_EQ(m_engine.CheckText(QStringLiteral("zażółć"), suggestions, true), 1);
    EXPECT_EQ(m_engine.CheckText(QStringLiteral("zażułć"), suggestions, true), 0);
    EXPECT_EQ(suggestions, QStringList{QStringLiteral("zażółć")});
    // A character the page lacks: unknown, nothing suggested.
    EXPECT_EQ(m_engine.CheckText(QStringLiteral("zażółćж"), suggestions, true), 0);
    // The list still held the suggestion of the previous call, so CheckText has to clear it even
    // for a word it cannot convert.
    EXPECT_TRUE(suggestions.isEmpty());
    m_engine.FreeDictionaries();
    EXPECT_EQ(localeBefore, std::setlocale(LC_ALL, nullptr));
    QFile::remove(m_engine.GetOptionsFilePath());
}

TEST_F(SpellEngine, OptionsFile)
{
    CSpellOptions& options = *m_engine.GetOptions();
    const QString path = m_engine.GetOptionsFilePath();
    // Without a file the load reports kCannotOpen and the defaults checked next remain in force.
    QFile::remove(path);
    EXPECT_EQ(options.Load(path), CSpellOptions::kCannotOpen);
    EXPECT_EQ(options.GetLanguage(), QStringLiteral("English"));
    EXPECT_TRUE(options.GetIgnoreUpperCase() && options.GetIgnoreWithDigits() && options.GetIgnoreInternet());
    EXPECT_EQ(options.GetMainDictionaryPath(), DictionaryFilePath(QStringLiteral("English"), "Main"));

    // The key has to exist before SetLanguage, which records the first three letters of the
    // language there at once, before any Save.
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    options.SetLanguage(QStringLiteral("Polski"));
    EXPECT_EQ(GetRegString(u"#LastSpellLang", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), QStringLiteral("Pol"));
    options.SetIgnoreWithDigits(FALSE);
    EXPECT_EQ(options.Save(), CSpellOptions::kOk);
    // This object belongs to no engine, so what it reports after loading comes from the file that
    // Save wrote.
    CSpellOptions reread;
    EXPECT_EQ(reread.Load(path), CSpellOptions::kOk);
    EXPECT_EQ(reread.GetLanguage(), QStringLiteral("Polski"));
    EXPECT_FALSE(reread.GetIgnoreWithDigits());
    EXPECT_TRUE(reread.GetIgnoreUpperCase());
    EXPECT_TRUE(reread.GetMainDictionaryPath().isEmpty()); // no catalogue here

    // A language that would lead out of the dictionaries folder, or a cut file, changes nothing.
    const QByteArray traversal = DictionaryBytes().Int32(1).Int32(0).Int32(0).Int32(0).String("../../x").Bytes();
    const QByteArray cut = DictionaryBytes().Int32(1).Int32(0).Bytes();
    for (const QByteArray& bytes : {traversal, cut}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // At this point reread holds Polski and a digit rule that is off, while the defaults are
        // English and on. A failed load that fell back to the defaults would therefore show up
        // here.
        EXPECT_EQ(reread.Load(path), CSpellOptions::kArchiveError);
        EXPECT_EQ(reread.GetLanguage(), QStringLiteral("Polski"));
        EXPECT_FALSE(reread.GetIgnoreWithDigits());
    }
    QFile::remove(path);
}

} // namespace
