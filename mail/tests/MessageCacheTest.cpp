/*
 * Checks how EMAILDATA keeps the message lists on disk: the cache file, the journal of records
 * appended since the last save, and the swap files that hold large bodies. The tests fill the
 * lists of the one shared TheEmailData, save, load again as a new start would, and compare lists
 * and files. Some files are built or cut by hand, so that the format and the handling of damage
 * are checked without relying on the code under test.
 */
#include "mail/accounts/EMAILDATA.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "platform/CArchive.h"
#include "platform/Clock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Archive bytes written by hand, independent of the archive class.
struct Bytes {
    std::string data;
    // Lowest byte first: 100 becomes 64 00 00 00 and -1 becomes FF FF FF FF.
    Bytes& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data += char((uint32_t(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    // A wide string: the mark FF FE FF, the length in UTF-16 units, then two bytes a unit, low
    // byte first. The single length byte does for texts under 255 units, which is all the tests
    // write; longer ones need another form.
    Bytes& Text(const std::u16string& t)
    {
        data += "\xFF\xFE\xFF";
        data += char(t.size());
        for (char16_t c : t)
            data += char(c & 0xFF), data += char(c >> 8);
        return *this;
    }
    Bytes& Narrow(const std::string& t)
    {
        data += char(t.size());
        data += t;
        return *this;
    }
    // The 4-byte status, 0 for a valid date, then the double's 8 bytes as they lie in memory.
    Bytes& Date(double d)
    {
        Int(0);
        data.append(reinterpret_cast<const char*>(&d), 8);
        return *this;
    }
};

std::string ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// A failed ASSERT_TRUE leaves only this function; the calling test goes on with the failure
// recorded.
void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

class MessageCache : public testing::Test {
protected:
    // The lists belong to the whole program and the files outlive a test, so both are cleared
    // away. Accounts 0 and 1 keep a cache and account 2 does not; there is no account 3 or above,
    // which UnusualAndDamagedFiles relies on.
    void SetUp() override
    {
        DeleteRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY);
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, EMAIL_ACCOUNTS_KEY));
        for (int account = 0; account < 3; ++account) {
            EmailAccountSettings record;
            record.sLogin = "user";
            record.sPOP3server = "pop";
            record.POP3_keep_cache = account != 2;
            ASSERT_TRUE(record.SaveAccountSettings(account));
        }
        ASSERT_EQ(TheAccountList().Reload(), 3);
        for (auto& list : data.lists)
            list.clear();
        QFile::remove(EMAILDATA::CachePath());
        QFile::remove(EMAILDATA::DamagedCachePath());
        QFile::remove(EMAILDATA::JournalPath());
    }
    void TearDown() override { Clock::UseSystemTime(); }
    static MAILDETAILS Record(const char* uid, const char* body)
    {
        MAILDETAILS record;
        record.sUid = uid;
        record.sSubject = "S";
        record.sRawHeader = "H: v";
        record.SetBody(body);
        return record;
    }
    EMAILDATA& data = TheEmailData();
};

// List 1 holds the one record, so the file is version 2, 100 lists, a count of 0, a count of 1,
// the record, then 98 more counts of 0. A failure here means that caches already on disk may no
// longer load.
TEST_F(MessageCache, FileHasTheStoredByteLayout)
{
    data.lists[1].push_back(Record("u", "body"));
    data.lists[1][0].nSize = 7;
    ASSERT_TRUE(data.Save(FALSE));

    Bytes expected;
    expected.Int(2).Int(100).Int(0).Int(1);
    expected.Int(4).Int(0).Int(0).Text(u"").Text(u"S");
    for (int i = 0; i < 8; ++i)
        expected.Text(u"");
    expected.Date(0).Text(u"");
    // A version, an empty swap name because the text is in memory, a 1, then the text itself.
    // StoredSwapNamesStayInsideTheTemporaryFolder writes the same block with 0 and no text.
    expected.Int(2).Text(u"").Int(1).Narrow("body"); // the body block
    expected.Narrow("H: v").Text(u"").Int(7).Int(-1);
    for (int i = 0; i < 12; ++i)
        expected.Int(0);
    expected.Text(u"");
    for (int i = 0; i < 4; ++i)
        expected.Int(0);
    expected.Text(u"").Text(u"").Int(0).Text(u"u").Text(u"").Int(0);
    for (int i = 2; i < 100; ++i)
        expected.Int(0);
    EXPECT_EQ(ReadFile(EMAILDATA::CachePath()), expected.data);
    EXPECT_FALSE(QFileInfo::exists(EMAILDATA::CachePath() + ".tmp"));
}

TEST_F(MessageCache, LongListsAndSwappedBodiesSurviveSaveAndLoad)
{
    for (int i = 0; i < 1500; ++i)
        data.lists[0].push_back(Record(std::to_string(i).c_str(), "x"));
    MAILDETAILS big = Record("big", "");
    big.SetBody(std::string(20000, 'b').c_str());
    big.bRead = 1;
    big.nRating = -5;
    big.sMobileDevice = QStringLiteral("phöne");
    big.dtDate = COleDateTime(2024, 5, 6, 7, 8, 9);
    // TRUE swaps without waiting for idle time, and 20000 characters are above the 15000 a body
    // needs to be swapped at all. The copy pushed into the list shares the swap file.
    ASSERT_TRUE(big.Body.SwapOut(TRUE));
    data.lists[1].push_back(big);
    data.lists[1].push_back(Record("one-char", "kept"));
    ASSERT_TRUE(data.Save(FALSE));
    EXPECT_FALSE(data.HasChanged());

    for (auto& list : data.lists)
        list.clear();
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    ASSERT_EQ(data.lists[0].size(), 1500u);
    EXPECT_EQ(data.lists[0][1499].sUid, "1499");
    ASSERT_EQ(data.lists[1].size(), 2u);
    MAILDETAILS& loaded = data.lists[1][0];
    EXPECT_FALSE(loaded.Body.IsInMemory());
    EXPECT_EQ(loaded.Body.GetText(), std::string(20000, 'b'));
    EXPECT_EQ(loaded.bRead, 1);
    EXPECT_EQ(loaded.nRating, -5);
    EXPECT_EQ(loaded.sMobileDevice, QStringLiteral("phöne"));
    EXPECT_EQ(double(loaded.dtDate), double(big.dtDate));
    EXPECT_EQ(loaded.nRunTimeMark, -1);
    EXPECT_EQ(data.lists[1][1].GetRawMessage(), "H: v\r\n\r\nkept");
    // 1500 in list 0 and 2 in list 1. Only the big record has bRead set, so state 2 gives 1 and
    // state 1 the other 1501.
    EXPECT_EQ(data.CountAllMessages(), 1502);
    EXPECT_EQ(data.CountMessagesByState(2), 1);
    EXPECT_EQ(data.CountMessagesByState(1), 1501);

    // A replaced swapped body is saved as the new text.
    loaded.SetBody("new body");
    ASSERT_TRUE(data.Save(FALSE));
    for (auto& list : data.lists)
        list.clear();
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_EQ(data.lists[1][0].Body.GetText(), "new body");
}

TEST_F(MessageCache, UnusualAndDamagedFiles)
{
    auto header = [](int version, int lists) { return Bytes().Int(version).Int(lists); };
    data.lists[0].push_back(Record("a", "1"));
    ASSERT_TRUE(data.Save(FALSE));
    const std::string good = ReadFile(EMAILDATA::CachePath());
    // Takes off the 8-byte header and the 4-byte counts of the 99 empty lists, which leaves list
    // 0: its count and its record. The cases put their own header or tail round it.
    const std::string firstList = good.substr(8, good.size() - 8 - 99 * 4);

    struct Case {
        const char* name;
        std::string file;
        EMAILDATA::LoadResult result;
        size_t firstListSize;
    };
    std::string lists150 = header(2, 150).data + firstList;
    for (int i = 1; i < 150; ++i)
        lists150 += Bytes().Int(0).data;
    // A version 1 file loads as no records and stays in place; it does not count as damaged. From
    // a damaged file, what was read before the fault is kept: a bad second count leaves list 0
    // whole, and 40 bytes (8 of header, 4 of count, 28 of the record) still leave one entry. Six
    // bytes end inside the number of lists and give nothing.
    const Case cases[] = {
        {"version 1", header(1, 100).data + firstList, EMAILDATA::CacheLoaded, 0},
        {"150 lists", lists150, EMAILDATA::CacheLoaded, 1},
        {"negative count", header(2, 100).data + firstList + Bytes().Int(-1).data, EMAILDATA::CacheDamaged, 1},
        {"count beyond the data", header(2, 100).data + firstList + Bytes().Int(1001).data, EMAILDATA::CacheDamaged, 1},
        {"cut in a record", good.substr(0, 40), EMAILDATA::CacheDamaged, 1},
        {"cut in the header", good.substr(0, 6), EMAILDATA::CacheDamaged, 0},
    };
    for (const Case& c : cases) {
        QFile::remove(EMAILDATA::DamagedCachePath());
        WriteFile(EMAILDATA::CachePath(), c.file);
        EXPECT_EQ(data.Load(), c.result) << c.name;
        EXPECT_EQ(data.lists[0].size(), c.firstListSize) << c.name;
        const bool setAside = c.result == EMAILDATA::CacheDamaged;
        EXPECT_EQ(QFileInfo::exists(EMAILDATA::DamagedCachePath()), setAside) << c.name;
        EXPECT_EQ(QFileInfo::exists(EMAILDATA::CachePath()), !setAside) << c.name;
        if (setAside) {
            EXPECT_EQ(ReadFile(EMAILDATA::DamagedCachePath()), c.file) << c.name;
        }
    }
    QFile::remove(EMAILDATA::CachePath());
    EXPECT_EQ(data.Load(), EMAILDATA::CacheMissing);

    // Records of an account beyond the account list: every list is emptied. An account
    // that keeps no cache starts empty.
    data.lists[1].push_back(Record("b", "2"));
    data.lists[2].push_back(Record("c", "3"));
    ASSERT_TRUE(data.Save(FALSE));
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_EQ(data.lists[1].size(), 1u);
    EXPECT_TRUE(data.lists[2].empty());
    // Index 5 with only 3 accounts means that the cache does not fit the account list, so even the
    // good record in list 1 is dropped and the total is 0.
    data.lists[5].push_back(Record("d", "4"));
    ASSERT_TRUE(data.Save(FALSE));
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_EQ(data.GetTotalCount(), 0);
}

// Each Load below is the next start after a kill: what the files hold is all there is.
TEST_F(MessageCache, RecordsOfACheckAreReplayedOnceFromTheJournal)
{
    auto uids = [this] {
        std::vector<QString> listed;
        for (const MAILDETAILS& record : data.lists[0])
            listed.push_back(record.sUid);
        return listed;
    };
    data.lists[0].push_back(Record("a", "1"));
    ASSERT_TRUE(data.Save(FALSE));
    const std::string cacheBefore = ReadFile(EMAILDATA::CachePath());
    MAILDETAILS small = Record("b", "2");
    MAILDETAILS large = Record("c", std::string(20000, 'c').c_str());
    // Puts the record into the list and the journal, so it survives a kill although Save has not
    // run since "a" was stored.
    ASSERT_TRUE(data.AppendRecord(0, small));
    ASSERT_TRUE(data.AppendRecord(0, large));
    EXPECT_EQ(ReadFile(EMAILDATA::CachePath()), cacheBefore) << "appending leaves the cache alone";
    EXPECT_FALSE(data.lists[0][2].Body.IsInMemory()) << "a large body goes to its swap file at once";
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_EQ(uids(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(data.lists[0][2].Body.GetText(), std::string(20000, 'c'));
    EXPECT_FALSE(QFileInfo::exists(EMAILDATA::JournalPath())) << "the load writes the records into the cache";

    // A torn last entry: the records before it count, it does not.
    MAILDETAILS d = Record("d", "4"), e = Record("e", "5");
    ASSERT_TRUE(data.AppendRecord(0, d));
    ASSERT_TRUE(data.AppendRecord(0, e));
    const std::string journal = ReadFile(EMAILDATA::JournalPath());
    // Three bytes short, the file ends inside the entry for "e"; the entry for "d" before it is
    // complete.
    WriteFile(EMAILDATA::JournalPath(), journal.substr(0, journal.size() - 3));
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_EQ(uids(), (std::vector<QString>{"a", "b", "c", "d"}));

    // Killed after the new cache replaced the old one but before the journal went: the
    // journal belongs to the old cache and adds nothing twice.
    MAILDETAILS f = Record("f", "6");
    ASSERT_TRUE(data.AppendRecord(0, f));
    // Copied before Save takes "f" into the new cache; writing it back afterwards gives the state
    // after a kill between the two steps. Replaying it would list "f" twice.
    const std::string staleJournal = ReadFile(EMAILDATA::JournalPath());
    ASSERT_TRUE(data.Save(FALSE));
    WriteFile(EMAILDATA::JournalPath(), staleJournal);
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_EQ(uids(), (std::vector<QString>{"a", "b", "c", "d", "f"}));
    EXPECT_FALSE(QFileInfo::exists(EMAILDATA::JournalPath()));
}

TEST_F(MessageCache, SwapFilesLiveWhileASavedFileNamesThem)
{
    const QString temp = QString::fromUtf16(GetTempFilesFolder());
    MAILDETAILS big = Record("big", std::string(20000, 'b').c_str());
    ASSERT_TRUE(big.Body.SwapOut(TRUE));
    const QString file = big.Body.GetSwapPath();
    data.lists[0].push_back(big);
    // Lets go of the local share of the swap file. The list's record is then the only holder, so
    // if the file outlives that record's hold too, it is the saved cache that keeps it.
    big = MAILDETAILS();
    ASSERT_TRUE(data.Save(FALSE));

    // Dropped, or its body replaced, and killed before the next save: the old cache still
    // names the file, and the next start reads the body from it.
    data.lists[0][0].SetBody("replaced");
    EXPECT_TRUE(QFileInfo::exists(file));
    data.lists[0].clear();
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    ASSERT_EQ(data.lists[0].size(), 1u);
    EXPECT_EQ(data.lists[0][0].Body.GetText(), std::string(20000, 'b'));

    // A save that no longer names it lets it go.
    data.lists[0][0].SetBody("replaced");
    ASSERT_TRUE(data.Save(FALSE));
    EXPECT_FALSE(QFileInfo::exists(file));

    // A swap file that nothing names (left by a kill) goes at the next start.
    QFile stray(temp + QStringLiteral("/T##Stray1.tmp"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_FALSE(stray.exists());
    EXPECT_EQ(data.lists[0][0].Body.GetText(), "replaced");
}

TEST_F(MessageCache, SwapOutAndSaveSavesWheneverAnythingChanged)
{
    data.lists[0].push_back(Record("a", std::string(20000, 'a').c_str()));
    ASSERT_TRUE(data.Save(FALSE));
    EXPECT_FALSE(data.HasChanged());
    const std::string saved = ReadFile(EMAILDATA::CachePath());

    // The same number of records, one flag changed.
    data.lists[0][0].bRead = 1;
    EXPECT_TRUE(data.HasChanged());
    data.bCheckRunning = 1;
    EXPECT_FALSE(data.SwapOutAndSave(TRUE));
    EXPECT_EQ(ReadFile(EMAILDATA::CachePath()), saved) << "nothing while a check runs";
    data.bCheckRunning = 0;
    ASSERT_TRUE(data.SwapOutAndSave(TRUE));
    EXPECT_FALSE(data.HasChanged());
    // The body was in memory until now. It is swapped out before the cache is written, which is
    // why the record loaded below points to the file and does not carry the text.
    EXPECT_FALSE(data.lists[0][0].Body.IsInMemory());
    ASSERT_EQ(data.Load(), EMAILDATA::CacheLoaded);
    EXPECT_EQ(data.lists[0][0].bRead, 1);
    EXPECT_FALSE(data.lists[0][0].Body.IsInMemory()) << "the cache names the swap file";
    EXPECT_EQ(data.lists[0][0].Body.GetText(), std::string(20000, 'a'));
    EXPECT_FALSE(data.HasChanged());
}

TEST_F(MessageCache, BodiesSwapAfterIdleTimeAndShareTheirFile)
{
    Clock::SetNow(1700000000000);
    CCachedStdFile small, large;
    // 14999 is one below the limit, so this text stays in memory even when the swap is forced.
    // 15000 is swapped once 20 seconds have passed since SetText (19 + 1), but not after 19.
    small.SetText(std::string(14999, 's'));
    large.SetText(std::string(15000, 'l'));
    Clock::Advance(19000);
    EXPECT_FALSE(large.SwapOut(FALSE));
    Clock::Advance(1000);
    EXPECT_FALSE(small.SwapOut(FALSE));
    EXPECT_FALSE(small.SwapOut(TRUE));
    ASSERT_TRUE(large.SwapOut(FALSE));
    const QString path = large.GetSwapPath();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("T##"));
    EXPECT_EQ(large.GetLength(), 15000);
    {
        CCachedStdFile copy = large;
        EXPECT_EQ(copy.GetSwapPath(), path);
    }
    EXPECT_TRUE(QFileInfo::exists(path)); // the copy's release leaves it for the original
    EXPECT_EQ(large.GetText(), std::string(15000, 'l'));
    EXPECT_TRUE(large.HasText());
    // No saved cache names this file, so it goes at once; in SwapFilesLiveWhileASavedFileNamesThem
    // the saved cache puts that off until the next save.
    large.SetText("replaced");
    EXPECT_FALSE(QFileInfo::exists(path)); // the last holder let it go
}

// A stored swap name is used only as a swap file's name inside "Temp Files", since the
// file is deleted when the text is let go.
TEST_F(MessageCache, StoredSwapNamesStayInsideTheTemporaryFolder)
{
    const QString temp = QString::fromUtf16(GetTempFilesFolder());
    const struct {
        int version;
        const char16_t* name;
        QString path;
    } cases[] = {
        {2, u"C:\\old\\T##a1B2c3.tmp", temp + QStringLiteral("/T##a1B2c3.tmp")},
        {1, u"T##zzzzzz.tmp", temp + QStringLiteral("/T##zzzzzz.tmp")},
        {1, u"/etc/passwd", QString()},
        {2, u"../../outside.tmp", QString()},
        {2, u"T##1.tmp", QString()},
        {2, u"__notified_messages.log", QString()},
        {2, u"T##abcdef.tmp.cv_mail", QString()},
    };
    // A stored directory is dropped and the bare name is put under the temporary folder. The two
    // names that pass have T##, six letters or digits and .tmp; the others break that shape and
    // give an empty path. The file itself need not exist for the path to be set.
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write(QByteArray::fromStdString(Bytes().Int(c.version).Text(c.name).Int(0).data));
        buffer.seek(0);
        CArchive ar(&buffer, CArchive::load);
        CCachedStdFile body;
        body.SerializeText(ar);
        EXPECT_EQ(body.GetSwapPath(), c.path) << QString::fromUtf16(c.name).toStdString();
    }
}

} // namespace
