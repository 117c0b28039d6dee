// Filter records of every stored version, the collection file and the drop-in import.
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/tests/FilterTestBytes.h"
#include "platform/CArchive.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds spam filter records byte by byte for each stored version from 1.0 to 1.6 and checks what
// CSpamFilter and CSpamFilterCollection make of them. Record() takes its values from Stored() or
// from the old-file values, FileBytes() joins records into a collection file, and ReadRecord() and
// Written() pass a single filter through an archive in memory. The collection tests put such bytes
// into a temporary folder, let the constructor load them, and compare the files found afterwards
// byte for byte. Clock times are local ones, so expected values depend on the zone of the machine
// but agree with each other.
int64_t Local(int year, int month, int day, int hour)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0)).toSecsSinceEpoch();
}

// The stored fields by the version group that added them.
struct RecordFields {
    QString text;
    int32_t action, match, caseSensitive;
    int32_t split, maxParts;                                                               // 1.1
    int32_t keepFormatting, excerpt, before, after;                                        // 1.2
    QString excerptText;
    int32_t excerptCase, allOccurrences;
    int32_t allHours;                                                                      // 1.3
    // These are seconds since 1970 and go into a record through Time(), while the 32-bit numbers
    // go through Int().
    int64_t quietFrom, quietTo;
    int32_t ask, report;
    QString replyText, device;
    int32_t allDays, quietDays;                                                            // 1.4
    int32_t useCount;                                                                      // 1.5
    int64_t lastUse;
    int32_t rating;                                                                        // 1.6
};

// The initialiser goes by position, so a field added to RecordFields needs its value at the same
// place here. Each value from version 1.1 on differs from its old-file value (7 parts against 5,
// 22:00 against 23:00), so a field that is skipped or wrongly defaulted shows up in a comparison.
RecordFields Stored()
{
    return {u"casino"_qs, 2, 4, 1, 1, 7, 1, 1, 50, 60, u"win"_qs, 1, 0, 0, Local(2000, 1, 1, 22),
            Local(2000, 1, 1, 6), 0, 0, u"Thanks"_qs, u"Pager"_qs, 0, 0x41, 9, 1700000000, -40};
}

// The old-file values below are those of the table of stored fields. The zone of this
// program (east of UTC+1) puts 01:00 local on 1970-01-01 before 1970, so "never used" is 0.
// groups: how many groups after the first the record holds (0 for 1.0 ... 6 for 1.6);
// groups above `stored` get the old-file values.
QByteArray Record(float version, int groups, int stored)
{
    const RecordFields v = Stored();
    // Chooses per group: with stored = 2, groups 1 and 2 get the values of Stored() and groups 3
    // to 6 the old-file values. The fields of version 1.0 do not pass through it, as they are in
    // every record.
    const auto pick = [&](int group, auto value, auto old) { return group <= stored ? value : old; };
    FilterTestBytes b;
    b.Float(version).Text(v.text).Int(v.action).Int(v.match).Int(v.caseSensitive);
    // The groups are cumulative and appended in version order, so a record with groups = 3 holds
    // groups 1, 2 and 3 and ends there.
    if (groups >= 1)
        b.Int(pick(1, v.split, 0)).Int(pick(1, v.maxParts, 5));
    if (groups >= 2)
        b.Int(pick(2, v.keepFormatting, 0))
            .Int(pick(2, v.excerpt, 0))
            .Int(pick(2, v.before, 100))
            .Int(pick(2, v.after, 100))
            .Text(pick(2, v.excerptText, QString()))
            .Int(pick(2, v.excerptCase, 0))
            .Int(pick(2, v.allOccurrences, 1));
    if (groups >= 3)
        b.Int(pick(3, v.allHours, 1))
            .Time(pick(3, v.quietFrom, Local(2000, 1, 1, 23)))
            .Time(pick(3, v.quietTo, Local(2000, 1, 1, 8)))
            .Int(pick(3, v.ask, 1))
            .Int(pick(3, v.report, 1))
            .Text(pick(3, v.replyText, QString()))
            .Text(pick(3, v.device, QString()));
    if (groups >= 4)
        b.Int(pick(4, v.allDays, 1)).Int(pick(4, v.quietDays, 0));
    if (groups >= 5)
        b.Int(pick(5, v.useCount, 0)).Time(pick(5, v.lastUse, int64_t(0)));
    if (groups >= 6)
        b.Int(pick(6, v.rating, 0));
    return b.Data();
}

// Type, number of records, then the records back to back with nothing between them. A reader finds
// the start of a record only by reading the one before it to its exact end.
QByteArray FileBytes(int32_t type, const QList<QByteArray>& records)
{
    FilterTestBytes b;
    b.Int(type).Int(int32_t(records.size()));
    for (const QByteArray& record : records)
        b.Raw(record);
    return b.Data();
}

// A file that cannot be opened gives the same empty array as an empty file. The tests compare the
// result with non-empty bytes, so a missing file still fails them.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, so
// the calling test runs on with the failure recorded. The file is closed on return, before the
// test reads it.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Written(const CSpamFilter& filter)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    filter.Write(ar);
    // The archive may still hold bytes of its own, and it is destroyed only after the return value
    // has been taken, so they must be pushed into the buffer first.
    ar.Flush();
    return buffer.data();
}

bool ReadRecord(const QByteArray& bytes, CSpamFilter& filter)
{
    // QBuffer takes a pointer to an array it may change, hence the copy of the const bytes. It
    // must outlive the buffer and the archive.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    return filter.Read(ar);
}

// Each test gets a new fixture and so an empty folder of its own, which is removed after the test.
// Collections made in a test body are gone by then.
class FilterFiles : public testing::Test {
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    QString FiltersFile() const { return PathOf(u"mail_filters.bin"_qs); }

    QTemporaryDir m_dir;
};

// Indexed by the number of groups after the first, so kVersions[3] is 1.3. The loops over groups
// rely on this order.
constexpr float kVersions[] = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f};

} // namespace

TEST_F(FilterFiles, EveryVersionReadsItsGroupsAndWritesTheCurrentRecord)
{
    for (int groups = 0; groups <= 6; ++groups) {
        SCOPED_TRACE(groups);
        CSpamFilter filter;
        ASSERT_TRUE(ReadRecord(Record(kVersions[groups], groups, groups), filter));
        // The filter keeps the version it was read with, even though Written() below puts out 1.6.
        EXPECT_EQ(filter.fVersion, kVersions[groups]);
        // For groups = 2, a 1.2 record goes in and a 1.6 record must come out, with groups 1 and 2
        // as stored and groups 3 to 6 at their old-file values.
        EXPECT_EQ(Written(filter), Record(1.6f, 6, groups));
    }
}

TEST_F(FilterFiles, AVersionOneRecordTakesTheOldFileValues)
{
    CSpamFilter filter;
    ASSERT_TRUE(ReadRecord(Record(1.0f, 0, 0), filter));
    EXPECT_EQ(filter.sText, u"casino"_qs);
    EXPECT_EQ(filter.nAction, 2);
    EXPECT_EQ(filter.nMatch, 4);
    EXPECT_EQ(filter.nMaxParts, 5);
    EXPECT_EQ(filter.nExcerptBefore, 100);
    EXPECT_EQ(filter.nExcerptAfter, 100);
    EXPECT_TRUE(filter.bForwardAllOccurrences);
    EXPECT_TRUE(filter.bUseAllHours);
    EXPECT_EQ(filter.tQuietFrom, Local(2000, 1, 1, 23));
    EXPECT_EQ(filter.tQuietTo, Local(2000, 1, 1, 8));
    EXPECT_TRUE(filter.bUseAllDays);
    EXPECT_EQ(filter.nUseCount, 0);
    EXPECT_EQ(filter.tLastUse, 0);
    EXPECT_EQ(filter.nRatingChange, 0);
    // This text is not a field of the record; reading has to fill it from the stored text.
    EXPECT_EQ(filter.sRunTimeText, "casino");
}

TEST_F(FilterFiles, ABrokenRecordFailsAndAnImpossibleVersionBecomesOne)
{
    struct Case {
        QByteArray bytes;
        float version;
    };
    const QByteArray whole = Record(1.6f, 6, 6);
    // The first two have a version out of range and also end too early: 1.0 needs three numbers
    // after the text, and they have none and one. The third is too short even for the version. The
    // last has a valid version, which it keeps, and breaks off inside its final field, the rating.
    const Case cases[] = {
        {FilterTestBytes().Float(99.0f).Text(u"x"_qs).Data(), 1.0f},
        {FilterTestBytes().Float(0.0f).Text(u"x"_qs).Int(1).Data(), 1.0f},
        {FilterTestBytes().Raw("\x01\x02").Data(), 1.0f},
        {whole.left(whole.size() - 2), 1.6f},
    };
    for (const Case& c : cases) {
        CSpamFilter filter;
        EXPECT_FALSE(ReadRecord(c.bytes, filter));
        EXPECT_EQ(filter.fVersion, c.version);
    }
}

// Seven records of growing length share one file, so reading too much or too little of one would
// shift all that follow.
TEST_F(FilterFiles, TheCollectionFileRoundTripsWithEveryVersionInside)
{
    QList<QByteArray> stored;
    QList<QByteArray> written;
    for (int groups = 0; groups <= 6; ++groups) {
        stored.push_back(Record(kVersions[groups], groups, groups));
        written.push_back(Record(1.6f, 6, groups));
    }
    WriteAll(FiltersFile(), FileBytes(3, stored));
    CSpamFilterCollection collection(FiltersFile(), FALSE);
    EXPECT_EQ(collection.GetCount(), 7);
    EXPECT_EQ(collection.nType, 3);
    ASSERT_TRUE(collection.Save(FALSE));
    EXPECT_EQ(ReadAll(FiltersFile()), FileBytes(3, written));
    EXPECT_FALSE(QFile::exists(FiltersFile() + u"_TEMP"_qs));
}

TEST_F(FilterFiles, ADamagedFileLeavesTheFiltersAndIsKept)
{
    const QByteArray good = FileBytes(1, {Record(1.6f, 6, 6)});
    WriteAll(FiltersFile(), good);
    CSpamFilterCollection collection(FiltersFile(), FALSE);
    ASSERT_EQ(collection.GetCount(), 1);

    // The count still says two records, but the second lacks its last three bytes.
    const QByteArray damaged = FileBytes(1, {Record(1.6f, 6, 6), Record(1.6f, 6, 6)}).chopped(3);
    WriteAll(FiltersFile(), damaged);
    EXPECT_FALSE(collection.Load());
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_TRUE(collection.GetLastError().contains(u"damaged"_qs));
    EXPECT_EQ(ReadAll(FiltersFile() + u".damaged"_qs), damaged);

    // Cuts into the header itself: type and count are two 32-bit numbers, eight bytes, of which
    // six remain.
    WriteAll(FiltersFile(), FileBytes(1, {}).left(6));
    EXPECT_FALSE(collection.Load());
    EXPECT_EQ(collection.GetCount(), 1);
}

TEST_F(FilterFiles, AnInterruptedSaveIsTakenFromTheTemporaryFile)
{
    const QByteArray bytes = FileBytes(2, {Record(1.6f, 6, 6)});
    // There is no main file at all, only the temporary one, which the constructor must load and
    // move to the main name.
    WriteAll(FiltersFile() + u"_TEMP"_qs, bytes);
    CSpamFilterCollection collection(FiltersFile(), FALSE);
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(ReadAll(FiltersFile()), bytes);
    EXPECT_FALSE(QFile::exists(FiltersFile() + u"_TEMP"_qs));
}

TEST_F(FilterFiles, ASaveThatCannotWriteKeepsTheOldFile)
{
    const QByteArray bytes = FileBytes(1, {Record(1.6f, 6, 6)});
    WriteAll(FiltersFile(), bytes);
    CSpamFilterCollection collection(FiltersFile(), FALSE);
    // With the filters cleared in memory, a save that got through would leave a file different
    // from the one compared below.
    collection.Clear();
    // A folder in the temporary file's place: it cannot be created.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"mail_filters.bin_TEMP"_qs));
    EXPECT_FALSE(collection.Save(TRUE));
    EXPECT_EQ(ReadAll(FiltersFile()), bytes);
}

TEST_F(FilterFiles, DropInsAddOrReplaceTheirFilterAndAreDeleted)
{
    // The stored set: the 1.6 filter and a second one.
    QByteArray other = Record(1.0f, 0, 0);
    // Changes the text inside the finished record. Each letter takes two bytes, low byte first,
    // and both words have six letters, so the record keeps its size and layout. The length 12 is
    // given because the literals contain zero bytes.
    other.replace(QByteArray("c\0a\0s\0i\0n\0o\0", 12), QByteArray("l\0o\0t\0t\0o\0!\0", 12));
    WriteAll(FiltersFile(), FileBytes(1, {Record(1.6f, 6, 6), other}));
    // The same rule with other details, and a new rule.
    WriteAll(PathOf(u"restored.dat"_qs), Record(1.6f, 6, 1));
    QByteArray fresh = Record(1.2f, 2, 2);
    fresh.replace(QByteArray("c\0a\0s\0i\0n\0o\0", 12), QByteArray("p\0r\0i\0z\0e\0s\0", 12));
    // The upper-case name checks that the ending is matched whatever its case.
    WriteAll(PathOf(u"NEW.DAT"_qs), fresh);

    CSpamFilterCollection collection(FiltersFile(), TRUE);
    // Two stored filters and two drop-ins make three, since one drop-in replaces the filter at
    // index 0 in its place.
    ASSERT_EQ(collection.GetCount(), 3);
    CSpamFilter filter;
    collection.GetAt(0, filter);
    EXPECT_EQ(filter.sText, u"casino"_qs);
    EXPECT_EQ(filter.nRatingChange, 0);  // the drop-in's details replaced the stored ones
    // The drop-in was built with stored = 1, so its group 1 has the 7 of Stored(), while its
    // rating, from group 6, is the old-file 0.
    EXPECT_EQ(filter.nMaxParts, 7);
    collection.GetAt(1, filter);
    EXPECT_EQ(filter.sText, u"lotto!"_qs);
    collection.GetAt(2, filter);
    EXPECT_EQ(filter.sText, u"prizes"_qs);
    EXPECT_FALSE(QFile::exists(PathOf(u"restored.dat"_qs)));
    EXPECT_FALSE(QFile::exists(PathOf(u"NEW.DAT"_qs)));

    // The drop-ins are deleted by now, so a count of three shows that the import reached the
    // collection file.
    CSpamFilterCollection reread(FiltersFile(), FALSE);
    EXPECT_EQ(reread.GetCount(), 3);
}

TEST_F(FilterFiles, ADamagedDropInChangesNothingAndIsSetAside)
{
    const QByteArray bytes = FileBytes(1, {Record(1.6f, 6, 6)});
    WriteAll(FiltersFile(), bytes);
    // Twenty bytes cannot hold even a 1.0 record: the version takes 4, the six letters 12 and the
    // three numbers 12 more.
    const QByteArray broken = Record(1.6f, 6, 6).left(20);
    WriteAll(PathOf(u"broken.dat"_qs), broken);

    CSpamFilterCollection collection(FiltersFile(), TRUE);
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(ReadAll(FiltersFile()), bytes);
    EXPECT_FALSE(QFile::exists(PathOf(u"broken.dat"_qs)));
    EXPECT_EQ(ReadAll(PathOf(u"broken.dat.damaged"_qs)), broken);
    EXPECT_TRUE(collection.GetLastError().contains(u"broken.dat"_qs));
}

TEST_F(FilterFiles, EditsMoveTheChangeStampAndRemovalsSkipBadNumbers)
{
    CSpamFilterCollection collection(FiltersFile(), FALSE);
    CSpamFilter filter;
    filter.sText = u"a"_qs;
    int stamp = collection.GetChangeStamp();
    for (int i = 0; i < 4; ++i) {
        collection.Add(filter, FALSE);
        const int next = collection.GetChangeStamp();
        EXPECT_NE(next, stamp);
        // The low 16 bits of the stamp carry the number of filters: 3 after the third Add. The
        // same filter is added four times, so duplicates count too.
        EXPECT_EQ(next & 0xFFFF, i + 1);
        stamp = next;
    }
    // With four filters the valid numbers are 0 to 3. Numbers outside that range must change
    // nothing, not even the stamp.
    collection.Remove(7, FALSE);
    collection.Remove(-1, FALSE);
    collection.MarkForRemoval(9);
    EXPECT_EQ(collection.GetChangeStamp(), stamp);

    // The two marked filters are not neighbours: once number 1 is gone, the former number 3 is at
    // 2, and the removal must still find it.
    collection.MarkForRemoval(1);
    collection.MarkForRemoval(3);
    CSpamFilter copy;
    collection.GetAt(1, copy);
    EXPECT_FALSE(copy.bMarkedForRemoval);  // assignment leaves the mark behind
    collection.RemoveMarked(TRUE);
    EXPECT_EQ(collection.GetCount(), 2);
    CSpamFilterCollection reread(FiltersFile(), FALSE);
    EXPECT_EQ(reread.GetCount(), 2);
}
