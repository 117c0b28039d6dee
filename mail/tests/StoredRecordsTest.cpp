/*
 * Checks how mail records are stored by comparing them with bytes spelled out field by field
 * through ArchiveBytes: message files, index rows and the search text cache. The tests feed such
 * bytes to the store classes and compare the fields, or write a record and compare the bytes, and
 * several do both. Message files and the search cache pass through real files, index rows through
 * memory buffers. Older layouts are only read, since writing gives the newest one, and damaged
 * input must be reported and left untouched on disk.
 */
#include "mail/store/CCachedEmail.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFindCache.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/ArchiveBytes.h"
#include "mail/tests/StoreTestInstall.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <zlib.h>

namespace {
class StoredRecords : public testing::Test {
protected:
    static void SetUpTestSuite() { StoreTestInstall::Prepare(); }
    void SetUp() override
    {
        // The running test's name becomes the directory name, so tests can reuse file names such
        // as "b.cv_mail" without meeting each other's files.
        m_dir = QString::fromStdString(TestHome::Root()) + u"/records/"_qs +
                QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(m_dir);
    }
    // Returns the path so that a call can stand directly inside ReadFile. The QFile closes on
    // return, so the reader sees all the bytes, and Truncate matters because loops write the same
    // name again with shorter contents.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // A file that cannot be opened gives the same empty array as an empty file.
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString m_dir;
};

// Unpacks with zlib directly, not through the store's own code. The expected size is the room
// given to zlib: a longer text makes uncompress fail and gives an empty string, a shorter one is
// cut to its real length, so either way the comparison with the original fails.
std::string Inflate(const QByteArray& packed, size_t expected)
{
    std::string out(expected, '\0');
    uLongf size = uLongf(expected);
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   uLong(packed.size())) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Each body line holds the offset at which it starts, so the lines differ yet still compress well.
// The last resize gives exactly the requested size, even in the middle of a line, which the tests
// around the 512 byte limit rely on.
std::string LongText(size_t size)
{
    std::string text = "From: a@b.example\r\nSubject: long\r\n\r\n";
    while (text.size() < size)
        text += "line of the body " + std::to_string(text.size()) + "\r\n";
    text.resize(size);
    return text;
}

// Spam, replied and bounce failed are set and read is cleared, which gives the flag word 0x01 |
// 0x08 | 0x20 = 0x29. The read count is 0 with a key present: a tracked message that has not been
// opened, which must stay distinct from an untracked one.
CEmailFile TrackedMessage()
{
    CEmailFile message;
    message.m_sText = "From: x@y.example\r\n\r\nHi";
    message.m_bSpam = TRUE;
    message.m_bRead = FALSE;
    message.m_bReplied = TRUE;
    message.m_bBounceFailed = TRUE;
    message.m_nRating = -7;
    message.m_tStored = 1700000000;
    message.m_sAccountShortName = u"Home"_qs;
    message.m_sAccountEmail = u"me@home.example"_qs;
    message.m_ReadTracking.m_nReadCount = 0;
    message.m_ReadTracking.m_sTrackingKey = u"K-1"_qs;
    return message;
}
} // namespace

TEST_F(StoredRecords, VersionSixIsWrittenByteForByteAndReadBack)
{
    CEmailFile message = TrackedMessage();
    // The -1 before the text marks it as stored plain, as it is shorter than 512 bytes. The word
    // before the tracking key holds the read count in its high half: 0x00000001 is a count of 0,
    // while 0x00020001 in the version 4 case below is a count of 2.
    const QByteArray expected = ArchiveBytes()
                                    .Int(6)
                                    .Int(0x01 | 0x08 | 0x20)
                                    .Int(-7)
                                    .UInt(1700000000)
                                    .Int(-1)
                                    .Narrow(message.m_sText)
                                    .Wide(u"Home"_qs)
                                    .Wide(u"me@home.example"_qs)
                                    .UInt(0x00000001)
                                    .Wide(u"K-1"_qs)
                                    .Date(0.0)
                                    .Date(0.0)
                                    .Get();
    EXPECT_EQ(message.ToBytes(), expected);

    CEmailFile back;
    ASSERT_TRUE(back.ReadFile(Write(u"v6.cv_mail"_qs, expected)));
    EXPECT_FALSE(back.IsDamaged());
    EXPECT_EQ(back.m_nVersion, 6);
    EXPECT_EQ(back.GetFlags(), message.GetFlags());
    EXPECT_EQ(back.m_ReadTracking.m_nReadCount, 0);
    EXPECT_EQ(back.m_ReadTracking.m_sTrackingKey, u"K-1"_qs);
    // Writing the message that was read must give the same bytes, so a field lost on reading shows
    // up even if it is not compared above.
    EXPECT_EQ(back.ToBytes(), expected);

    // An untracked message stores only the head word.
    CEmailFile untracked;
    const QByteArray plain = untracked.ToBytes();
    // A high half of 0x7FFF means untracked, because 0 is already a valid count. Finding this word
    // in the last four bytes shows that no key or dates follow it.
    EXPECT_EQ(plain.right(4), ArchiveBytes().UInt(0x7FFF0001).Get());
}

TEST_F(StoredRecords, TextsFrom512BytesAreCompressed)
{
    // 511 and 512 lie on either side of the limit, and 70000 is a length that does not fit in 16
    // bits.
    for (const size_t size : {size_t(511), size_t(512), size_t(70000)}) {
        SCOPED_TRACE(size);
        CEmailFile message;
        message.m_sText = LongText(size);
        const QByteArray bytes = message.ToBytes();
        int32_t marker = 0;
        // The marker follows four 4-byte fields, version, flags, rating and stored time, hence
        // offset 16. It is -1 for a plain text and otherwise the number of packed bytes, which
        // start at offset 20.
        std::memcpy(&marker, bytes.constData() + 16, 4);
        if (size < 512) {
            EXPECT_EQ(marker, -1);
            EXPECT_FALSE(message.m_bTextCompressed);
        } else {
            // The marker is used as a length below, so a value that is not positive has to end the
            // test here.
            ASSERT_GT(marker, 0);
            EXPECT_TRUE(message.m_bTextCompressed);
            // An independent inflate gives the text back.
            EXPECT_EQ(Inflate(bytes.mid(20, marker), size), message.m_sText);
        }
        CEmailFile back;
        ASSERT_TRUE(back.ReadFile(Write(u"b.cv_mail"_qs, bytes)));
        EXPECT_EQ(back.m_sText, message.m_sText);
        EXPECT_EQ(back.m_bTextCompressed, size >= 512);
    }
}

TEST_F(StoredRecords, OlderVersionsReadWithDefaultsForMissingFields)
{
    const std::string text = "Subject: old\r\n\r\nbody";
    struct Case {
        int version;
        QByteArray bytes;
        int32_t flags;
        int32_t rating;
        bool tracked;
    };
    // The layouts grow step by step: versions 1 and 2 hold flags, time and a wide text, version 3
    // adds the rating, version 4 adds read tracking and version 5 makes the text narrow. A field
    // that a version lacks must come back as rating 0 or as untracked.
    const Case cases[] = {
        // Version 1: the word is the spam flag alone; read stays set.
        {1, ArchiveBytes().Int(1).Int(0).UInt(100).Wide(QString::fromStdString(text)).Wide(u"S"_qs).Wide(u"e"_qs).Get(),
         CEmailFile::FlagRead, 0, false},
        {1, ArchiveBytes().Int(1).Int(1).UInt(100).Wide(QString::fromStdString(text)).Wide(u"S"_qs).Wide(u"e"_qs).Get(),
         CEmailFile::FlagRead | CEmailFile::FlagSpam, 0, false},
        {2, ArchiveBytes().Int(2).Int(0x0C).UInt(100).Wide(QString::fromStdString(text)).Wide(u"S"_qs).Wide(u"e"_qs).Get(),
         0x0C, 0, false},
        {3,
         ArchiveBytes().Int(3).Int(0x02).Int(5).UInt(100).Wide(QString::fromStdString(text)).Wide(u"S"_qs).Wide(u"e"_qs).Get(),
         0x02, 5, false},
        {4,
         ArchiveBytes()
             .Int(4).Int(0x10).Int(-3).UInt(100).Wide(QString::fromStdString(text)).Wide(u"S"_qs).Wide(u"e"_qs)
             .UInt(0x00020001).Wide(u"T"_qs).Date(40000.5).Date(40001.25)
             .Get(),
         0x10, -3, true},
        // Version 5: a narrow text without a marker.
        {5,
         ArchiveBytes().Int(5).Int(0x22).Int(9).UInt(100).Narrow(text).Wide(u"S"_qs).Wide(u"e"_qs).UInt(0x7FFF0001).Get(),
         0x22, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CEmailFile message;
        ASSERT_TRUE(message.ReadFile(Write(u"old.cv_mail"_qs, c.bytes)));
        EXPECT_FALSE(message.IsDamaged());
        // Reading keeps the version found in the file; the next test shows that a rewrite raises
        // it to 6.
        EXPECT_EQ(message.m_nVersion, c.version);
        EXPECT_EQ(message.GetFlags(), c.flags);
        EXPECT_EQ(message.m_nRating, c.rating);
        EXPECT_EQ(message.m_tStored, 100u);
        EXPECT_EQ(message.m_sText, text);
        EXPECT_EQ(message.m_sAccountShortName, u"S"_qs);
        EXPECT_EQ(message.m_sAccountEmail, u"e"_qs);
        EXPECT_EQ(message.m_ReadTracking.IsTracked(), c.tracked);
        if (c.tracked) {
            EXPECT_EQ(message.m_ReadTracking.m_nReadCount, 2);
            EXPECT_EQ(message.m_ReadTracking.m_sTrackingKey, u"T"_qs);
            // The last of the two stored dates is the last read. Both values are exact in binary,
            // so comparing them with == is sound.
            EXPECT_EQ(message.m_ReadTracking.m_dtLastRead.m_dt, 40001.25);
        }
    }
}

TEST_F(StoredRecords, RewritingAnOldFileGivesVersionSixAndItsLength)
{
    const std::string text = LongText(4000);
    const QString path = Write(u"v3.cv_mail"_qs, ArchiveBytes()
                                                    .Int(3).Int(0x02).Int(0).UInt(7)
                                                    .Wide(QString::fromStdString(text)).Wide(u"S"_qs).Wide(u"e"_qs)
                                                    .Get());
    const qint64 before = QFileInfo(path).size();
    qint64 length = 0;
    // The change runs on the message between reading and writing, and the length handed back must
    // equal the size of the file on disk. The new file is smaller because the 4000 characters,
    // wide in version 3, are now compressed.
    ASSERT_TRUE(CEmailFile::Rewrite(path, [](CEmailFile& m) { m.m_bForwarded = TRUE; }, &length));
    EXPECT_EQ(length, QFileInfo(path).size());
    EXPECT_LT(length, before);
    CEmailFile back;
    ASSERT_TRUE(back.ReadFile(path));
    EXPECT_EQ(back.m_nVersion, 6);
    EXPECT_TRUE(back.m_bTextCompressed);
    EXPECT_TRUE(back.m_bForwarded);
    EXPECT_EQ(back.m_sText, text);
}

TEST_F(StoredRecords, DamagedFilesReadAsFarAsTheyGoAndAreNeverRewritten)
{
    CEmailFile message = TrackedMessage();
    message.m_sText = LongText(3000);
    const QByteArray whole = message.ToBytes();
    // Tries every proper prefix, from the empty file to one byte short of the whole, so a break
    // inside any field is covered.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        const QString path = Write(u"cut.cv_mail"_qs, whole.left(cut));
        CEmailFile part;
        // ReadFile succeeds even on an empty file, so its result says nothing about damage; a
        // caller has to ask IsDamaged. The rewrite below changes nothing and is still refused,
        // because writing back a partly read message would lose the rest for good.
        ASSERT_TRUE(part.ReadFile(path));
        ASSERT_TRUE(part.IsDamaged()) << cut;
        EXPECT_FALSE(CEmailFile::Rewrite(path, [](CEmailFile&) {}));
        ASSERT_EQ(ReadAll(path), whole.left(cut));
    }

    // A sound start of a version 6 file, up to but not including the text marker, so the cases
    // built on it go wrong at the text.
    const QByteArray header = ArchiveBytes().Int(6).Int(2).Int(0).UInt(0).Get();
    // A bomb: 300 MB of zeros packed into a few hundred kilobytes.
    std::string zeros(size_t(300) << 20, '\0');
    // compressBound gives the room needed in the worst case. compress2 then lowers packedSize to
    // the real length, and the buffer is cut to it before it goes into a case.
    uLongf packedSize = compressBound(uLong(zeros.size()));
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef*>(zeros.data()), uLong(zeros.size()), 9),
              Z_OK);
    zeros = {};
    packed.resize(packedSize);
    // The fourth case is valid zlib data with a correct packed length, so no zlib error gives it
    // away and only the size of its output can stop it. The fifth is marked plain but ends right
    // after the bytes of its text length.
    const QByteArray cases[] = {
        ArchiveBytes().Raw(header.data(), size_t(header.size())).Int(0x7FFFFFF0).Raw("abc", 3).Get(), // beyond the end
        ArchiveBytes().Raw(header.data(), size_t(header.size())).Int(-5).Get(),                       // bad marker
        ArchiveBytes().Raw(header.data(), size_t(header.size())).Int(8).Raw("garbage!", 8).Get(),     // not zlib
        ArchiveBytes().Raw(header.data(), size_t(header.size())).Int(int32_t(packed.size()))
            .Raw(packed.data(), packed.size()).Get(),
        ArchiveBytes().Int(6).Int(2).Int(0).UInt(0).Int(-1).Byte(0xFF).Raw("\xFF\xFF\xF0\xFF\xFF\x7F", 6).Get(),
        ArchiveBytes().Int(99).Int(2).Get(), // a version this program never wrote
    };
    for (const QByteArray& bytes : cases) {
        const QString path = Write(u"bad.cv_mail"_qs, bytes);
        CEmailFile bad;
        ASSERT_TRUE(bad.ReadFile(path));
        EXPECT_TRUE(bad.IsDamaged());
        // A text that cannot be read whole is dropped, not kept in part.
        EXPECT_TRUE(bad.m_sText.empty());
        EXPECT_FALSE(CEmailFile::Rewrite(path, [](CEmailFile&) {}));
        EXPECT_EQ(ReadAll(path), bytes);
    }
}

namespace {
// QBuffer needs an array it may modify, hence the copy. The row is returned even when reading
// failed, so callers check IsComplete first.
CCachedEmail ReadRow(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    CCachedEmail row;
    row.Serialize(ar);
    return row;
}

QByteArray WriteRow(CCachedEmail& row)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    row.Serialize(ar);
    // The archive is still open when the bytes are returned, so whatever it holds back has to be
    // pushed into the buffer first.
    ar.Flush();
    return bytes;
}
} // namespace

TEST_F(StoredRecords, IndexRowVersionEightRoundTripsByteForByte)
{
    // Version 8 stores the file name narrow and without folder or extension, unlike the full path
    // in the older rows below. The flag word 0x03 is spam and read, and 0x00030001 is a read count
    // of 3.
    const QByteArray expected = ArchiveBytes()
                                    .Int(8).Int(0x03).Int(12).Int(2)
                                    .Wide(u"me@home.example"_qs).Wide(u"Home"_qs)
                                    .Wide(u"Mon, 1 Jan 2024 10:00:00 +0000"_qs).Date(45292.4166)
                                    .Wide(u"Ann <ann@x.example>"_qs).Narrow("ann_x_example_123")
                                    .Wide(u"Hello"_qs).Wide(u"me@home.example"_qs)
                                    .UInt(1700000000).Int(900).Int(640)
                                    .Wide(u"Ann"_qs).Wide(u"ann@x.example"_qs).Int(4)
                                    .UInt(0x00030001).Wide(u"key"_qs).Date(45293.0).Date(45294.5)
                                    .Get();
    CCachedEmail row = ReadRow(expected);
    ASSERT_TRUE(row.IsComplete());
    EXPECT_EQ(row.m_nVersion, 8);
    EXPECT_TRUE(row.m_bSpam);
    EXPECT_EQ(row.m_sFileName, "ann_x_example_123");
    EXPECT_EQ(row.m_nSearchIndex, 4);
    EXPECT_EQ(row.m_ReadTracking.m_nReadCount, 3);
    EXPECT_EQ(WriteRow(row), expected);
}

TEST_F(StoredRecords, OlderIndexRowsReadWithTheirDifferences)
{
    // Writes the fields that all older versions share; the loop then appends what each later
    // version added. Version 1 stores the date as a 4-byte time, the others as a Date.
    const auto common = [](ArchiveBytes& b, int version, bool cTimeDate) {
        b.Int(version);
        // Up to version 2 the word is the spam flag alone. Versions 3 and 4 pack two values into
        // it: in 0xFFFE0002 the high half is -2 as a signed 16-bit number and the low half is the
        // flag word 2. From version 5 on, flags and rating are separate.
        if (version <= 2)
            b.Int(1);
        else if (version <= 4)
            b.UInt(0xFFFE0002u); // rating -2 above the read flag
        else
            b.Int(0x02).Int(6);
        b.Int(1).Wide(u"e"_qs).Wide(u"s"_qs).Wide(u"date"_qs);
        if (cTimeDate)
            b.UInt(0);
        else
            b.Date(45000.0);
        b.Wide(u"bob@x.example"_qs).Wide(u"C:\\Mail\\CV_sent\\bob_x_example_1.cv_mail"_qs).Wide(u"Subj"_qs)
            .Wide(u"To"_qs).UInt(5).Int(10).Int(20);
    };
    for (int version = 1; version <= 7; ++version) {
        SCOPED_TRACE(version);
        ArchiveBytes b;
        common(b, version, version == 1);
        if (version >= 4)
            b.Wide(u"Bob"_qs).Wide(u"bob@x.example"_qs);
        if (version >= 6)
            b.Int(3);
        if (version >= 7)
            b.UInt(0x00000001).Wide(u"k"_qs).Date(0).Date(0);
        // The flag is static and shared by all rows, so without this reset version 5 would still
        // see what version 4 left behind.
        CCachedEmail::s_bOldFormatSeen = false;
        const CCachedEmail row = ReadRow(b.Get());
        ASSERT_TRUE(row.IsComplete());
        // The stored Windows path must shrink to the bare name, without folder and extension.
        EXPECT_EQ(row.m_sFileName, "bob_x_example_1");
        EXPECT_EQ(row.m_bSpam, version <= 2);
        EXPECT_TRUE(row.m_bRead);
        EXPECT_EQ(row.m_nRating, version <= 2 ? 0 : version <= 4 ? -2 : 6);
        EXPECT_EQ(row.LacksSender(), version <= 3);
        EXPECT_EQ(row.m_nSearchIndex, version >= 6 ? 3 : -1);
        EXPECT_EQ(row.m_ReadTracking.IsTracked(), version >= 7);
        EXPECT_EQ(row.m_nFileSize, 20);
        EXPECT_EQ(bool(CCachedEmail::s_bOldFormatSeen), version <= 4);
        if (version == 1) {
            EXPECT_EQ(row.m_dtDate.ToUnixTime(), 0);
        }
    }
}

TEST_F(StoredRecords, RowsNamingFilesOutsideTheirFolderAreRefused)
{
    // The names are written as they are and refused on reading, which leaves the row incomplete
    // and makes DeleteMessageFile return false. Both slashes count as separators on every
    // platform, and a bare ".." is refused too.
    for (const char* name : {"../../escape", "a/b", "..", "a\\b"}) {
        CCachedEmail row;
        row.m_sFileName = name;
        const CCachedEmail back = ReadRow(WriteRow(row));
        EXPECT_FALSE(back.IsComplete()) << name;
        EXPECT_FALSE(back.DeleteMessageFile());
    }
}

TEST_F(StoredRecords, SearchTextPositionsNeverMove)
{
    ASSERT_TRUE(EnsureMailFolder(u"CV_sent"_qs));
    CEmailFindCache cache;
    // There is nothing to load yet, but the call still tells the cache its folder, which Save
    // below uses.
    EXPECT_FALSE(cache.Load(u"CV_sent"_qs));
    EXPECT_EQ(cache.Add(u"first"_qs), 0);
    EXPECT_EQ(cache.Add(u"second"_qs), 1);
    EXPECT_EQ(cache.Add(u"third"_qs), 2);
    // Clearing empties the text and keeps its slot, so "third" stays at position 2 in memory and
    // in the file. Position 7 does not exist and is ignored.
    cache.ClearEntry(1);
    cache.ClearEntry(7);
    EXPECT_FALSE(cache.GetAt(-1));
    EXPECT_FALSE(cache.GetAt(3));
    ASSERT_TRUE(cache.Save());

    const QString path = GetMailFolderPath(u"CV_sent"_qs) + u"/CV_mail.find_cache"_qs;
    EXPECT_EQ(ReadAll(path),
              ArchiveBytes().Int(1).Int(3).Wide(u"first"_qs).Wide(QString()).Wide(u"third"_qs).Get());
    CEmailFindCache back;
    ASSERT_TRUE(back.Load(u"CV_sent"_qs));
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(*back.GetAt(2), u"third"_qs);
    EXPECT_TRUE(back.GetAt(1)->isEmpty());

    // A file that ends early keeps the texts before the break; a huge count allocates nothing.
    QFile::resize(path, QFileInfo(path).size() - 3);
    // The three missing bytes fall inside "third", so the first text and the cleared one remain.
    // Load still reports success.
    ASSERT_TRUE(back.Load(u"CV_sent"_qs));
    EXPECT_EQ(back.GetCount(), 2);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ArchiveBytes().Int(1).Int(0x7FFFFFFF).Wide(u"a"_qs).Get());
    // The file must be closed before Load opens the same path, or the written bytes might not have
    // reached it.
    file.close();
    ASSERT_TRUE(back.Load(u"CV_sent"_qs));
    EXPECT_EQ(back.GetCount(), 1);
}
