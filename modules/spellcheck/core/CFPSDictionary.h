#pragma once
// One dictionary in memory: header, words (a key reference and the word's place in the
// engine's word pool), the phonetic keys, the first-letter index and a suggestion cache,
// with the dictionary file format (an archive of version 2, see Serialize).
//
// Every text is 8-bit in the dictionary's code page: its encoding header, else the number
// of its locale header ("Polish_Poland.1250"), else the system page, unless the engine
// imposes its main dictionary's page. One case table of that page sorts, indexes and
// looks words up; the process locale is never touched.
#include "modules/spellcheck/core/CWordPool.h"
#include "modules/spellcheck/core/DictionaryWord.h"
#include "modules/spellcheck/core/SpellCharClasses.h"
#include "modules/spellcheck/core/WordLookupIndex.h"
#include "platform/COleDateTime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CArchive;

class CFPSDictionary {
public:
    // Results of Load.
    static constexpr int kLoaded = 0;
    static constexpr int kDamaged = 2;
    static constexpr int kCannotOpen = 102;
    // The highest key index a word record can hold (23 bits).
    static constexpr uint32_t kMaxKeyIndex = 8388607;
    static constexpr size_t kMaxWordLength = 254;
    static constexpr size_t kSuggestionCacheLimit = 500;

    using WordEntry = DictionaryWord;
    // How ContainsWord found a word: through an entry that matches in any case, or only
    // exactly (an entry that starts with a capital and carries the flag, such as Paris).
    enum class Match { none, anyCase, exact };

    explicit CFPSDictionary(CWordPool& pool);
    ~CFPSDictionary();
    CFPSDictionary(const CFPSDictionary&) = delete;
    CFPSDictionary& operator=(const CFPSDictionary&) = delete;

    // Reads or writes the file format. Reading raises CArchiveException for a damaged file
    // and leaves the dictionary half read; Load clears it again.
    void Serialize(CArchive& archive);
    // 0, 102 when the file cannot be opened, 2 for an old, damaged or oversized file (after
    // the message, the dictionary then stays empty).
    int Load(const QString& path);
    // Sorts the words and writes the file under a temporary name that then replaces the old
    // one, so a failed save leaves the old file whole. FALSE when the file could not be
    // written, a word is too long (after the message), or the words need more distinct
    // keys than a record can address.
    BOOL Save(const QString& path = QString());
    void Clear();
    // 0 when added, 1 when the pool has no room (after the message).
    int AddWord(std::string_view word);
    // Clears, then adds every line.
    void AddWordsFromText(std::string_view text);
    std::string GetWordsAsText() const;
    BOOL ContainsWord(std::string_view word) const;
    Match FindWord(std::string_view word) const;
    std::string_view GetWordKey(const WordEntry& entry) const;
    int GetWordCount() const { return static_cast<int>(m_words.size()); }

    // Suggestions for a typed word from the phonetic keys and closeness of every word.
    void SuggestWords(std::string_view typed, std::vector<std::string>& list);
    // A typed word with only its first byte upper-case gets suggestions with an upper-case
    // first byte.
    void MatchSuggestionCase(std::string_view typed, std::vector<std::string>& list) const;

    // The page named by an encoding header, else by the number of a locale header, else
    // the system page.
    static UINT CodePageOfHeaders(std::string_view encoding, std::string_view locale);
    // The page of the words; once imposed, the file's headers no longer choose it.
    void UseCodePage(UINT codePage);
    UINT CodePage() const { return m_page->CodePage(); }
    const SpellCharClasses& Page() const { return *m_page; }

    std::string_view Word(const WordEntry& entry) const;
    const std::vector<WordEntry>& Words() const { return m_words; }
    size_t KeyCount() const { return m_keyEnds.size(); }
    std::string_view Key(size_t index) const;
    const QString& Path() const { return m_strPath; }
    size_t CachedSuggestionLists() const { return m_suggestionCache.size(); }

    int32_t m_nVersion = -1;
    std::string m_strAuthor;
    std::string m_strLanguage;
    std::string m_strLocale;
    std::string m_strEncoding;
    COleDateTime m_dtCreated;
    COleDateTime m_dtSaved;

private:
    void Read(CArchive& archive);
    void Write(CArchive& archive);
    void AppendKey(std::string_view key);
    void ChoosePageFromHeader();
    void RebuildIndexes();
    void SortWords();
    bool Matches(const WordEntry& entry, std::string_view form, std::string_view lower) const;

    CWordPool& m_pool;
    int m_region;
    const SpellCharClasses* m_page;
    bool m_pageImposed = false;
    std::vector<WordEntry> m_words;
    // The keys back to back; entry k-1 of m_keyEnds ends key index k.
    std::string m_keyBytes;
    std::vector<uint32_t> m_keyEnds;
    // Upper-cased first byte to the position of the first word of its run; -1 when absent.
    std::array<int32_t, 256> m_firstLetterIndex;
    WordLookupIndex m_lookup;
    std::map<std::string, std::vector<std::string>> m_suggestionCache;
    QString m_strPath;
};
