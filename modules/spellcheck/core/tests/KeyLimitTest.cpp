// The 23-bit key index at its limit: the highest index survives a save and a load, and a
// list that needs one distinct key more is refused instead of wrapping the index.
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/tests/DictionaryBytes.h"

#include <gtest/gtest.h>

namespace {

// The n-th of 26^5 five-letter keys.
std::string FiveLetters(uint32_t n)
{
    std::string key(5, 'A');
    for (int i = 4; i >= 0; --i, n /= 26)
        key[size_t(i)] = static_cast<char>('A' + n % 26);
    return key;
}

TEST(KeyLimit, HighestKeyIndexSurvivesAndOneMoreIsRefused)
{
    constexpr uint32_t kKeys = CFPSDictionary::kMaxKeyIndex;
    DictionaryBytes bytes;
    bytes.Header().Int32(int32_t(kKeys));
    // Word i is "w" and uses key i + 1; the last one is flagged.
    for (uint32_t i = 0; i < kKeys; ++i)
        bytes.Record(i + 1, i + 1 == kKeys, "w");
    bytes.Int32(int32_t(kKeys));
    for (uint32_t i = 0; i < kKeys; ++i)
        bytes.String(FiveLetters(i));
    const QString path = TestFilePath(QStringLiteral("limit.dic"));
    ASSERT_TRUE(bytes.WriteTo(path));

    CWordPool pool;
    ASSERT_TRUE(pool.AllocateForFiles(path, QString()));
    CFPSDictionary dictionary(pool);
    ASSERT_EQ(dictionary.Load(path), CFPSDictionary::kLoaded);
    ASSERT_EQ(dictionary.GetWordCount(), int(kKeys));
    EXPECT_EQ(dictionary.Words().back().keyRef, -int32_t(kKeys));
    EXPECT_EQ(dictionary.GetWordKey(dictionary.Words().back()), FiveLetters(kKeys - 1));

    const QString saved = TestFilePath(QStringLiteral("limit-saved.dic"));
    ASSERT_TRUE(dictionary.Save(saved));
    CFPSDictionary reloaded(pool);
    ASSERT_TRUE(pool.AllocateForFiles(saved, QString()));
    ASSERT_EQ(reloaded.Load(saved), CFPSDictionary::kLoaded);
    EXPECT_EQ(reloaded.Words().back().keyRef, -int32_t(kKeys));
    EXPECT_EQ(reloaded.GetWordKey(reloaded.Words().back()), FiveLetters(kKeys - 1));
    EXPECT_EQ(reloaded.Words().front().keyRef, 1);

    // One word with a new key: 8,388,608 distinct keys cannot be written.
    const QByteArray before = ReadWholeFile(saved);
    ASSERT_EQ(reloaded.AddWord("q"), 0);
    EXPECT_FALSE(reloaded.Save());
    EXPECT_TRUE(ReadWholeFile(saved) == before);
}

} // namespace
