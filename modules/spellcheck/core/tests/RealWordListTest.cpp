// Dictionaries built from Debian's word lists (wamerican as windows-1252, wpolish as
// windows-1250): they load, accept their own words and are written back byte for byte;
// and real misspellings are rejected while their intended words are accepted, each found
// among the suggestions exactly by the route its table row records.
#include "modules/spellcheck/core/PhoneticKey.h"
#include "modules/spellcheck/core/SpellText.h"
#include "modules/spellcheck/core/WordDistance.h"
#include "modules/spellcheck/core/tests/DictionaryBytes.h"
#include "modules/spellcheck/core/tests/EngineFixture.h"
#include "platform/Clock.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct WordList {
    const char* prefix;
    const char* path;
    const char* locale;
    const char* encoding;
    const char* misspellings;
    size_t rows;
    // Every stride-th word of the list is taken (the intended words of the table always),
    // so that a sanitizer build gets through wpolish's four million words in time.
    size_t stride;
};

const WordList kEnglish = {"English", "/usr/share/dict/american-english", "English_USA.1252", "windows-1252",
                           "misspellings_en.txt", 200, 1};
const WordList kPolish = {"Polski", "/usr/share/dict/polish", "Polish_Poland.1250", "windows-1250",
                          "misspellings_pl.txt", 50, 4};

QStringList IntendedWords(const WordList& list)
{
    QStringList words;
    const QString tablePath = QStringLiteral(SPELL_TEST_DATA "/") + QLatin1String(list.misspellings);
    for (const QByteArray& line : ReadWholeFile(tablePath).split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() == 3)
            words.append(fields[1]);
    }
    return words;
}

// The list's words in the page, one per line; words the page cannot hold are left out.
std::string WordLines(const WordList& list, size_t& count)
{
    const SpellCharClasses& page = SpellCharClasses::ForCodePage(CFPSDictionary::CodePageOfHeaders(list.encoding, ""));
    const QStringList intended = IntendedWords(list);
    std::string lines;
    count = 0;
    std::string bytes;
    size_t index = 0;
    for (const QByteArray& line : ReadWholeFile(QString::fromLatin1(list.path)).split('\n')) {
        const QString word = QString::fromUtf8(line);
        if (index++ % list.stride != 0 && !intended.contains(word))
            continue;
        if (!line.isEmpty() && page.FromUnicode(word, bytes)) {
            lines += bytes;
            lines += '\n';
            ++count;
        }
    }
    return lines;
}

// How the suggestion search reaches a dictionary word for a typed word, by its tests in
// order.
std::string Route(const std::string& typed, const std::string& intended, const SpellCharClasses& page)
{
    const std::string upper = page.ToUpper(typed);
    const std::string typedKey = MakePhoneticKey(upper, kTypedKeyLetters, page);
    const std::string storedKey = MakePhoneticKey(intended, kStoredKeyLetters, page);
    if (CountVowels(upper) == 0)
        return IsCloseWord(upper, intended) ? "closeness" : "nothing";
    const size_t common = std::min(storedKey.size(), typedKey.size());
    if (storedKey == typedKey)
        return "same-key";
    if (intended.size() == upper.size() && storedKey.compare(0, common, typedKey, 0, common) == 0)
        return "key-prefix";
    return IsCloseWord(intended, upper) ? "closeness" : "nothing";
}

class RealWordList : public testing::TestWithParam<WordList> {};

TEST_P(RealWordList, BuildsLoadsAcceptsItsWordsAndRoundTrips)
{
    const WordList& list = GetParam();
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(list.path))) << "install " << list.path;
    Clock::SetNow(1750000000000);
    size_t count = 0;
    const std::string lines = WordLines(list, count);
    const QString mainPath = DictionaryFilePath(QString::fromLatin1(list.prefix), "Main");
    ASSERT_TRUE(WriteDictionary(mainPath, lines, list.locale, list.encoding));

    CWordPool pool;
    ASSERT_TRUE(pool.AllocateForFiles(mainPath, QString()));
    CFPSDictionary dictionary(pool);
    ASSERT_EQ(dictionary.Load(mainPath), CFPSDictionary::kLoaded);
    EXPECT_EQ(size_t(dictionary.GetWordCount()), count);
    size_t missing = 0;
    for (const CFPSDictionary::WordEntry& entry : dictionary.Words())
        missing += dictionary.ContainsWord(dictionary.Word(entry)) ? 0 : 1;
    EXPECT_EQ(missing, 0u);
    const QString again = TestFilePath(QStringLiteral("again.dic"));
    ASSERT_TRUE(dictionary.Save(again));
    EXPECT_TRUE(ReadWholeFile(again) == ReadWholeFile(mainPath));
    Clock::UseSystemTime();

    // The misspellings: the engine over the whole dictionary rejects each and accepts its
    // intended word. Whether a word is suggested depends only on that word and the typed
    // one, so the suggestions are sought in a dictionary of the table's intended words,
    // which keeps the walk short enough for a test.
    ListedLanguages catalogue({QString::fromLatin1(list.prefix)});
    CSpellEngine engine(&catalogue);
    ASSERT_TRUE(WriteOptions(QString::fromLatin1(list.prefix), false, true, true));
    ASSERT_EQ(engine.LoadDictionaries(), 0);
    struct Row {
        std::string typed;
        std::string intended;
        std::string route;
    };
    std::vector<Row> rows;
    std::string intendedLines;
    const QString tablePath = QStringLiteral(SPELL_TEST_DATA "/") + QLatin1String(list.misspellings);
    for (const QByteArray& line : ReadWholeFile(tablePath).split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
        if (fields.size() != 3)
            continue;
        Row row{{}, {}, fields[2].toStdString()};
        ASSERT_TRUE(engine.ToEnginePage(fields[0], row.typed) && engine.ToEnginePage(fields[1], row.intended))
            << line.data();
        intendedLines += row.intended + '\n';
        rows.push_back(row);
    }
    EXPECT_EQ(rows.size(), list.rows);
    const QString intendedPath = TestFilePath(QStringLiteral("intended.dic"));
    ASSERT_TRUE(WriteDictionary(intendedPath, intendedLines, list.locale, list.encoding));
    CFPSDictionary intendedWords(pool);
    ASSERT_EQ(intendedWords.Load(intendedPath), CFPSDictionary::kLoaded);
    for (const Row& row : rows) {
        std::vector<std::string> suggestions;
        EXPECT_EQ(engine.CheckWord(row.typed, suggestions, false), 0) << row.typed;
        EXPECT_EQ(engine.CheckWord(row.intended, suggestions, false), 1) << row.intended;
        intendedWords.SuggestWords(row.typed, suggestions);
        intendedWords.MatchSuggestionCase(row.typed, suggestions);
        RankSuggestions(row.typed, suggestions);
        const bool offered = std::find(suggestions.begin(), suggestions.end(), row.intended) != suggestions.end();
        EXPECT_EQ(Route(row.typed, row.intended, engine.Page()), row.route) << row.typed;
        EXPECT_EQ(offered, row.route != "nothing") << row.typed;
    }
    QFile::remove(engine.GetOptionsFilePath());
}

INSTANTIATE_TEST_SUITE_P(DebianLists, RealWordList, testing::Values(kEnglish, kPolish),
                         [](const testing::TestParamInfo<WordList>& info) { return std::string(info.param.prefix); });

} // namespace
