// The registry's text forms in a backup, written from a real key and read back into one.
#include "backup/RegistryExportText.h"
#include "foundation/FolderMirror.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("Software\\VelmoHarnellSoft\\Calvoro\\ExportTest");

QString Folder()
{
    const QString folder = QString::fromStdString(TestHome::Root()) + QStringLiteral("/exports");
    QDir().mkpath(folder);
    return folder;
}

class ExportKey : public testing::Test {
protected:
    void SetUp() override
    {
        const std::u16string key = kKey.toStdU16String();
        // The registry store outlives a single test, so the key is deleted with everything below
        // it before it is created anew.
        RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()));
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &m_key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(m_key); }

    void Text(const char16_t* name, const QString& text)
    {
        const std::u16string value = text.toStdU16String();
        // The size is in bytes and includes the terminating zero: "x" takes (1 + 1) * 2 = 4 bytes,
        // and an empty text takes 2.
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * 2));
    }
    void Number(const char16_t* name, DWORD number)
    {
        RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    // "name=type:text" for every value, in enumeration order.
    QStringList Values()
    {
        QStringList lines;
        for (const RegValueRecord& value : ReadAllValues(m_key)) {
            QString data;
            // The raw bytes are read according to type. For text, half the byte count less the
            // terminator gives the length, so 4 bytes give 4 / 2 - 1 = 1 character. The type
            // appears in the line as its number, 1 for REG_SZ and 4 for REG_DWORD.
            if (value.type == REG_DWORD)
                data = QString::number(*reinterpret_cast<const DWORD*>(value.data.data()));
            else
                data = QString::fromUtf16(reinterpret_cast<const char16_t*>(value.data.data()),
                                          qsizetype(value.data.size() / 2 - 1));
            lines << QStringLiteral("%1=%2:%3").arg(QString::fromStdU16String(value.name)).arg(value.type).arg(data);
        }
        return lines;
    }
    QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Empty()
    {
        const std::u16string key = kKey.toStdU16String();
        // RegDeleteTreeW removes the key itself, so the old handle is closed first and a new one
        // is opened on a fresh key. The tests can go on using m_key afterwards.
        RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()));
        RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &m_key, nullptr);
    }

    HKEY m_key = nullptr;
};
} // namespace

TEST_F(ExportKey, TypedExportIsExactAndComesBackWithoutMachineValues)
{
    // Holds all three kinds of line break. The export must write a different mark for each, or
    // they could not be told apart on the way back.
    Text(u"Breaks", u"a\r\nb\nc\rd"_qs);
    // The largest DWORD, which would turn negative if it passed through a signed 32-bit number.
    Number(u"All", 4294967295u);
    Text(u"Empty", QString());
    Text(u"#Stat_LastStrOpError", u"x"_qs);
    const BYTE blob[] = {1, 2, 3};
    RegSetValueExW(m_key, u"Blob", 0, REG_BINARY, blob, sizeof blob);
    // Longer than any fixed buffer: written whole, and the values behind it too.
    Text(u"Long", QString(20000, u'q'));
    Text(u"After", u"still here"_qs);
    // This value is written to the export but must not be imported. The check on the bytes finds
    // it; the import below has to leave the target's own value alone.
    Text(u"HWND", u"1234"_qs);
    // Must not come back either: it is absent from the values expected after the import.
    Text(u"_Compresion_done_7", u"1"_qs);
    ASSERT_EQ(ExportRegistryKey(kKey, u"typed.dat"_qs, Folder()), ExportResult::Written);
    const QByteArray bytes = Read(Folder() + u"/typed.dat"_qs);
    // A record is the name, a line with "S: " for text or "D: " for a number, and an empty line.
    // Since CR LF CR LF ends a record, line breaks inside a text have to be replaced by marks.
    EXPECT_TRUE(bytes.startsWith("Breaks\r\nS: a[|$rrnn$|]b[|$nn$|]c[|$rr$|]d\r\n\r\nAll\r\nD: 4294967295\r\n\r\n"
                                 "Empty\r\nS: \r\n\r\nLong\r\nS: qqq"));
    EXPECT_TRUE(bytes.contains("\r\n\r\nAfter\r\nS: still here\r\n\r\nHWND\r\nS: 1234\r\n\r\n"));
    EXPECT_FALSE(bytes.contains("#Stat")) << "internal state stays behind";
    EXPECT_FALSE(bytes.contains("Blob")) << "only text and numbers are written";
    EXPECT_TRUE(IsWholeTypedExport(bytes));

    Empty();
    // The import adds to a key and does not replace it. HWND must stay "mine" instead of becoming
    // 1234, and Other, which the file does not mention, must stay as it is. Both come first in the
    // expected list because they were there before the imported values.
    Text(u"HWND", u"mine"_qs);
    Text(u"Other", u"kept"_qs);
    ASSERT_TRUE(ImportRegistryFile(Folder() + u"/typed.dat"_qs, kKey));
    EXPECT_EQ(Values(), (QStringList{u"HWND=1:mine"_qs, u"Other=1:kept"_qs, u"Breaks=1:a\r\nb\nc\rd"_qs,
                                     u"All=4:4294967295"_qs, u"Empty=1:"_qs, u"Long=1:"_qs + QString(20000, u'q'),
                                     u"After=1:still here"_qs}));
}

TEST_F(ExportKey, RecordsCutShortOrMalformed)
{
    // "whole" tells whether the bytes end on a complete record, "typed" whether every record also
    // has a valid S or D value. In "a, S: 1, b, D: 2" without the final line breaks, the second
    // record has no end, so one record remains and both flags are false. 4294967296 is one more
    // than a DWORD holds: the record is whole but not typed. An empty file counts as both.
    const struct {
        const char* name;
        QByteArray bytes;
        int records;
        bool whole;
        bool typed;
    } cases[] = {
        {"two whole records", "a\r\nS: 1\r\n\r\nb\r\nD: 2\r\n\r\n", 2, true, true},
        {"the final CR LF CR LF missing", "a\r\nS: 1\r\n\r\nb\r\nD: 2", 1, false, false},
        {"cut inside the name", "a\r\nS: 1\r\n\r\nbb", 1, false, false},
        {"a plain record", "name\r\nvalue\r\n\r\n", 1, true, false},
        {"a number too large", "n\r\nD: 4294967296\r\n\r\n", 1, true, false},
        {"empty file", "", 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool whole = false;
        EXPECT_EQ(int(ParseExportRecords(c.bytes, &whole).size()), c.records);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(IsWholeTypedExport(c.bytes), c.typed);
    }
    // Import takes the whole records before a cut.
    ASSERT_TRUE(WriteFileSafely(Folder() + u"/cut.dat"_qs, "a\r\nS: 1\r\n\r\nb\r\nD: 2"));
    // A cut file still imports successfully. Refusing damaged files is therefore up to a check
    // made before this call, such as IsWholeTypedExport.
    ASSERT_TRUE(ImportRegistryFile(Folder() + u"/cut.dat"_qs, kKey));
    EXPECT_EQ(Values(), QStringList{u"a=1:1"_qs});
}

TEST_F(ExportKey, PlainExportKeepsLineBreaksAndNumberedListSkipsEmpty)
{
    Text(u"000", u"First window"_qs);
    // An empty entry in the middle is left out of the list but does not end it: "Third window"
    // behind it must still be written.
    Text(u"001", QString());
    Text(u"002", u"Third window"_qs);
    Text(u"Mode", u"two\r\nlines"_qs);
    ASSERT_EQ(ExportNumberedList(kKey, Folder() + u"/list.dat"_qs, HKEY_CURRENT_USER), ExportResult::Written);
    EXPECT_EQ(Read(Folder() + u"/list.dat"_qs), QByteArray("First window\r\nThird window\r\n"));
    // With true as the last argument the numbered values stay out of this file, so the window list
    // is not stored twice. The plain form has no "S: " in front of the text but marks line breaks
    // in the same way.
    ASSERT_EQ(ExportRegistryKeyPlain(kKey, Folder() + u"/more.dat"_qs, HKEY_CURRENT_USER, true), ExportResult::Written);
    EXPECT_EQ(Read(Folder() + u"/more.dat"_qs), QByteArray("Mode\r\ntwo[|$rrnn$|]lines\r\n\r\n"));
    Empty();
    // The same import reads the plain form as well; a value without a type letter comes back as
    // text.
    ASSERT_TRUE(ImportRegistryFile(Folder() + u"/more.dat"_qs, kKey));
    EXPECT_EQ(Values(), QStringList{u"Mode=1:two\r\nlines"_qs});

    // A missing key and a folder that cannot be written to give different results. For the missing
    // key no file may be created, not even an empty one.
    EXPECT_EQ(ExportRegistryKey(kKey + u"\\Missing"_qs, u"none.dat"_qs, Folder()), ExportResult::NoKey);
    EXPECT_FALSE(QFile::exists(Folder() + u"/none.dat"_qs));
    EXPECT_EQ(ExportRegistryKey(kKey, u"none.dat"_qs, Folder() + u"/no/such/folder"_qs), ExportResult::CannotCreate);
}

TEST(ExportNames, NumberedValueNames)
{
    // Names are padded with zeros to three digits, so that sorting them as text also sorts them by
    // number up to 999.
    const std::pair<int, const char*> cases[] = {{0, "000"}, {9, "009"}, {10, "010"}, {99, "099"}, {100, "100"}, {999, "999"}};
    for (const auto& [n, name] : cases)
        EXPECT_EQ(NumberedValueName(n), QString::fromLatin1(name));
}
