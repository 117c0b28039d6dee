// The layer file format: the exact bytes of a stored record, files written by other hands,
// characters XML forbids, decimal commas and points, and files that must be refused.
#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CXMLArchive.h"
#include "plugins/calendar/CXMLArchiveNode.h"
#include "plugins/calendar/XmlArchiveError.h"
#include "plugins/calendar/tests/CalendarTestDates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Tests how calendar layers are turned into XML and back through CXMLArchive. StoreLayer and
// LoadLayer follow the same path in opposite directions: open the layer node, exchange its
// members, open the record holder inside it, let each record serialize itself, then close the
// inner node before the outer one. The tests put golden or handwritten bytes at one end and check
// the members or bytes at the other. Bad input shows in three ways: the archive refuses the file
// with a reason, reading a record throws, or a single value keeps its default.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A layer as the store writes it: its four members, then the records.
QByteArray StoreLayer(std::vector<CAlarmEvent*> records, const QString& path = {})
{
    CXMLArchive archive(path, CXMLArchive::store);
    CXMLArchiveNode* layer = archive.OpenNode(QStringLiteral("CLayerInfo"));
    // Exchange reads or writes through a reference depending on the archive's mode, so even fixed
    // values need variables.
    int32_t shown = 1;
    uint32_t colour = 0xE38EE8;
    GUID id = MakeGuid("0a1b2c3d-0001-0002-0304-05060708090a");
    QString name = QStringLiteral("default");
    // The members go out in the order of these calls, and the golden file is compared byte for
    // byte, so the order matters.
    layer->Exchange("bUseLayer", shown);
    layer->Exchange("clrLayerBkgnd", colour);
    layer->Exchange("LayerGuid", id);
    layer->Exchange("strLayerName", name);
    // Opened while the layer node is still open, which places the holder inside it.
    CXMLArchiveNode* holder = archive.OpenNode(QStringLiteral("CAlarmEventHolder"));
    for (CAlarmEvent* record : records)
        record->Serialize(archive);
    holder->Close();
    layer->Close();
    // Without a path the layer exists only in memory; the bytes are returned in both cases.
    if (!path.isEmpty()) {
        EXPECT_TRUE(archive.Save());
    }
    return archive.ToBytes();
}

// loaded stays false when the archive refuses the bytes, which tells a refused file from a layer
// without records.
struct LoadedLayer {
    bool loaded = false;
    QString name;
    std::vector<std::unique_ptr<CAlarmEvent>> records;
};

LoadedLayer LoadLayer(const QByteArray& bytes)
{
    LoadedLayer result;
    CXMLArchive archive(QString(), CXMLArchive::load);
    if (!archive.LoadFromBytes(bytes))
        return result;
    CXMLArchiveNode* layer = archive.OpenNode(QStringLiteral("CLayerInfo"));
    // An absent element leaves the name as it was, here empty.
    layer->Exchange("strLayerName", result.name);
    CXMLArchiveNode* holder = archive.OpenNode(QStringLiteral("CAlarmEventHolder"));
    // A layer without a holder gives a count of zero, so the loop does not run. The argument is
    // the archive's limit for records.
    const int count = holder->GetChildCount(CXMLArchive::kMaxRecords);
    for (int i = 0; i < count; ++i) {
        result.records.push_back(std::make_unique<CAlarmEvent>());
        result.records.back()->Serialize(archive);
    }
    holder->Close();
    layer->Close();
    result.loaded = true;
    return result;
}

// One record with every kind of member and every condition on.
void FillEveryMember(CAlarmEvent& r)
{
    r.m_EventID = MakeGuid("00c0ffee-0001-0a02-b003-000000000abc");
    // The angle brackets and the ampersand need escaping, and the space at the end must survive
    // being stored.
    r.m_strTitle = QStringLiteral("Lunch <with> Anna & Bob ");
    r.m_strLocation = QStringLiteral("Café");
    r.m_strNote = QStringLiteral("line one\r\nline two");
    r.m_strURL = QStringLiteral("https://example.org/?a=1&b=2");
    r.m_bCategoryId = 255;
    r.m_strCategory = QStringLiteral("Lunches");
    // One time with a fraction and one without, since they are written differently: "45000.5" and
    // "45000.".
    r.m_tmStart.m_dt = 45000.5;
    r.m_tmEnd.m_dt = 45000.0;
    r.m_bUseEvent = 1;
    r.m_bAlarm = TRUE;
    r.m_dwAlarmMinutes = 90;
    r.m_bAlarmTimeType = 1;
    r.m_bAlarmType = 1;
    r.m_dwAlarmCount = 3;
    r.m_bForwardAlarmToEmail = TRUE;
    r.m_strForwardAddress = QStringLiteral("@@default");
    r.m_dtAlarmSnoozed = 45001.25;
    r.m_dtSnoozeSet = 45001.125;
    r.m_bTask = TRUE;
    r.m_bStart = TRUE;
    r.m_bEnd = FALSE;
    r.m_iPriority = 2;
    r.m_bCompleted = TRUE;
    r.m_iCompletePercents = 100;
    r.m_tmCompleted.m_dt = 45002.75;
    // Every second week on two weekdays, without an end; the exceptions below lie 7 and 14 days
    // after day 45000.
    r.m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    r.m_dwRepeatRate = 2;
    r.m_tblRepeatWeekDays[1] = r.m_tblRepeatWeekDays[3] = 1;
    r.m_bRepeatType = 0;
    r.m_dwRepeatCount = CAlarmEvent::kUnlimitedCount;
    r.m_tmExceptions = {COleDateTime(45007.0), COleDateTime(45014.0)};
}

TEST(LayerFile, EveryMemberKindMatchesTheGoldenFileByteForByte)
{
    CAlarmEvent record;
    FillEveryMember(record);
    const QByteArray golden = ReadFile(QStringLiteral(CALENDAR_TEST_DATA "/every-member.cal"));
    // ReadFile gives empty bytes for a file it cannot open, so a missing golden file is caught
    // here.
    ASSERT_FALSE(golden.isEmpty());
    // Compared as strings so that a failure prints both texts.
    EXPECT_EQ(StoreLayer({&record}).toStdString(), golden.toStdString());

    // And it reads back to the same record.
    LoadedLayer layer = LoadLayer(golden);
    ASSERT_TRUE(layer.loaded);
    ASSERT_EQ(layer.records.size(), 1u);
    const CAlarmEvent& back = *layer.records[0];
    EXPECT_EQ(back.m_EventID, record.m_EventID);
    EXPECT_EQ(back.m_strTitle, record.m_strTitle);
    EXPECT_EQ(back.m_strNote, record.m_strNote);
    EXPECT_EQ(back.m_tmStart.m_dt, 45000.5);
    EXPECT_EQ(back.m_dwRepeatCount, CAlarmEvent::kUnlimitedCount);
    EXPECT_EQ(back.m_tmExceptions.size(), 2u);
    EXPECT_EQ(back.m_tblRepeatWeekDays[3], 1);
    EXPECT_EQ(back.m_tmCompleted.m_dt, 45002.75);
    EXPECT_EQ(back.m_strForwardAddress, "@@default");
}

TEST(LayerFile, AForeignFileLoads)
{
    // Commas, an LF-only note, a real "_TRSP#@" ending, a braced GUID, a six-day table,
    // indentation and comments, a declaration, and a layer without a record holder.
    const QByteArray foreign =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CLayerInfo>\n  <strLayerName>Work _TRSP#@</strLayerName>\n"
        "  <CAlarmEventHolder>\n    <!-- first -->\n    <CAlarmEvent>\n      <EventID>{00c0ffee-0001-0a02-b003-000000000abc}</EventID>\n"
        "      <strTitle>Plan_TRSP#@</strTitle>\n      <strNote>a\nb\nc</strNote>\n      <tmStart>45000,75</tmStart>\n"
        "      <tmEnd>45001,</tmEnd>\n      <bRepeatRateType>2</bRepeatRateType>\n      <dwRepeatRate>1</dwRepeatRate>\n"
        "      <bRepeatType>1</bRepeatType>\n      <tblRepeatWeekDays>010101</tblRepeatWeekDays>\n"
        "      <tmExpireDate>4294967296</tmExpireDate>\n    </CAlarmEvent>\n    <!-- second -->\n"
        "    <CAlarmEvent><strTitle>Second</strTitle><dwRepeatRate>x</dwRepeatRate></CAlarmEvent>\n  </CAlarmEventHolder>\n</CLayerInfo>\n";
    LoadedLayer layer = LoadLayer(foreign);
    ASSERT_TRUE(layer.loaded);
    // The ending "_TRSP#@" is a marker and not part of the text: it goes, and the space before it
    // stays. The title "Plan_TRSP#@" shows that it also goes when no space precedes it.
    EXPECT_EQ(layer.name, "Work ");
    ASSERT_EQ(layer.records.size(), 2u);
    const CAlarmEvent& first = *layer.records[0];
    EXPECT_EQ(first.m_strTitle, "Plan");
    // Bare line feeds come back as the CR LF pairs that notes use in memory.
    EXPECT_EQ(first.m_strNote, "a\r\nb\r\nc");
    // A comma is read as the decimal point, even with no digit after it, as in "45001,".
    EXPECT_EQ(first.m_tmStart.m_dt, 45000.75);
    EXPECT_EQ(first.m_tmEnd.m_dt, 45001.0);
    // The GUID in braces is not accepted, so the record must not carry its value.
    EXPECT_EQ(first.m_EventID.Data1 == 0x00c0ffee, false);
    // Six digits do not fill a week, so the whole table is ignored and day 1 stays off although
    // its digit is 1.
    EXPECT_EQ(first.m_tblRepeatWeekDays[1], 0);
    const CAlarmEvent defaults;
    // 4294967296 is no possible date, so the default expiry stays. Only whole days are compared.
    EXPECT_EQ(int64_t(first.m_tmExpireDate.m_dt), int64_t(defaults.m_tmExpireDate.m_dt));
    EXPECT_EQ(layer.records[1]->m_strTitle, "Second");
    // "x" is no number, and the default interval is 1.
    EXPECT_EQ(layer.records[1]->m_dwRepeatRate, 1u);

    LoadedLayer bare = LoadLayer("<CLayerInfo><strLayerName>x</strLayerName></CLayerInfo>");
    ASSERT_TRUE(bare.loaded);
    EXPECT_TRUE(bare.records.empty());
}

TEST(LayerFile, ForbiddenCharactersAreStoredAsReplacementCharacters)
{
    CAlarmEvent record;
    // XML 1.0 allows neither U+0001 nor U+FFFE, and half a surrogate pair cannot be written as
    // UTF-8. Each becomes one U+FFFD, so the text keeps its length, while the tab is allowed and
    // stays.
    record.m_strTitle = QStringLiteral("a") + QChar(0x0001) + QStringLiteral("b") + QChar(0xFFFE);
    record.m_strNote = QString(QChar(0xD800)) + QStringLiteral("\tz");
    LoadedLayer layer = LoadLayer(StoreLayer({&record}));
    ASSERT_TRUE(layer.loaded);
    ASSERT_EQ(layer.records.size(), 1u);
    EXPECT_EQ(layer.records[0]->m_strTitle, QStringLiteral("a\uFFFDb\uFFFD"));
    EXPECT_EQ(layer.records[0]->m_strNote, QStringLiteral("\uFFFD\tz"));
}

TEST(LayerFile, NumbersDoNotDependOnTheLocale)
{
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    QProcess localedef;
    // Builds the German locale in a temporary folder, so the test does not need it installed on
    // the machine.
    localedef.start(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", locales.filePath("de_DE.UTF-8")});
    ASSERT_TRUE(localedef.waitForFinished(120000));
    ASSERT_EQ(localedef.exitCode(), 0) << localedef.readAllStandardError().toStdString();
    // The C library looks for locales in LOCPATH, so it must be set before setlocale is called.
    setenv("LOCPATH", locales.path().toLocal8Bit().constData(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);

    CAlarmEvent record;
    record.m_tmStart.m_dt = At(2024, 3, 4, 9, 30);
    record.m_tmEnd.m_dt = At(2024, 3, 4, 0);
    const QString path = locales.filePath(QStringLiteral("layer.cal"));
    // Written while the decimal sign of the C library is a comma; number formatting that followed
    // the locale would show here.
    const QByteArray bytes = StoreLayer({&record}, path);
    // The locale and the environment belong to the whole process and are put back before the
    // checks, so that later tests do not inherit them.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_TRUE(bytes.contains("<tmEnd>45355.</tmEnd>")) << bytes.toStdString();

    CXMLArchive archive(path, CXMLArchive::load);
    ASSERT_TRUE(archive.Load()) << archive.GetError().toStdString();
    LoadedLayer layer = LoadLayer(ReadFile(path));
    ASSERT_EQ(layer.records.size(), 1u);
    EXPECT_EQ(Text(layer.records[0]->m_tmStart.m_dt), "2024-03-04 09:30");
    // Exact equality: 09:30 is 0.3958333... of a day, so the text must hold enough digits to give
    // the same double again.
    EXPECT_EQ(layer.records[0]->m_tmStart.m_dt, record.m_tmStart.m_dt);
}

TEST(LayerFile, BadFilesAreRefusedWithAReason)
{
    // One level more than the limit, and the text below is one character longer than its limit, so
    // both test the first refused size.
    const QByteArray deep = QByteArray("<a>").repeated(CXMLArchive::kMaxDepth + 1) + QByteArray("</a>").repeated(CXMLArchive::kMaxDepth + 1);
    const QByteArray longText = "<CLayerInfo><strLayerName>" + QByteArray(CXMLArchive::kMaxTextLength + 1, 'x') + "</strLayerName></CLayerInfo>";
    const std::vector<std::pair<const char*, QByteArray>> refused = {
        {"doctype", "<!DOCTYPE CLayerInfo [<!ENTITY e \"x\">]><CLayerInfo>&e;</CLayerInfo>"},
        {"truncated", "<CLayerInfo><CAlarmEventHolder><CAlarmEvent><strTitle>Lun"},
        {"not UTF-8", "<CLayerInfo><strLayerName>\xe9t\xe9</strLayerName></CLayerInfo>"},
        {"empty", ""},
        {"too deep", deep},
        {"value too long", longText},
    };
    for (const auto& [name, bytes] : refused) {
        CXMLArchive archive(QString(), CXMLArchive::load);
        // A refusal must come with a reason as well as the false result.
        EXPECT_FALSE(archive.LoadFromBytes(bytes)) << name;
        EXPECT_FALSE(archive.GetError().isEmpty()) << name;
    }

    QByteArray manyExceptions = "<CLayerInfo><CAlarmEventHolder><CAlarmEvent><bRepeatRateType>1</bRepeatRateType><tmExceptions>";
    // The "<=" adds one exception more than the limit.
    for (int i = 0; i <= CXMLArchive::kMaxExceptions; ++i)
        manyExceptions += "<ts>45000</ts>";
    manyExceptions += "</tmExceptions></CAlarmEvent></CAlarmEventHolder></CLayerInfo>";
    // This limit shows as an exception out of LoadLayer, not as a false result from the archive.
    EXPECT_THROW(LoadLayer(manyExceptions), XmlArchiveError);

    CXMLArchive missing(QStringLiteral("/nonexistent/layer.cal"), CXMLArchive::load);
    EXPECT_FALSE(missing.Load());
}

TEST(LayerFile, ValuesThatDoNotParseKeepTheirDefaults)
{
    const QByteArray bytes =
        "<CLayerInfo><CAlarmEventHolder><CAlarmEvent><EventID>1-2-3-4-5</EventID><tmStart>12:30</tmStart>"
        "<tmEnd>99999999</tmEnd><bAlarm>yes</bAlarm><bRepeatRateType>2</bRepeatRateType><dwRepeatRate>4294967295</dwRepeatRate>"
        "<tblRepeatWeekDays>0101010</tblRepeatWeekDays><bRepeatType>0</bRepeatType><dwRepeatCount>-1</dwRepeatCount>"
        "<bStatus>258</bStatus></CAlarmEvent></CAlarmEventHolder></CLayerInfo>";
    LoadedLayer layer = LoadLayer(bytes);
    ASSERT_EQ(layer.records.size(), 1u);
    const CAlarmEvent& r = *layer.records[0];
    // "1-2-3-4-5" has the dashes of a GUID but not its digits; a lenient reader would give 1 here.
    EXPECT_NE(r.m_EventID.Data1, 1u);
    // "12:30" is not a number. Reading just the 12 would give a day far below 40000.
    EXPECT_GT(r.m_tmStart.m_dt, 40000);
    // 2958465 is the last day of the year 9999 in OLE dates, so 99999999 must not get through.
    EXPECT_LT(r.m_tmEnd.m_dt, 2958466);
    EXPECT_EQ(r.m_bAlarm, FALSE);
    // The largest 32-bit value is a valid number and is kept, unlike the values around it.
    EXPECT_EQ(r.m_dwRepeatRate, 0xFFFFFFFFu);
    // Seven digits make a full week, so this table is taken.
    EXPECT_EQ(r.m_tblRepeatWeekDays[1], 1);
    EXPECT_EQ(r.m_dwRepeatCount, CAlarmEvent::kUnlimitedCount);
    // Only the low byte of 258 remains: 258 - 256 = 2.
    EXPECT_EQ(r.m_bStatus, 2);
    // Two steps of 4294967295 weeks lead far beyond any date, and the answer is 0, meaning no
    // occurrence, not a wrapped date.
    EXPECT_EQ(r.GetOccurrence(2), 0);
}

TEST(LayerFile, DoubleTextForms)
{
    // A whole number keeps its decimal point, with nothing after it.
    EXPECT_EQ(CXMLArchiveNode::FormatDouble(45000.0), "45000.");
    EXPECT_EQ(CXMLArchiveNode::FormatDouble(45000.5), "45000.5");
    EXPECT_EQ(CXMLArchiveNode::ParseDouble(QStringLiteral("45000")), 45000.0);
    EXPECT_EQ(CXMLArchiveNode::ParseDouble(QStringLiteral("45000,")), 45000.0);
    EXPECT_EQ(CXMLArchiveNode::ParseDouble(QStringLiteral("-1,25")), -1.25);
    // Only plain decimal numbers count: "nan" and exponents give no value, although the C
    // library's strtod would read both.
    EXPECT_FALSE(CXMLArchiveNode::ParseDouble(QStringLiteral("nan")));
    EXPECT_FALSE(CXMLArchiveNode::ParseDouble(QStringLiteral("1e5")));
    // The element name is the member's name without the leading "m_" and without anything from the
    // dot on; a name that has neither stays as it is.
    EXPECT_EQ(CXMLArchiveNode::ElementName("m_tmStart.m_dt"), "tmStart");
    EXPECT_EQ(CXMLArchiveNode::ElementName("iVer"), "iVer");
}

} // namespace
