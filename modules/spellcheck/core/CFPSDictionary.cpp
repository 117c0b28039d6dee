/*
 * Holds one word list in memory, reads and writes its file, and answers whether a word is known
 * and which words resemble it. Word bytes lie in a region of a shared pool; each entry keeps an
 * offset into it and a signed number naming its phonetic key. Load parses a whole file and then
 * builds the first-letter index and the lookup table that FindWord uses. AddWord appends without
 * touching them, so a list built word by word needs a rebuild, which Save does after sorting.
 * Case, order and keys follow the code page in use.
 */
#include "modules/spellcheck/core/CFPSDictionary.h"

#include "modules/spellcheck/core/PhoneticKey.h"
#include "modules/spellcheck/core/SpellText.h"
#include "modules/spellcheck/core/WordDistance.h"
#include "platform/CArchive.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kFileVersion = 2;
// Typed words are looked at up to this many bytes when suggestions are sought.
constexpr size_t kSuggestTypedBytes = 59;

// A file that is not a dictionary of this version; shown to the user, then the load fails.
struct OldFormat {};

void ShowDictionaryMessage(const QString& text)
{
    DialogService::MessageBox(text, QString(), MB_OK | MB_ICONWARNING);
}

// A page number at the end of a name: "windows-1250", "cp1252", "1250", "Polish_Poland.1250".
UINT TrailingPageNumber(std::string_view name)
{
    // Walks back over the closing digits: "windows-1250" leaves start at 8 and gives 1250. More
    // than five digits give 0, which also keeps the sum far below overflow.
    size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    if (start == name.size() || name.size() - start > 5)
        return 0;
    UINT number = 0;
    for (size_t i = start; i < name.size(); ++i)
        number = number * 10 + UINT(name[i] - '0');
    return number;
}

bool IsSinglePage(UINT page)
{
    // UTF-8 is refused because letters are classed one byte at a time.
    return page != CP_UTF8 && IsSupportedCodePage(page);
}

} // namespace

// The pool is held by reference and must outlive the dictionary, whose destructor gives the region
// back. Until a header or the caller names another page, the system's ANSI page applies. An index
// value of -1 means that no word starts with that letter.
CFPSDictionary::CFPSDictionary(CWordPool& pool)
    : m_pool(pool)
    , m_region(pool.AddRegion())
    , m_page(&SpellCharClasses::ForCodePage(GetACP()))
{
    m_firstLetterIndex.fill(-1);
    m_lookup.Clear();
}

CFPSDictionary::~CFPSDictionary()
{
    m_pool.ReleaseRegion(m_region);
}

// The encoding's page wins, then the digits closing what follows the locale's last dot, then the
// system page. With no usable encoding, "Polish_Poland.1250" gives 1250.
UINT CFPSDictionary::CodePageOfHeaders(std::string_view encoding, std::string_view locale)
{
    const UINT fromEncoding = TrailingPageNumber(TrimBlanks(encoding));
    if (IsSinglePage(fromEncoding))
        return fromEncoding;
    const size_t dot = locale.rfind('.');
    if (dot != std::string_view::npos) {
        const UINT fromLocale = TrailingPageNumber(TrimBlanks(locale.substr(dot + 1)));
        if (IsSinglePage(fromLocale))
            return fromLocale;
    }
    return GetACP();
}

void CFPSDictionary::UseCodePage(UINT codePage)
{
    m_page = &SpellCharClasses::ForCodePage(codePage);
    // From here on the page stands: ChoosePageFromHeader leaves it alone on a later load.
    m_pageImposed = true;
    RebuildIndexes();
}

void CFPSDictionary::ChoosePageFromHeader()
{
    if (!m_pageImposed)
        m_page = &SpellCharClasses::ForCodePage(CodePageOfHeaders(m_strEncoding, m_strLocale));
}

std::string_view CFPSDictionary::Word(const WordEntry& entry) const
{
    return std::string_view(m_pool.RegionBase(m_region) + entry.offset, entry.length);
}

// Keys lie end to end in one string and only their ends are stored: with ends 3 and 5, key 1
// starts at 3 and has two bytes. An index past the list gives an empty key, which is also what a
// record naming an absent key gets.
std::string_view CFPSDictionary::Key(size_t index) const
{
    if (index >= m_keyEnds.size())
        return {};
    const size_t begin = index == 0 ? 0 : m_keyEnds[index - 1];
    return std::string_view(m_keyBytes).substr(begin, m_keyEnds[index] - begin);
}

std::string_view CFPSDictionary::GetWordKey(const WordEntry& entry) const
{
    // The sign is the capital flag and the magnitude the key's place counted from 1: -5 means
    // flagged and Key(4), 0 means no key. Widening before negating keeps the lowest 32-bit value
    // from overflowing.
    const uint32_t magnitude = entry.keyRef < 0 ? uint32_t(-int64_t(entry.keyRef)) : uint32_t(entry.keyRef);
    return magnitude == 0 ? std::string_view() : Key(magnitude - 1);
}

void CFPSDictionary::AppendKey(std::string_view key)
{
    m_keyBytes.append(key);
    m_keyEnds.push_back(static_cast<uint32_t>(m_keyBytes.size()));
}

// Drops words, keys, indexes and cached suggestions but keeps the headers, path and page. The
// region number stays in use: Load and AddWordsFromText append to it straight afterwards.
void CFPSDictionary::Clear()
{
    m_words.clear();
    m_words.shrink_to_fit();
    m_keyBytes.clear();
    m_keyBytes.shrink_to_fit();
    m_keyEnds.clear();
    m_keyEnds.shrink_to_fit();
    m_firstLetterIndex.fill(-1);
    m_lookup.Clear();
    m_suggestionCache.clear();
    m_pool.ReleaseRegion(m_region);
}

void CFPSDictionary::Serialize(CArchive& archive)
{
    if (archive.IsLoading())
        Read(archive);
    else
        Write(archive);
}

// Key numbers in the records count from the first key in the file, so the key list must be empty
// on entry, as Load ensures. Rebuilding the indexes is left to the caller. A throw can leave words
// already appended, which Load then clears.
void CFPSDictionary::Read(CArchive& archive)
{
    auto damaged = [] { throw CArchiveException(CArchiveException::badIndex, "damaged dictionary"); };
    int32_t version = 0;
    archive >> version;
    if (version < kFileVersion)
        throw OldFormat{};
    m_nVersion = version;
    m_strAuthor = archive.ReadAnsiString();
    m_strLanguage = archive.ReadAnsiString();
    m_strLocale = archive.ReadAnsiString();
    m_strEncoding = archive.ReadAnsiString();
    archive >> m_dtCreated >> m_dtSaved;
    ChoosePageFromHeader();

    int32_t count = 0;
    archive >> count;
    // Every record takes at least its four fixed bytes.
    if (count < 0 || int64_t(count) * 4 > archive.BytesLeft())
        damaged();
    m_words.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t record[4];
        archive.Read(record, sizeof record);
        const size_t length = record[3];
        // The longest length accepted is 254, the limit that Save's message names too. Room is
        // checked before the pool is asked for it.
        if (length == 255 || int64_t(length) > archive.BytesLeft() || !m_pool.HasRoomFor(length))
            damaged();
        uint32_t offset = 0;
        char* bytes = m_pool.AppendSpace(m_region, length, offset);
        archive.Read(bytes, length);
        // Three bytes, low one first, give 23 bits of key number with the capital flag on top:
        // 0x70, 0x11, 0x81 become -70000.
        const int32_t magnitude = int32_t(record[0] | (record[1] << 8) | ((record[2] & 0x7F) << 16));
        // A word ends at its first zero byte, as it is used everywhere.
        m_words.push_back({(record[2] & 0x80) ? -magnitude : magnitude, offset,
                           static_cast<uint32_t>(strnlen(bytes, length))});
    }

    int32_t keyCount = 0;
    archive >> keyCount;
    // Every key takes at least its length byte.
    if (keyCount < 0 || int64_t(keyCount) > archive.BytesLeft())
        damaged();
    m_keyEnds.reserve(size_t(keyCount));
    for (int32_t i = 0; i < keyCount; ++i)
        AppendKey(archive.ReadAnsiString());
}

// The path is stored before anything can fail, so a later Save without a path writes there. Every
// return rebuilds the indexes first, so lookups match what was kept, which after a failure is
// nothing. A file that cannot be opened is reported by the result alone, without a box.
int CFPSDictionary::Load(const QString& path)
{
    m_strPath = path;
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RebuildIndexes();
        return kCannotOpen;
    }
    const qint64 size = file.size();
    QByteArray bytes;
    if (size >= 0 && uint64_t(size) <= CWordPool::kMaxCapacity)
        bytes = file.readAll();
    QString message;
    if (bytes.size() != size || size > qint64(CWordPool::kMaxCapacity)) {
        message = QStringLiteral("Dtictionary has internall errors - please dload it again from live update");
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            CArchive archive(&buffer, CArchive::load);
            Read(archive);
        } catch (const OldFormat&) {
            message = QStringLiteral("Your dictionary is in old format - dload new one from live update of Calvoro");
        } catch (const CArchiveException&) {
            message = QStringLiteral("Dtictionary has internall errors - please dload it again from live update");
        }
    }
    if (!message.isEmpty()) {
        Clear();
        RebuildIndexes();
        ShowDictionaryMessage(message);
        return kDamaged;
    }
    RebuildIndexes();
    return kLoaded;
}

// Records where each first letter's run begins, both cases together: for "Ant", "apple", "bee" the
// index holds A at 0 and B at 2. This needs the words in SortWords order; if a letter had two
// runs, the later would replace the earlier.
void CFPSDictionary::RebuildIndexes()
{
    m_firstLetterIndex.fill(-1);
    unsigned char previous = 0;
    for (size_t position = 0; position < m_words.size(); ++position) {
        const std::string_view word = Word(m_words[position]);
        const unsigned char first = m_page->Upper(word.empty() ? 0 : static_cast<unsigned char>(word[0]));
        if (first != previous)
            m_firstLetterIndex[first] = static_cast<int32_t>(position);
        previous = first;
    }
    m_lookup.Build(m_words, m_pool.RegionBase(m_region), *m_page, m_firstLetterIndex);
}

// Orders by the page's lower-case bytes, a prefix before the longer word: "house" before
// "household". Words differing only in case keep their order because the sort is stable. Only
// entries move; the bytes in the pool stay put, so offsets remain valid.
void CFPSDictionary::SortWords()
{
    const char* base = m_pool.RegionBase(m_region);
    const SpellCharClasses& page = *m_page;
    std::stable_sort(m_words.begin(), m_words.end(), [base, &page](const WordEntry& a, const WordEntry& b) {
        const char* x = base + a.offset;
        const char* y = base + b.offset;
        const uint32_t common = std::min(a.length, b.length);
        for (uint32_t i = 0; i < common; ++i) {
            const unsigned char lx = page.Lower(static_cast<unsigned char>(x[i]));
            const unsigned char ly = page.Lower(static_cast<unsigned char>(y[i]));
            if (lx != ly)
                return lx < ly;
        }
        return a.length < b.length;
    });
}

// An empty path means the file last given to Load. Sorting comes first because Load does not sort:
// it indexes the words in the order the file has them.
BOOL CFPSDictionary::Save(const QString& path)
{
    const QString target = path.isEmpty() ? m_strPath : path;
    SortWords();
    // Lookups follow the new order at once.
    RebuildIndexes();
    // The length is stored in one byte, so an overlong word stops the save before the target is
    // touched.
    for (const WordEntry& entry : m_words) {
        if (entry.length > kMaxWordLength) {
            const QString word = m_page->ToUnicode(Word(entry));
            ShowDictionaryMessage(QStringLiteral("Error!\nToo long word in ditionary: [%1], len:[%2], max len:[254]\n\n"
                                                 "Operation aborded!")
                                      .arg(word)
                                      .arg(entry.length));
            return FALSE;
        }
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        try {
            CArchive archive(&buffer, CArchive::store);
            Write(archive);
            archive.Flush();
        } catch (const CArchiveException&) {
            return FALSE;
        }
    }
    // An uncommitted save file is discarded: the old file stays as it was.
    QSaveFile file(target);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()
               ? TRUE
               : FALSE;
}

void CFPSDictionary::Write(CArchive& archive)
{
    // The key list of the file: each key the words use, once, in order of first use. Key
    // texts are numbered through an open-addressing table in one allocation (position + 1
    // in keys; 0 marks a free slot), as a dictionary may hold millions of keys.
    std::vector<std::string_view> keys;
    std::vector<uint32_t> wordKeys;
    wordKeys.reserve(m_words.size());
    // At least two slots per word keep half the table free, so the probing below meets a free slot
    // in the end. For 100 words the size doubles from 16 to 256, and a power of two lets a mask
    // pick the slot.
    size_t slotCount = 16;
    while (slotCount < 2 * m_words.size())
        slotCount <<= 1;
    std::vector<uint32_t> numbers(slotCount, 0);
    for (const WordEntry& entry : m_words) {
        const std::string_view key = GetWordKey(entry);
        size_t slot = std::hash<std::string_view>()(key) & (slotCount - 1);
        while (numbers[slot] != 0 && keys[numbers[slot] - 1] != key)
            slot = (slot + 1) & (slotCount - 1);
        if (numbers[slot] == 0) {
            // The record has 23 bits for the number, hence a cap on distinct keys.
            if (keys.size() == kMaxKeyIndex)
                throw CArchiveException(CArchiveException::badIndex, "too many distinct keys");
            keys.push_back(key);
            numbers[slot] = static_cast<uint32_t>(keys.size());
        }
        wordKeys.push_back(numbers[slot]);
    }

    archive << kFileVersion;
    archive.WriteAnsiString(m_strAuthor);
    archive.WriteAnsiString(m_strLanguage);
    archive.WriteAnsiString(m_strLocale);
    archive.WriteAnsiString(m_strEncoding);
    archive << m_dtCreated << COleDateTime::GetCurrentTime();
    archive << static_cast<int32_t>(m_words.size());
    std::string records;
    for (size_t i = 0; i < m_words.size(); ++i) {
        const WordEntry& entry = m_words[i];
        const uint32_t number = wordKeys[i];
        // The number is the new one from the list above, not the one in keyRef, which supplies
        // only the flag. Number 300 without the flag becomes 0x2C, 0x01, 0x00.
        records.push_back(static_cast<char>(number & 0xFF));
        records.push_back(static_cast<char>((number >> 8) & 0xFF));
        records.push_back(static_cast<char>(((number >> 16) & 0x7F) | (entry.keyRef < 0 ? 0x80 : 0)));
        records.push_back(static_cast<char>(entry.length));
        records.append(Word(entry));
        if (records.size() >= 65536) {
            archive.Write(records.data(), records.size());
            records.clear();
        }
    }
    archive.Write(records.data(), records.size());
    archive << static_cast<int32_t>(keys.size());
    for (const std::string_view key : keys)
        archive.WriteAnsiString(key);
}

// Returns 0, or 1 after a box when the pool has no room. Each word gets its own key even if an
// equal one exists; Write merges them. The key count after the append is the key's place counted
// from 1. Duplicates and length are the caller's concern, as in DictionaryConverter.
int CFPSDictionary::AddWord(std::string_view word)
{
    word = TrimBlanks(word);
    if (!m_pool.HasRoomFor(word.size())) {
        ShowDictionaryMessage(QStringLiteral("XXX Not enought memory in dictionary to add a word"));
        return 1;
    }
    const uint32_t offset = m_pool.Append(m_region, word);
    AppendKey(MakePhoneticKey(word, kStoredKeyLetters, *m_page));
    const auto keyRef = static_cast<int32_t>(m_keyEnds.size());
    m_words.push_back({HasUpperChar(word, *m_page) ? -keyRef : keyRef, offset, static_cast<uint32_t>(word.size())});
    return 0;
}

// Replaces all words by the lines of the text. What follows the last line feed counts only when it
// is not empty, so "one\r\ntwo\r\n", the form GetWordsAsText writes, gives two words.
void CFPSDictionary::AddWordsFromText(std::string_view text)
{
    Clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (end == std::string_view::npos) {
            if (!line.empty())
                AddWord(line);
            break;
        }
        AddWord(line);
        start = end + 1;
    }
}

std::string CFPSDictionary::GetWordsAsText() const
{
    std::string text;
    for (const WordEntry& entry : m_words) {
        text.append(Word(entry));
        text.append("\r\n");
    }
    return text;
}

// A flagged entry starting with a capital, such as "Paris", needs the same bytes, so "paris" does
// not match it. Other entries compare in lower case: "house" also matches "HOUSE".
bool CFPSDictionary::Matches(const WordEntry& entry, std::string_view form, std::string_view lower) const
{
    const std::string_view word = Word(entry);
    const auto first = word.empty() ? 0 : static_cast<unsigned char>(word[0]);
    if (entry.keyRef < 0 && m_page->Lower(first) != first)
        return word == form;
    return word.size() == lower.size() && m_page->ToLower(word) == lower;
}

// Tells how a word matches, not just that it does. The first letter selects the run, and a letter
// without one ends the search at once. After an exact match the search goes on, because an
// any-case entry further along takes precedence.
CFPSDictionary::Match CFPSDictionary::FindWord(std::string_view word) const
{
    if (m_words.empty())
        return Match::none;
    const std::string_view form = UpToSpace(word);
    if (form.empty())
        return Match::none;
    const std::string lower = m_page->ToLower(form);
    const unsigned char upperFirst = m_page->Upper(static_cast<unsigned char>(form[0]));
    const unsigned char lowerFirst = static_cast<unsigned char>(lower[0]);
    const int32_t start = m_firstLetterIndex[upperFirst];
    if (start < 0)
        return Match::none;
    // An entry starting with a capital and carrying the flag matches only exactly.
    auto kindOf = [&](const WordEntry& entry) {
        const auto first = entry.length == 0 ? 0 : static_cast<unsigned char>(Word(entry)[0]);
        return entry.keyRef < 0 && m_page->Lower(first) != first ? Match::exact : Match::anyCase;
    };
    Match found = Match::none;
    // The lookup is searched with the lower-case form, so it serves only when both case forms of
    // the first byte fold to the same letter.
    if (lowerFirst == m_page->Lower(upperFirst)) {
        m_lookup.AnyWord(m_pool.RegionBase(m_region), lower, start, m_lookup.RunLast(upperFirst), [&](size_t position) {
            const WordEntry& entry = m_words[position];
            if (!Matches(entry, form, lower))
                return false;
            found = kindOf(entry);
            return found == Match::anyCase;
        });
        return found;
    }
    // A byte whose case partners do not pair up: walk the run as it stands.
    for (size_t position = size_t(start); position < m_words.size(); ++position) {
        const WordEntry& entry = m_words[position];
        if (Matches(entry, form, lower)) {
            found = kindOf(entry);
            if (found == Match::anyCase)
                return found;
        }
        const std::string_view stored = Word(entry);
        const auto first = stored.empty() ? 0 : static_cast<unsigned char>(stored[0]);
        if (first != upperFirst && first != lowerFirst)
            break;
    }
    return found;
}

BOOL CFPSDictionary::ContainsWord(std::string_view word) const
{
    return FindWord(word) != Match::none ? TRUE : FALSE;
}

// Answers repeat from the cache, which Clear empties and which takes no new texts once full. If
// the typed text has a vowel, a word is wanted when the keys are equal, when the lengths agree and
// one key begins the other, as AB and ABC do, or when IsCloseWord accepts it. Without a vowel the
// keys are ignored. A cache miss visits every entry.
void CFPSDictionary::SuggestWords(std::string_view typed, std::vector<std::string>& list)
{
    const auto cached = m_suggestionCache.find(std::string(typed));
    if (cached != m_suggestionCache.end()) {
        list = cached->second;
        return;
    }
    list.clear();
    const std::string upper = m_page->ToUpper(UpToSpace(typed.substr(0, std::min(typed.size(), kSuggestTypedBytes))));
    const std::string typedKey = MakePhoneticKey(upper, kTypedKeyLetters, *m_page);
    const bool hasVowel = CountVowels(upper) > 0;
    for (const WordEntry& entry : m_words) {
        const std::string_view word = Word(entry);
        bool wanted;
        if (hasVowel) {
            const std::string_view key = GetWordKey(entry);
            const size_t common = std::min(key.size(), typedKey.size());
            wanted = key == typedKey ||
                     (word.size() == upper.size() && key.substr(0, common) == std::string_view(typedKey).substr(0, common)) ||
                     IsCloseWord(word, upper);
        } else {
            wanted = IsCloseWord(upper, word);
        }
        if (wanted)
            list.emplace_back(word);
    }
    if (m_suggestionCache.size() < kSuggestionCacheLimit)
        m_suggestionCache.emplace(std::string(typed), list);
}

// Acts only when the typed word has two or more bytes and its first alone is a capital: for
// "Huose" the suggestion "house" becomes "House", while "HUOSE" changes nothing. Suggestions with
// a capital of their own stay as they are.
void CFPSDictionary::MatchSuggestionCase(std::string_view typed, std::vector<std::string>& list) const
{
    if (typed.size() < 2 || !IsUpperChar(static_cast<unsigned char>(typed[0]), *m_page))
        return;
    for (size_t i = 1; i < typed.size(); ++i) {
        if (IsUpperChar(static_cast<unsigned char>(typed[i]), *m_page))
            return;
    }
    for (std::string& suggestion : list) {
        if (!suggestion.empty() && !HasUpperChar(suggestion, *m_page))
            suggestion[0] = static_cast<char>(m_page->Upper(static_cast<unsigned char>(suggestion[0])));
    }
}
