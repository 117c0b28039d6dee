// The dictionary file: reading hand-made files, writing them back, lookups, damaged input
// and the word pool.
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/CommonMisspellings.h"
#include "modules/spellcheck/core/tests/DictionaryBytes.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Compared character for character with the dialog text, so any change to the loader's wording has
// to be made here too.
const QString kOldFormat = QStringLiteral("Your dictionary is in old format - dload new one from live update of Calvoro");
const QString kDamaged = QStringLiteral("Dtictionary has internall errors - please dload it again from live update");

// Gives each test its own pool and a presenter that keeps the dialogs for Messages(), so a test
// can check both what was reported and that nothing was.
class DictionaryFile : public testing::Test {
protected:
    void SetUp() override
    {
        // The presenter and the clock are process-wide, so TearDown has to undo both; otherwise
        // later tests would use a presenter that no longer exists.
        DialogService::SetPresenter(&m_presenter);
        // Save stamps the file with the current time. With the clock fixed, the expected bytes can
        // take the same time again and match exactly.
        Clock::SetNow(1700000000000);
    }
    void TearDown() override
    {
        DialogService::SetPresenter(nullptr);
        Clock::UseSystemTime();
    }
    // The texts of the dialogs shown so far, oldest first. A record is split at '|' and the first
    // two fields and the last one are dropped: "a|b|text|c" gives "text". A text that contains '|'
    // itself stays whole.
    QStringList Messages() const
    {
        QStringList texts;
        for (const QString& shown : m_presenter.Shown())
            texts.append(shown.section(u'|', 2, -2));
        return texts;
    }
    // Copies of the words in list order, which is file order after a load and sorted order after a
    // save.
    std::vector<std::string> WordsOf(const CFPSDictionary& dictionary) const
    {
        std::vector<std::string> words;
        for (const auto& entry : dictionary.Words())
            words.emplace_back(dictionary.Word(entry));
        return words;
    }

    ScriptedDialogPresenter m_presenter;
    // Dictionaries are locals of the tests and keep their words in this pool, so it has to outlive
    // them.
    CWordPool m_pool;
};

TEST_F(DictionaryFile, ReadsHandMadeBytesAndWritesThemSortedWithUsedKeysOnly)
{
    // The third record carries 8388607, the highest index 23 bits can hold, while the file has
    // just three keys. Such a word still loads; its key reads as empty.
    const QString path = TestFilePath(QStringLiteral("hand.dic"));
    ASSERT_TRUE(DictionaryBytes()
                    .Header()
                    .Int32(3)
                    .Record(2, true, "Paris")
                    .Record(1, false, "cat")
                    .Record(8388607, true, "ZZ")
                    .Int32(3)
                    .String("KT")
                    .String("PRS")
                    .String("UNUSED")
                    .WriteTo(path));
    ASSERT_TRUE(m_pool.AllocateForFiles(path, QString()));
    CFPSDictionary dictionary(m_pool);
    ASSERT_EQ(dictionary.Load(path), CFPSDictionary::kLoaded);
    EXPECT_EQ(dictionary.m_nVersion, 2);
    EXPECT_EQ(dictionary.m_strLocale, "English_USA.1252");
    EXPECT_EQ(dictionary.CodePage(), 1252u);
    EXPECT_DOUBLE_EQ(dictionary.m_dtCreated.m_dt, 44000.25);
    EXPECT_EQ(WordsOf(dictionary), (std::vector<std::string>{"Paris", "cat", "ZZ"}));
    // A flagged record is held as a negative key reference: index 2 with the flag becomes -2.
    EXPECT_EQ(dictionary.Words()[0].keyRef, -2);
    EXPECT_EQ(dictionary.Words()[2].keyRef, -8388607);
    EXPECT_EQ(dictionary.GetWordKey(dictionary.Words()[0]), "PRS");
    EXPECT_EQ(dictionary.GetWordKey(dictionary.Words()[2]), ""); // no such key: empty
    EXPECT_EQ(dictionary.KeyCount(), 3u);

    const QString saved = TestFilePath(QStringLiteral("hand-saved.dic"));
    ASSERT_TRUE(dictionary.Save(saved));
    // Saving sorts without regard to case, so "cat" precedes "Paris" although 'P' is the smaller
    // byte. Keys are then renumbered: KT is 1, PRS is 2, the empty key of "ZZ" becomes a real
    // entry 3, and UNUSED is dropped. The creation date stays; the second date becomes the current
    // time.
    const QByteArray expected = DictionaryBytes()
                                    .Int32(2)
                                    .String("Calvoro tests")
                                    .String("English")
                                    .String("English_USA.1252")
                                    .String("windows-1252")
                                    .Date(44000.25)
                                    .Date(COleDateTime::GetCurrentTime().m_dt)
                                    .Int32(3)
                                    .Record(1, false, "cat")
                                    .Record(2, true, "Paris")
                                    .Record(3, true, "ZZ")
                                    .Int32(3)
                                    .String("KT")
                                    .String("PRS")
                                    .String("")
                                    .Bytes();
    EXPECT_EQ(ReadWholeFile(saved), expected);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(DictionaryFile, CapitalisedEntriesMatchOnlyAsWritten)
{
    // An unflagged entry matches in any case, a flagged one just as spelled. "rome" is stored both
    // ways to show that the flagged "Rome" does not hide the unflagged entry.
    const QString path = TestFilePath(QStringLiteral("case.dic"));
    ASSERT_TRUE(DictionaryBytes()
                    .Header()
                    .Int32(4)
                    .Record(1, false, "london")
                    .Record(2, true, "Paris")
                    .Record(3, false, "rome")
                    .Record(3, true, "Rome")
                    .Int32(3)
                    .String("LNTN")
                    .String("PRS")
                    .String("RM")
                    .WriteTo(path));
    ASSERT_TRUE(m_pool.AllocateForFiles(path, QString()));
    CFPSDictionary dictionary(m_pool);
    ASSERT_EQ(dictionary.Load(path), CFPSDictionary::kLoaded);
    // A lookup ends at the first blank, so "london town" finds "london", while " london" is cut to
    // nothing and fails like the empty word. "lond" shows that a mere prefix is no match.
    struct Case {
        const char* word;
        bool found;
    } const cases[] = {
        {"Paris", true},  {"paris", false}, {"PARIS", false}, {"london", true}, {"LONDON", true},
        {"London", true}, {"rome", true},   {"Rome", true},   {"ROME", true},   {"london town", true},
        {"lond", false},  {" london", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dictionary.ContainsWord(c.word) == TRUE, c.found) << c.word;
    EXPECT_EQ(dictionary.FindWord("Paris"), CFPSDictionary::Match::exact);
    // "ROME" differs from both stored spellings, so it is the unflagged "rome" that answers, and
    // the result says that case was ignored.
    EXPECT_EQ(dictionary.FindWord("ROME"), CFPSDictionary::Match::anyCase);
}

TEST_F(DictionaryFile, UnsortedFilesAreLookedUpFromTheLastRunOfALetter)
{
    // The index points at the last place a letter's run begins, and a walk stops where
    // the run ends: what a walk of the list would find.
    const QString path = TestFilePath(QStringLiteral("unsorted.dic"));
    // The letter A has runs at positions 0 and 2. The index keeps 2, so a walk covers "avocado",
    // "Apricot" and "cherry", where it stops, and never reaches "apple" at 0. The file has no keys
    // at all, which affects neither loading nor lookups.
    ASSERT_TRUE(DictionaryBytes()
                    .Header()
                    .Int32(5)
                    .Record(1, false, "apple")
                    .Record(2, false, "banana")
                    .Record(3, false, "avocado")
                    .Record(4, false, "Apricot")
                    .Record(5, false, "cherry")
                    .Int32(0)
                    .WriteTo(path));
    ASSERT_TRUE(m_pool.AllocateForFiles(path, QString()));
    CFPSDictionary dictionary(m_pool);
    ASSERT_EQ(dictionary.Load(path), CFPSDictionary::kLoaded);
    EXPECT_FALSE(dictionary.ContainsWord("apple"));
    EXPECT_TRUE(dictionary.ContainsWord("avocado"));
    EXPECT_TRUE(dictionary.ContainsWord("apricot"));
    EXPECT_TRUE(dictionary.ContainsWord("banana"));
    // The word that ends a run is still compared before the walk stops.
    EXPECT_TRUE(dictionary.ContainsWord("cherry"));
    // Save without a path writes back to the loaded file. It also sorts the list in memory and
    // renews the index, so the lookups below need no reload.
    ASSERT_TRUE(dictionary.Save());
    // Sorted, every word is found.
    for (const char* word : {"apple", "avocado", "apricot", "banana", "cherry"})
        EXPECT_TRUE(dictionary.ContainsWord(word)) << word;
}

// The length of a word takes one byte in its record, and 255 is not accepted there, so 254 is the
// longest word that can be written.
TEST_F(DictionaryFile, WordLengthLimitOnSave)
{
    const QString path = TestFilePath(QStringLiteral("long.dic"));
    ASSERT_TRUE(m_pool.Allocate(4096));
    CFPSDictionary dictionary(m_pool);
    const std::string longest(254, 'a');
    ASSERT_EQ(dictionary.AddWord(longest), 0);
    ASSERT_TRUE(dictionary.Save(path));
    const QByteArray written = ReadWholeFile(path);

    ASSERT_EQ(dictionary.Load(path), CFPSDictionary::kLoaded);
    EXPECT_TRUE(dictionary.ContainsWord(longest));
    // Adding does not check the length; the limit is applied when the list is saved.
    ASSERT_EQ(dictionary.AddWord(std::string(255, 'b')), 0);
    EXPECT_FALSE(dictionary.Save(path));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Error!\nToo long word in ditionary: [%1], len:[255], max len:[254]"
                                                     "\n\nOperation aborded!")
                                          .arg(QString(255, u'b'))});
    // A refused save leaves the earlier file untouched, byte for byte.
    EXPECT_EQ(ReadWholeFile(path), written);
}

TEST_F(DictionaryFile, DamagedFilesFailToLoadWithTheirMessage)
{
    const QByteArray good =
        DictionaryBytes().Header().Int32(2).Record(1, false, "cat").Record(2, false, "dog").Int32(2).String("KT").String("TK").Bytes();
    // An old version gives the same result code as damage, but its own message. The counts are far
    // larger than the file could hold, or negative, and must be refused before they are used. The
    // bytes of the 255 record are given an explicit size because they contain zeros, which would
    // otherwise end the string early.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } const cases[] = {
        {"version 1", DictionaryBytes().Int32(1).Bytes(), kOldFormat},
        {"length 255", DictionaryBytes().Header().Int32(1).Raw(std::string("\x01\x00\x00\xFF", 4)).Raw(std::string(255, 'x')).Int32(0).Bytes(), kDamaged},
        {"huge word count", DictionaryBytes().Header().Int32(0x7FFFFFFF).Bytes(), kDamaged},
        {"negative word count", DictionaryBytes().Header().Int32(-1).Bytes(), kDamaged},
        {"huge key count", DictionaryBytes().Header().Int32(0).Int32(0x7FFFFFFF).Bytes(), kDamaged},
        {"key longer than the file", DictionaryBytes().Header().Int32(0).Int32(1).Raw("\xFF\x10\x27").Bytes(), kDamaged},
    };
    const QString path = TestFilePath(QStringLiteral("damaged.dic"));
    for (const Case& c : cases) {
        m_presenter.Shown(); // nothing to clear: each case checks the newest message
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed before loading so that buffered bytes reach the disk.
        file.close();
        ASSERT_TRUE(m_pool.AllocateForFiles(path, QString()));
        CFPSDictionary dictionary(m_pool);
        EXPECT_EQ(dictionary.Load(path), CFPSDictionary::kDamaged) << c.name;
        EXPECT_EQ(dictionary.GetWordCount(), 0) << c.name;
        // Messages pile up over the cases, so the last one belongs to this case.
        EXPECT_EQ(Messages().last(), c.message) << c.name;
    }
    // Every truncation of a good file fails cleanly.
    for (qsizetype size = 0; size < good.size(); ++size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(good.left(size));
        file.close();
        // Sizing the pool has to succeed even for the empty file of the first pass; it is the load
        // that reports the damage.
        ASSERT_TRUE(m_pool.AllocateForFiles(path, QString()));
        CFPSDictionary dictionary(m_pool);
        EXPECT_EQ(dictionary.Load(path), CFPSDictionary::kDamaged) << size;
        EXPECT_FALSE(dictionary.ContainsWord("cat"));
    }
    // A file that does not exist has its own result, distinct from a damaged one.
    CFPSDictionary missing(m_pool);
    EXPECT_EQ(missing.Load(TestFilePath(QStringLiteral("none.dic"))), CFPSDictionary::kCannotOpen);
}

TEST_F(DictionaryFile, ReloadingGivesPoolSpaceBack)
{
    const QString mainPath = TestFilePath(QStringLiteral("pool-main.dic"));
    const QString userPath = TestFilePath(QStringLiteral("pool-user.dic"));
    {
        // The two files are made with a separate pool, so that the pool under test is sized from
        // the files alone.
        CWordPool pool;
        ASSERT_TRUE(pool.Allocate(1 << 16));
        CFPSDictionary main(pool);
        main.AddWordsFromText("alpha\r\nbeta\r\ngamma\r\n");
        ASSERT_TRUE(main.Save(mainPath));
        CFPSDictionary user(pool);
        user.AddWordsFromText("mine\r\n");
        ASSERT_TRUE(user.Save(userPath));
    }
    ASSERT_TRUE(m_pool.AllocateForFiles(mainPath, userPath));
    CFPSDictionary main(m_pool);
    CFPSDictionary user(m_pool);
    ASSERT_EQ(main.Load(mainPath), 0);
    ASSERT_EQ(user.Load(userPath), 0);
    // The options sheet's round: the whole list again, saved, loaded.
    std::string text = user.GetWordsAsText();
    // AddWordsFromText replaces the list and keeps duplicates. Round 0 saves "mine" and "word0",
    // two words; round 3 adds "word0" a second time and saves five. Without space being given back
    // on each reload, the repeated rounds would use up the pool.
    for (int round = 0; round < 200; ++round) {
        text += "word" + std::to_string(round % 3) + "\r\n";
        user.AddWordsFromText(text);
        ASSERT_TRUE(user.Save());
        ASSERT_EQ(user.Load(userPath), 0);
        ASSERT_EQ(user.GetWordCount(), round + 2) << "round " << round;
        // The main dictionary reloads too, behind the user's words in the pool.
        if (round % 50 == 0) {
            ASSERT_EQ(main.Load(mainPath), 0);
        }
        if (m_pool.Room() < 64) {
            // The user file has grown since the pool was sized. Allocating again replaces the
            // storage both dictionaries keep their words in, so both have to be loaded again.
            ASSERT_TRUE(m_pool.AllocateForFiles(mainPath, userPath));
            ASSERT_EQ(main.Load(mainPath), 0);
            ASSERT_EQ(user.Load(userPath), 0);
        }
    }
    EXPECT_TRUE(main.ContainsWord("gamma"));
    EXPECT_TRUE(user.ContainsWord("mine"));
    // Running out of pool space shows a message, so an empty list proves that it never happened.
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(DictionaryFile, AddedWordsAreFoundAfterSaveAndLoad)
{
    ASSERT_TRUE(m_pool.Allocate(64));
    CFPSDictionary dictionary(m_pool);
    // Lines may end in CR LF or LF alone, blanks around a word are trimmed, and an empty line
    // becomes an empty word that is counted and saved.
    dictionary.AddWordsFromText("one\r\n\r\n  two  \nThree");
    EXPECT_EQ(dictionary.GetWordsAsText(), "one\r\n\r\ntwo\r\nThree\r\n");
    // Added words are not looked up until the list has been saved or loaded.
    EXPECT_FALSE(dictionary.ContainsWord("two"));
    // A new word's key reference is its position plus one, negated when it has capitals: position
    // 3 gives -4.
    EXPECT_EQ(dictionary.Words()[3].keyRef, -4); // Three has capitals
    EXPECT_EQ(dictionary.Words()[1].keyRef, 2); // the empty word has no byte to flag
    const QString path = TestFilePath(QStringLiteral("added.dic"));
    ASSERT_TRUE(dictionary.Save(path));
    // The pool is now sized for this small file, which leaves too little room for the 200 letters
    // added below.
    ASSERT_TRUE(m_pool.AllocateForFiles(path, QString()));
    ASSERT_EQ(dictionary.Load(path), 0);
    EXPECT_TRUE(dictionary.ContainsWord("two"));
    EXPECT_TRUE(dictionary.ContainsWord("Three"));
    EXPECT_EQ(dictionary.GetWordCount(), 4);
    // The pool is full: one message, nothing added.
    EXPECT_EQ(dictionary.AddWord(std::string(200, 'x')), 1);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("XXX Not enought memory in dictionary to add a word")});
    EXPECT_EQ(dictionary.GetWordCount(), 4);
}

TEST_F(DictionaryFile, PoolLargerThanTheLimitIsRefused)
{
    const QString path = TestFilePath(QStringLiteral("sparse.dic"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit. Resizing sets the length without writing data, and the length alone
    // decides the refusal.
    ASSERT_TRUE(file.resize(qint64(CWordPool::kMaxCapacity) + 1));
    file.close();
    EXPECT_FALSE(m_pool.AllocateForFiles(path, QString()));
    // A refused request leaves the pool with no capacity.
    EXPECT_EQ(m_pool.Capacity(), 0u);
    QFile::remove(path);
}

TEST(CommonMisspellingsList, ParsesRules)
{
    CommonMisspellings list;
    // Lines without '=' or without a left side are skipped, and blanks around both sides are
    // trimmed. Three rules remain: the two for "teh" count once, and the Polish one is kept
    // although page 1252 lacks some of its letters.
    list.Parse("teh = the\r\n=nothing\r\nno rule here\r\n  recieve=receive  \r\nteh=then\r\nzażółć = gęślą", SpellCharClasses::ForCodePage(1252));
    ASSERT_NE(list.Find("TEH"), nullptr);
    EXPECT_EQ(*list.Find("TEH"), "then"); // a later line wins
    ASSERT_NE(list.Find("RECIEVE"), nullptr);
    EXPECT_EQ(*list.Find("RECIEVE"), "receive");
    // Rules are stored under upper-cased words and Find does not convert its argument, so callers
    // have to pass upper case.
    EXPECT_EQ(list.Find("teh"), nullptr);
    EXPECT_EQ(list.Count(), 3u);
}

TEST(SpellLocale, DictionaryWorkLeavesTheProcessLocaleAlone)
{
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    CWordPool pool;
    ASSERT_TRUE(pool.Allocate(256));
    CFPSDictionary dictionary(pool);
    dictionary.m_strLocale = "Polish_Poland.1250";
    // The literals are split so that the 'd' after an escape is not read as another hex digit.
    dictionary.AddWordsFromText("\xB3\xF3" "d\x9F\r\n\xA3\xF3" "dka\r\n");
    const QString path = TestFilePath(QStringLiteral("locale.dic"));
    ASSERT_TRUE(dictionary.Save(path));
    ASSERT_EQ(dictionary.Load(path), 0);
    EXPECT_EQ(dictionary.CodePage(), 1250u);
    // Found only if case is folded by page 1250: the stored word is in lower case, and three of
    // its four letters lie outside ASCII.
    EXPECT_TRUE(dictionary.ContainsWord("\xA3\xD3" "D\x8F")); // ŁÓDŹ
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
}

} // namespace
