// Checks 100,000 words of real English prose (Debian's licence texts, every 20th word
// replaced by a misspelling from the spelling tests' table) with our engine over a
// dictionary built from wamerican and with Hunspell (en_US), in the same run and in text
// order, our caches starting empty; then asks both for suggestions for each distinct
// misspelling. Also times loading a dictionary built from wpolish. Prints the ratios of
// our times to Hunspell's and the load time.
#include "modules/spellcheck/core/CSpellEngine.h"
#include "modules/spellcheck/core/IDictionaryCatalogue.h"
#include "modules/spellcheck/core/SpellText.h"
#include "modules/spellcheck/core/WordDistance.h"
#include "foundation/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <hunspell/hunspell.hxx>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Word lists are turned into dictionary files, which are then loaded from disk. The prose and the
// misspellings are collected before any clock starts, and both engines then get the same words in
// the same order, first for checking and then for suggestions. Last, a Polish dictionary is built
// untimed and its loading is timed. Each engine's rejected words and suggestions are counted and
// printed beside the ratios, so that a fast but wrong result shows.
constexpr size_t kProseWords = 100000;
constexpr size_t kMisspellingEvery = 20;

// Gives the engine a catalogue of exactly one language, whose entry is made from the prefix passed
// in.
class OneLanguage : public IDictionaryCatalogue {
public:
    explicit OneLanguage(QString prefix)
        : m_prefix(std::move(prefix))
    {
    }
    QList<DictionaryCatalogueEntry> ReadCatalogue() override { return {DictionaryCatalogueEntry{m_prefix}}; }

private:
    QString m_prefix;
};

// A file that cannot be opened looks like an empty one; callers notice it by testing their word
// lists for emptiness.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Builds prefix_Main.dic in the dictionaries folder from a UTF-8 word list.
bool BuildDictionary(const QString& dictionaryPath, const char* listPath, const char* locale, const char* encoding)
{
    const UINT codePage = CFPSDictionary::CodePageOfHeaders(encoding, locale);
    const SpellCharClasses& page = SpellCharClasses::ForCodePage(codePage);
    std::string lines;
    std::string bytes;
    for (const QByteArray& line : ReadAll(QString::fromLatin1(listPath)).split('\n')) {
        // Words that FromUnicode cannot convert to the code page are left out of the dictionary,
        // as are empty lines.
        if (!line.isEmpty() && page.FromUnicode(QString::fromUtf8(line), bytes))
            lines += bytes + '\n';
    }
    // The pool is sized from the converted text and declared before the dictionary that refers to
    // it, so it is destroyed after it.
    CWordPool pool;
    if (lines.empty() || !pool.Allocate(lines.size()))
        return false;
    CFPSDictionary dictionary(pool);
    dictionary.m_strLocale = locale;
    dictionary.m_strEncoding = encoding;
    // The same code page that the lines were converted to above, so the bytes are read as they
    // were written.
    dictionary.UseCodePage(codePage);
    dictionary.AddWordsFromText(lines);
    return dictionary.Save(dictionaryPath) == TRUE;
}

// The prose: words of the licence texts in order, cycled to the wanted count, every 20th
// replaced by the next misspelling.
std::vector<std::string> Prose(const std::vector<std::string>& misspellings)
{
    // Matches the windows-1252 encoding of the English dictionary that the words are checked
    // against.
    const SpellCharClasses& page = SpellCharClasses::ForCodePage(1252);
    std::vector<std::string> text;
    const QDir licences(QStringLiteral("/usr/share/common-licenses"));
    for (const QFileInfo& info : licences.entryInfoList(QDir::Files, QDir::Name)) {
        // Debian links general names such as GPL to a versioned file, so following links would
        // take the same text twice.
        if (info.isSymLink())
            continue;
        std::string word;
        for (const char c : ReadAll(info.filePath())) {
            if (IsWordDelimiter(static_cast<unsigned char>(c), page)) {
                // Runs of delimiters, such as a comma and a space, would otherwise add empty
                // words. A word still open at the end of a file is dropped, not joined to the next
                // file.
                if (!word.empty())
                    text.push_back(word);
                word.clear();
            } else {
                word.push_back(c);
            }
        }
    }
    std::vector<std::string> prose;
    for (size_t i = 0; prose.size() < kProseWords && !text.empty(); ++i) {
        // With 19 words placed, (19 + 1) % 20 is 0, so the 20th word is misspellings[19 / 20 = 0];
        // the 40th takes index 1, and so on, wrapping round the table. The table must not be
        // empty, which main checks before calling. The counter i moves on as well, so a
        // misspelling takes the place of a text word instead of shifting the text.
        const bool replace = (prose.size() + 1) % kMisspellingEvery == 0;
        prose.push_back(replace ? misspellings[(prose.size() / kMisspellingEvery) % misspellings.size()]
                                : text[i % text.size()]);
    }
    return prose;
}

} // namespace

int main()
{
    // Everything the engine writes stays in a throwaway home.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        setenv(name, QFile::encodeName(home.path()).constData(), 1);

    std::vector<std::string> misspellings;
    for (const QByteArray& row :
         ReadAll(QStringLiteral(SPELL_TEST_DATA "/misspellings_en.txt")).split('\n')) {
        const QList<QByteArray> fields = row.split(' ');
        // Only rows of exactly three space-separated fields count, which also skips the empty
        // piece after the last line break; the first field is the misspelling.
        if (fields.size() == 3)
            misspellings.push_back(fields[0].toStdString());
    }
    Hunspell hunspell("/usr/share/hunspell/en_US.aff", "/usr/share/hunspell/en_US.dic");
    OneLanguage english(QStringLiteral("English"));
    CSpellEngine engine(&english);
    const QString dictionaries = QString::fromUtf16(GetDictionariesFolder());
    engine.LoadOptions();
    // The order matters: the options supply the path to write to, and the engine can load the
    // dictionary only once it has been saved.
    if (!BuildDictionary(engine.GetOptions()->GetMainDictionaryPath(), "/usr/share/dict/american-english",
                         "English_USA.1252", "windows-1252") ||
        engine.LoadDictionaries() != 0 || misspellings.empty()) {
        std::fprintf(stderr, "cannot build the English dictionary (wamerican installed?)\n");
        return 1;
    }
    engine.GetOptions()->SetIgnoreUpperCase(FALSE);
    const std::vector<std::string> prose = Prose(misspellings);

    std::vector<std::string> list;
    size_t ourWrong = 0;
    auto started = std::chrono::steady_clock::now();
    // Without suggestions, which the false asks for. The count covers the planted misspellings, up
    // to 5,000 of the 100,000 words, and also prose words missing from the dictionary.
    for (const std::string& word : prose)
        ourWrong += engine.CheckWord(word, list, false) ? 0 : 1;
    const double ourCheck = Seconds(started);
    size_t theirWrong = 0;
    started = std::chrono::steady_clock::now();
    for (const std::string& word : prose)
        theirWrong += hunspell.spell(word) ? 0 : 1;
    const double theirCheck = Seconds(started);

    // The set drops repeated misspellings, so a repeat cannot be answered from work already done,
    // and gives both engines the same sorted order.
    const std::set<std::string> distinct(misspellings.begin(), misspellings.end());
    size_t ourSuggestions = 0;
    started = std::chrono::steady_clock::now();
    for (const std::string& word : distinct) {
        engine.CheckWord(word, list, true);
        // Ranking is part of our measured time, and the suggestions are counted after it.
        RankSuggestions(word, list);
        ourSuggestions += list.size();
    }
    const double ourSuggest = Seconds(started);
    size_t theirSuggestions = 0;
    started = std::chrono::steady_clock::now();
    for (const std::string& word : distinct)
        theirSuggestions += hunspell.suggest(word).size();
    const double theirSuggest = Seconds(started);

    const QString polishPath = dictionaries + QStringLiteral("/Polski_Main.dic");
    // Building and saving happen before the clock is restarted, so the load figure holds none of
    // the conversion.
    if (!BuildDictionary(polishPath, "/usr/share/dict/polish", "Polish_Poland.1250", "windows-1250")) {
        std::fprintf(stderr, "cannot build the Polish dictionary (wpolish installed?)\n");
        return 1;
    }
    started = std::chrono::steady_clock::now();
    CWordPool pool;
    CFPSDictionary polish(pool);
    // The pool has to be allocated for the file before Load fills it; && skips the load if that
    // fails. Both steps are timed.
    const bool loaded = pool.AllocateForFiles(polishPath, QString()) && polish.Load(polishPath) == 0;
    const double polishLoad = Seconds(started);
    if (!loaded)
        return 1;

    std::printf("words %zu, wrong: ours %zu, hunspell %zu; suggestions for %zu misspellings: ours %zu, hunspell %zu; "
                "Polish words %d\n",
                prose.size(), ourWrong, theirWrong, distinct.size(), ourSuggestions, theirSuggestions,
                polish.GetWordCount());
    // Below 1 means our engine was faster: 0.05 s against 0.10 s prints 0.500.
    std::printf("bench spell_check_vs_hunspell: %.3f ratio (target <= 1.0)\n", ourCheck / theirCheck);
    std::printf("bench spell_suggest_vs_hunspell: %.3f ratio (target <= 1.0)\n", ourSuggest / theirSuggest);
    std::printf("bench spell_load_pl: %.0f ms (target <= 2000)\n", polishLoad * 1000);
    return 0;
}
