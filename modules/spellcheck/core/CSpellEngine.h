#pragma once
// The spell checker's one engine: options, the main and the user dictionary of the current
// language with their word pool, the common misspellings and the words already accepted.
// It answers whether a word is correct and, if not, what it could be.
//
// Words reach it as bytes in the engine's code page (its main dictionary's page; see
// CFPSDictionary); CheckText converts text and treats a word with a character the page
// lacks as unknown. It never changes the process locale.
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/CSpellOptions.h"
#include "modules/spellcheck/core/CWordPool.h"
#include "modules/spellcheck/core/CommonMisspellings.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ISpellOptionsSheet;

class CSpellEngine {
public:
    static constexpr int kLoaded = 0;
    static constexpr int kNoDictionaries = 1;
    static constexpr int kMainMissing = 102;
    // Words are checked up to this many bytes.
    static constexpr size_t kCheckedBytes = 199;

    explicit CSpellEngine(IDictionaryCatalogue* catalogue = nullptr, ISpellOptionsSheet* optionsSheet = nullptr);
    virtual ~CSpellEngine();
    CSpellEngine(const CSpellEngine&) = delete;
    CSpellEngine& operator=(const CSpellEngine&) = delete;

    // 0 when loaded, 102 when the main dictionary is missing (or was damaged and has been
    // put aside as "*.damaged"), 2 for any other failed load of it, 1 when the dictionaries
    // or their pool could not be made.
    virtual int LoadDictionaries();
    virtual void LoadOptions();
    virtual int SaveOptions();
    virtual int GetWordCount() const;
    // The word counts as correct, in any case, until the dictionaries are freed.
    virtual void AcceptWord(std::string_view word);
    virtual QString GetOptionsFilePath() const;
    virtual void LoadCommonMisspellings();
    virtual CFPSDictionary* GetMainDictionary() const { return m_pMainDictionary.get(); }
    virtual CFPSDictionary* GetUserDictionary() const { return m_pUserDictionary.get(); }
    virtual CSpellOptions* GetOptions() { return &m_options; }
    // 1 when the word is correct; otherwise the list holds suggestions (when wanted) or the
    // one replacement of a common misspelling.
    virtual int CheckWord(std::string_view word, std::vector<std::string>& suggestions, bool wantSuggestions);
    virtual int IsIgnoredWord(std::string_view word) const;
    virtual void ShowOptionsDialog(HWND parent);
    virtual int IsLoaded() const { return m_bLoaded; }

    void FreeDictionaries();
    // Takes the language with its dictionaries: the pool for the new files is allocated
    // before the old one goes, and when it cannot be, the old language stays loaded and
    // FALSE is returned. Words accepted and misspellings of the old language are dropped.
    BOOL ChangeLanguage(const QString& language);
    // The user dictionary takes these words (lines in the engine's page) in place of its
    // own; the pool grows first when they need more room than it has, so none is lost.
    // FALSE when there is no user dictionary or no room could be had.
    BOOL ReplaceUserWords(std::string_view lines);
    int CreateDictionaries();

    // The engine's page, and a word in it; false when the text has a character the page
    // lacks.
    const SpellCharClasses& Page() const { return *m_page; }
    bool ToEnginePage(const QString& text, std::string& bytes) const;
    // CheckWord for text: the suggestions come back as text.
    int CheckText(const QString& word, QStringList& suggestions, bool wantSuggestions);

private:
    CommonMisspellings m_mapMisspellings;
    // Upper-cased word to the word as written: accepted in any case.
    std::unordered_map<std::string, std::string> m_mapAccepted;
    // Words found only through an entry that matches exactly (a capitalised entry such as
    // Paris): accepted as written, so that "paris" stays wrong.
    std::unordered_set<std::string> m_acceptedExactly;
    CSpellOptions m_options;
    CWordPool m_pool;
    std::unique_ptr<CFPSDictionary> m_pMainDictionary;
    std::unique_ptr<CFPSDictionary> m_pUserDictionary;
    int32_t m_bLoaded = 0;
    ISpellOptionsSheet* m_optionsSheet;
    const SpellCharClasses* m_page;
};
