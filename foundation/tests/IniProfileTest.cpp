/*
 * Checks reading and in-place writing of an ini file by comparing raw bytes, so line ends, blanks
 * and single-byte characters count exactly. The reading test puts bytes on disk and queries them
 * through a profile object; the writing test changes values and reads the bytes back. Both use the
 * same path, and each first replaces or removes the file, so neither depends on the other.
 */
#include "foundation/IniProfile.h"
#include "testsupport/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
QString ProfilePath()
{
    return QString::fromStdString(TestHome::Root()) + u"/profile.ini"_qs;
}

// Opening for writing truncates, so each call replaces the whole file. The file is closed on
// return, before a profile opens it.
void WriteBytes(const QByteArray& bytes)
{
    QFile file(ProfilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An absent file gives a marker text, which keeps it distinct from an empty one.
QByteArray ReadBytes()
{
    QFile file(ProfilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(IniProfile, ReadsNamesWithoutRegardToCase)
{
    // Blanks around a key and its value are dropped, so " No_Of_Files = 12abc " reads as "12abc".
    // The byte E9 is é in a one-byte code page, not UTF-8.
    WriteBytes("; a comment\r\n[Common]\r\n No_Of_Files = 12abc \r\nNAME=\xe9t\xe9\r\n\r\n[file_1]\r\nVERSION=-5\r\n"
               "EMPTY=\r\nWORD=abc\r\n[END]\r\n**|EOF|**\r\n");
    const IniProfile profile(ProfilePath());
    EXPECT_TRUE(profile.Exists());
    EXPECT_EQ(profile.GetString(u"COMMON"_qs, u"no_of_files"_qs), u"12abc"_qs);
    EXPECT_EQ(profile.GetString(u"common"_qs, u"NAME"_qs), u"\u00e9t\u00e9"_qs);
    // VERSION exists, but in another section, so the default is returned.
    EXPECT_EQ(profile.GetString(u"COMMON"_qs, u"VERSION"_qs, u"dflt"_qs), u"dflt"_qs);
    EXPECT_EQ(profile.GetString(u"FILE_2"_qs, u"VERSION"_qs, u"dflt"_qs), u"dflt"_qs);
    // Leading digits count, so "12abc" gives 12. An empty value or a word gives 0; the default 77
    // is for a missing key.
    const struct {
        const char16_t* section;
        const char16_t* key;
        int value;
    } numbers[] = {
        {u"COMMON", u"NO_OF_FILES", 12}, {u"FILE_1", u"VERSION", -5}, {u"FILE_1", u"EMPTY", 0},
        {u"FILE_1", u"WORD", 0},         {u"FILE_1", u"MISSING", 77},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(profile.GetInt(QString::fromUtf16(n.section), QString::fromUtf16(n.key), 77), n.value)
            << QString::fromUtf16(n.key).toStdString();
}

TEST(IniProfile, WritesInPlaceKeepingEveryOtherLine)
{
    QFile::remove(ProfilePath());
    EXPECT_FALSE(IniProfile(ProfilePath()).Exists());
    // The first write creates the file.
    ASSERT_TRUE(IniProfile::WriteString(ProfilePath(), u"COMMON"_qs, u"NO_OF_FILES"_qs, u"1"_qs));
    EXPECT_EQ(ReadBytes(), "[COMMON]\r\nNO_OF_FILES=1\r\n");

    WriteBytes("; keep me\r\n[COMMON]\r\nNO_OF_FILES=1\r\nCVO_SERVER=a.example\r\n\r\n[FILE_1]\r\nNAME=A.dll\r\n");
    IniProfile profile(ProfilePath());
    // The line stays in its place but takes the caller's spelling of the key. The section header
    // keeps its own.
    profile.SetString(u"common"_qs, u"no_of_files"_qs, u"2"_qs);
    // A new key goes after the section's last entry and before the blank line. A new section, as
    // below, goes to the end of the file after a blank line.
    profile.SetString(u"COMMON"_qs, u"MX_DOMAIN"_qs, u"b.example"_qs);
    profile.SetString(u"FILE_2"_qs, u"NAME"_qs, u"\u00e9.dll"_qs);
    profile.SetString(u"FILE_2"_qs, u"VERSION"_qs, u"3"_qs);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadBytes(),
              "; keep me\r\n[COMMON]\r\nno_of_files=2\r\nCVO_SERVER=a.example\r\nMX_DOMAIN=b.example\r\n\r\n"
              "[FILE_1]\r\nNAME=A.dll\r\n\r\n[FILE_2]\r\nNAME=\xe9.dll\r\nVERSION=3\r\n");
}
} // namespace
