/*
 * Decides whether a word is correct by asking, in turn, the ignore rules, the words accepted
 * earlier, the user dictionary, the list of common misspellings and the main dictionary. Loading
 * starts from the options, because their language gives the file paths, and the pool is sized from
 * both files before either is read. The main dictionary then sets m_page, which the misspellings,
 * the user dictionary and the text conversion follow. Words found in the main dictionary are
 * remembered as accepted, so both collections of accepted words must be emptied when the language
 * changes.
 */
#include "modules/spellcheck/core/CSpellEngine.h"

#include "foundation/DataFolders.h"
#include "modules/spellcheck/core/ISpellOptionsSheet.h"
#include "modules/spellcheck/core/SpellText.h"
#include "platform/CodePage.h"

#include <QFile>

#include <new>

namespace {

// A dictionary that cannot be read is put aside under "*.damaged" (replacing an older
// one), so that it is neither used again nor overwritten by a save of the empty list.
void PutAsideDamaged(const QString& path)
{
    const QString aside = path + QStringLiteral(".damaged");
    // QFile::rename does not replace an existing file, so an older copy has to go first.
    QFile::remove(aside);
    QFile::rename(path, aside);
}

} // namespace

// Until a main dictionary has been loaded, words are read in the system's page, so m_page is never
// null.
CSpellEngine::CSpellEngine(IDictionaryCatalogue* catalogue, ISpellOptionsSheet* optionsSheet)
    : m_options(catalogue)
    , m_optionsSheet(optionsSheet)
    , m_page(&SpellCharClasses::ForCodePage(GetACP()))
{
}

CSpellEngine::~CSpellEngine()
{
    FreeDictionaries();
}

void CSpellEngine::FreeDictionaries()
{
    m_bLoaded = 0;
    // Both dictionaries hold a reference to m_pool, so they are destroyed before its block is
    // freed.
    m_pUserDictionary.reset();
    m_pMainDictionary.reset();
    m_mapAccepted.clear();
    m_acceptedExactly.clear();
    m_mapMisspellings.Clear();
    m_pool.Free();
}

int CSpellEngine::CreateDictionaries()
{
    FreeDictionaries();
    m_pMainDictionary.reset(new (std::nothrow) CFPSDictionary(m_pool));
    m_pUserDictionary.reset(new (std::nothrow) CFPSDictionary(m_pool));
    m_bLoaded = 1;
    return m_pMainDictionary && m_pUserDictionary ? kLoaded : kNoDictionaries;
}

int CSpellEngine::LoadDictionaries()
{
    const int created = CreateDictionaries();
    if (created != kLoaded)
        return created;
    LoadOptions();
    const QString mainPath = m_options.GetMainDictionaryPath();
    const QString userPath = m_options.GetUserDictionaryPath();
    if (!m_pool.AllocateForFiles(mainPath, userPath))
        return kNoDictionaries;
    int result = m_pMainDictionary->Load(mainPath);
    // The damaged file is moved away, so callers get the same result as for a main dictionary that
    // cannot be opened.
    if (result == CFPSDictionary::kDamaged) {
        PutAsideDamaged(mainPath);
        result = kMainMissing;
    }
    m_page = &m_pMainDictionary->Page();
    // The common list and the user's words are in the main dictionary's page.
    LoadCommonMisspellings();
    if (result == kLoaded) {
        // The page is imposed before Load, so that the headers of the user file cannot choose
        // another one.
        m_pUserDictionary->UseCodePage(m_page->CodePage());
        if (m_pUserDictionary->Load(userPath) == CFPSDictionary::kDamaged)
            PutAsideDamaged(userPath);
    }
    m_bLoaded = 1;
    return result;
}

BOOL CSpellEngine::ChangeLanguage(const QString& language)
{
    // The catalogue lookup and the paths work on the language held by m_options, so the new one is
    // set first and the previous one put back on failure.
    const QString previous = m_options.GetLanguage();
    m_options.SetLanguage(language);
    // Without dictionaries the next check loads the new language's.
    if (!m_pMainDictionary || !m_pUserDictionary)
        return TRUE;
    DictionaryCatalogueEntry entry;
    // The catalogue is asked before the pool is touched: an unlisted language has empty paths,
    // which count as 0 bytes, so allocating for them could succeed and drop the words still
    // loaded.
    if (!m_options.FindCatalogueEntry(entry) ||
        !m_pool.AllocateForFiles(m_options.GetMainDictionaryPath(), m_options.GetUserDictionaryPath())) {
        m_options.SetLanguage(previous);
        return FALSE;
    }
    m_mapAccepted.clear();
    m_acceptedExactly.clear();
    m_mapMisspellings.Clear();
    // The new pool has emptied both regions, so the old word entries must not be used before both
    // dictionaries are loaded again.
    if (m_pMainDictionary->Load(m_options.GetMainDictionaryPath()) == CFPSDictionary::kDamaged)
        PutAsideDamaged(m_options.GetMainDictionaryPath());
    m_page = &m_pMainDictionary->Page();
    m_pUserDictionary->UseCodePage(m_page->CodePage());
    if (m_pUserDictionary->Load(m_options.GetUserDictionaryPath()) == CFPSDictionary::kDamaged)
        PutAsideDamaged(m_options.GetUserDictionaryPath());
    return TRUE;
}

BOOL CSpellEngine::ReplaceUserWords(std::string_view lines)
{
    // Each word takes its bytes and a zero; the line ends stand in for the zeros.
    if (!m_pUserDictionary || !m_pool.Reserve(lines.size() + 1))
        return FALSE;
    // The room was reserved on top of the words still held, because they are cleared only here.
    // Two lines of 2 bytes with one line end between them are 5 bytes, and the 6 asked for hold
    // both words and their zeros.
    m_pUserDictionary->AddWordsFromText(lines);
    return TRUE;
}

void CSpellEngine::LoadOptions()
{
    m_options.Load(GetOptionsFilePath());
}

int CSpellEngine::SaveOptions()
{
    return m_options.Save();
}

int CSpellEngine::GetWordCount() const
{
    return m_pMainDictionary ? m_pMainDictionary->GetWordCount() : 0;
}

void CSpellEngine::AcceptWord(std::string_view word)
{
    const std::string_view trimmed = TrimBlanks(word);
    // The key is upper-cased with the same page as the lookup in CheckWord, so "Word" and "WORD"
    // share one entry; the value keeps the word as passed, blanks included.
    m_mapAccepted[m_page->ToUpper(trimmed)] = std::string(word);
}

QString CSpellEngine::GetOptionsFilePath() const
{
    return QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/SpellCheckOptions.cfg");
}

void CSpellEngine::LoadCommonMisspellings()
{
    m_mapMisspellings.Load(m_options.GetCommonListPath(), *m_page);
}

int CSpellEngine::IsIgnoredWord(std::string_view word) const
{
    // One byte that is not upper-case clears this for good; an empty word leaves it set and so
    // falls under the upper-case rule.
    bool upper = true;
    bool digit = false;
    bool internet = word.find("://") != std::string_view::npos;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        upper = upper && IsUpperChar(byte, *m_page);
        digit = digit || (byte >= '0' && byte <= '9');
        internet = internet || byte == '@';
    }
    // A single byte such as "a" falls under the upper-case rule whatever its case.
    if (word.size() == 1)
        upper = true;
    return (m_options.m_bIgnoreInternet && internet) || (m_options.m_bIgnoreWithDigits && digit) ||
                   (m_options.m_bIgnoreUpperCase && upper)
               ? 1
               : 0;
}

int CSpellEngine::CheckWord(std::string_view word, std::vector<std::string>& suggestions, bool wantSuggestions)
{
    std::string copied(word);
    // Trailing bytes that are not letters are cut, but the first byte stays, so a word made only
    // of such bytes does not become empty.
    while (copied.size() > 1 && !IsLetter(static_cast<unsigned char>(copied.back()), *m_page))
        copied.pop_back();
    // The ignore rules see the whole remaining word, while the lookups use only its part up to a
    // space, within the first kCheckedBytes bytes.
    const std::string first(UpToSpace(std::string_view(copied).substr(0, std::min(copied.size(), kCheckedBytes))));
    const std::string upper = m_page->ToUpper(first);
    suggestions.clear();

    if (IsIgnoredWord(copied) || m_mapAccepted.count(upper) || m_acceptedExactly.count(first) ||
        (m_pUserDictionary && m_pUserDictionary->ContainsWord(first)))
        return 1;
    const std::string* replacement = m_mapMisspellings.Find(upper);
    // The lookup ignores case, so a word already written like its replacement must pass on to the
    // main dictionary. With "English" listed as the replacement for ENGLISH, "english" is wrong
    // and gets that suggestion, but "English" is not stopped here.
    if (replacement && *replacement != copied) {
        suggestions.push_back(*replacement);
        return 0;
    }
    if (m_pMainDictionary) {
        switch (m_pMainDictionary->FindWord(first)) {
        case CFPSDictionary::Match::anyCase:
            // Stored under the upper-cased form, so the next check in any case ends before the
            // main dictionary is searched.
            m_mapAccepted[upper] = copied;
            return 1;
        case CFPSDictionary::Match::exact:
            m_acceptedExactly.insert(first);
            return 1;
        case CFPSDictionary::Match::none:
            break;
        }
        // Suggestions come from the main dictionary alone; the user's words are not offered.
        if (wantSuggestions) {
            m_pMainDictionary->SuggestWords(first, suggestions);
            m_pMainDictionary->MatchSuggestionCase(first, suggestions);
        }
    }
    return 0;
}

void CSpellEngine::ShowOptionsDialog(HWND parent)
{
    if (m_optionsSheet && m_optionsSheet->ShowModal(*this, parent))
        SaveOptions();
}

bool CSpellEngine::ToEnginePage(const QString& text, std::string& bytes) const
{
    return m_page->FromUnicode(text, bytes);
}

int CSpellEngine::CheckText(const QString& word, QStringList& suggestions, bool wantSuggestions)
{
    suggestions.clear();
    std::string bytes;
    if (!ToEnginePage(word, bytes))
        return 0;
    std::vector<std::string> list;
    const int result = CheckWord(bytes, list, wantSuggestions);
    for (const std::string& suggestion : list)
        suggestions.append(m_page->ToUnicode(suggestion));
    return result;
}
