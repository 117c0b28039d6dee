/*
 * Checks error texts, size, time and date formatting, string edits, archive strings and the start
 * of a browser. MainKey prepares the time zone, registry key and language file that the tests
 * share, before the first of them runs. Some tests change process-wide state such as the dialog
 * presenter, the clock or a registry value, and put it back at their end so that the next test is
 * not affected. Most cases sit in tables of input and expected text.
 */
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/Utilities.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace {
// Shared setup for the whole program. The fixed time zone makes the local times expected below
// independent of the machine, and the language file supplies the texts read through GetLangText.
class MainKey : public testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "Europe/Warsaw", 1);
        CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
        GetAppLang().Load(QStringLiteral(LANGUAGES_DIR "/English.lan"));
    }
};
// Registration runs during static initialisation, ahead of the tests. GoogleTest takes ownership
// of the object, so nothing here deletes it.
const auto* const g_env = testing::AddGlobalTestEnvironment(new MainKey);
TEST(Utilities, LastErrorText)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // FormatLastError works from errno, so each case sets it immediately before the call; zero
    // gives an empty text and no box.
    errno = 0;
    EXPECT_EQ(FormatLastError(FALSE), QString());
    errno = ENOENT;
    // TRUE returns the text without showing it, as the empty presenter list confirms.
    EXPECT_EQ(FormatLastError(TRUE), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE(presenter.Shown().isEmpty());
    // A refused access adds the advice of line 444 and shows the text under line 45.
    errno = EACCES;
    const QString text = FormatLastError(FALSE);
    EXPECT_EQ(text, QString::fromLocal8Bit(std::strerror(EACCES)) + u"\r\n"_qs + QString::fromUtf16(GetLangText(444)));
    // Exactly one line break stands between the system text and the advice.
    EXPECT_FALSE(text.contains(u"\r\n\r\n"_qs));
    // The caption and text are filled in by one arg() call, so a percent sign in the text cannot
    // be taken for a placeholder. The flags follow as %3.
    EXPECT_EQ(presenter.Shown(), QStringList{u"box|%1|%2|%3"_qs.arg(QString::fromUtf16(GetLangText(45)), text)
                                                 .arg(MB_ICONERROR | MB_OK)});
    // The presenter is a local variable, so it must be unset before it goes out of scope.
    DialogService::SetPresenter(nullptr);
}
} // namespace

TEST(Utilities, FileSizes)
{
    // The unit changes at 1025 KB, not 1024: 1049599 bytes round to "1025.00 KB", and one byte
    // more, 1025 * 1024, gives "1.00 MB". Large sizes stay in MB.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 KB"},
        {2048, "2.00 KB"},
        {1048576, "1024.00 KB"},
        {1049599, "1025.00 KB"},
        {1049600, "1.00 MB"},
        {5368709120LL, "5120.00 MB"},  // past 2 GiB stays positive
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileSize(c.bytes), c.text) << c.bytes;
}

TEST(Utilities, TimesOfDay)
{
    // In the 12-hour form, hours 0 and 12 are both written as 12, and only the AM or PM tells them
    // apart. Hours have no leading zero, minutes and seconds do.
    const struct {
        int hour, minute, second;
        BOOL withSeconds;
        bool twelve;
        const char* text;
    } cases[] = {
        {9, 5, 7, TRUE, false, "9:05:07"},
        {14, 30, 0, FALSE, false, "14:30"},
        {0, 0, 0, FALSE, false, "0:00"},
        {14, 30, 0, FALSE, true, "2:30 PM"},
        {9, 5, 7, TRUE, true, "9:05:07 AM"},
        {12, 0, 0, FALSE, true, "12:00 PM"},
        {0, 15, 0, FALSE, true, "12:15 AM"},
        {23, 59, 59, TRUE, true, "11:59:59 PM"},
    };
    for (const auto& c : cases) {
        // The format is chosen by this registry value, so it is written before each call.
        WriteRegString(u"_12HOURS_TIME_FORMAT", c.twelve ? "1" : "0", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        EXPECT_EQ(FormatTimeOfDay(c.hour, c.minute, c.second, FALSE, c.withSeconds), c.text) << c.text;
    }
    WriteRegString(u"_12HOURS_TIME_FORMAT", "0", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Clock::SetNow(1614834367000);  // 06:06:07 in Warsaw
    // With the fourth argument TRUE the given zeros are ignored and the time comes from Clock.
    EXPECT_EQ(FormatTimeOfDay(0, 0, 0, TRUE, TRUE), "6:06:07");
    Clock::UseSystemTime();
}

TEST(Utilities, DateTextsAndNames)
{
    const COleDateTime expected(2024, 7, 1, 10, 20, 30);
    // Slashes, dashes, a space and colons all work as separators, and one at the end is accepted.
    EXPECT_EQ(ParseDateTimeText(u"2024/07/01/10/20/30/", FALSE), expected);
    EXPECT_EQ(ParseDateTimeText(u"2024-07-01 10:20:30", FALSE), expected);
    EXPECT_EQ(ParseDateTimeText(u"2024-07-01 08:20:30", TRUE), expected);   // summer: UTC+2
    // Winter time is UTC+1, so 08:20:30 becomes 09:20:30; the July case above moves by two hours.
    EXPECT_EQ(ParseDateTimeText(u"2024-01-15 08:20:30", TRUE), COleDateTime(2024, 1, 15, 9, 20, 30));
    // A date without a time is invalid, not midnight, and month 13 is not carried into the next
    // year.
    EXPECT_EQ(ParseDateTimeText(u"2024-07-01", FALSE).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(ParseDateTimeText(u"2024-13-01 00:00:00", FALSE).GetStatus(), COleDateTime::invalid);

    // The C locale gives the English names expected below.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(GetMonthName(3), "March");
    // Days run from 1 for Sunday to 7 for Saturday, and other numbers give an empty text. The last
    // argument cuts the name to that many characters, with 0 for no cut: "Monday" cut to 2 is
    // "Mo".
    EXPECT_EQ(GetWeekdayName(1, FALSE, 0), "Sunday");
    EXPECT_EQ(GetWeekdayName(7, TRUE, 0), "Sat");
    EXPECT_EQ(GetWeekdayName(2, FALSE, 2), "Mo");
    EXPECT_EQ(GetWeekdayName(8, FALSE, 0), "");
}

TEST(Utilities, TextEditsAndConversions)
{
    EXPECT_EQ(QuotePath("/a b/c"), "\"/a b/c\"");
    // A path that already begins with a quote is left alone, even if the closing one is absent.
    EXPECT_EQ(QuotePath("\"/a b/c"), "\"/a b/c");
    EXPECT_EQ(StripDots("E.mail..."), "Email");
    QString spaced = "a   b  c d ";
    CollapseSpaces(spaced);
    EXPECT_EQ(spaced, "a b c d ");
    QString text = "aaa Aa";
    ReplaceAll(text, "aa", "b");
    // Matching runs left to right without overlap and respects case: the first two letters become
    // "b", the third stays, and "Aa" is untouched.
    EXPECT_EQ(text, "ba Aa");
    ReplaceAll(text, "", "x");
    // An empty search text changes nothing.
    EXPECT_EQ(text, "ba Aa");
    EXPECT_DOUBLE_EQ(WideStringToDouble(u"  3.25 kg"), 3.25);
    EXPECT_DOUBLE_EQ(WideStringToDouble(u"none"), 0.0);
    // This is the standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
}

TEST(Utilities, ArchiveStdStrings)
{
    QByteArray data;
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    {
        CArchive ar(&out, CArchive::store);
        WriteStdString(ar, std::string(254, 'a'));
        WriteStdString(ar, std::string(255, 'b'));
        WriteStdString(ar, std::string("cut\0here", 8));
    }
    // Lengths up to 254 take one byte. From 255 on, a 0xFF marker comes first, then two bytes with
    // the low one first, here FF 00. The second string starts at offset 255, after one length byte
    // and 254 characters.
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 254);
    EXPECT_EQ(data.mid(255, 3), QByteArray("\xFF\xFF\x00", 3));
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    std::string text;
    ReadStdString(ar, text);
    EXPECT_EQ(text.size(), 254u);
    ReadStdString(ar, text);
    EXPECT_EQ(text.size(), 255u);
    ReadStdString(ar, text);
    // Writing stopped at the embedded null, so only the three characters before it come back.
    EXPECT_EQ(text, "cut");

    // After the marker, a two-byte length of FF FF announces a four-byte one, here 0x40000000.
    // Reading must end in an end-of-file exception, not in a short string.
    QByteArray lying("\xFF\xFF\xFF\x00\x00\x00\x40xy", 9);  // 1 GiB promised, 2 bytes there
    QBuffer short_(&lying);
    short_.open(QIODevice::ReadOnly);
    CArchive bad(&short_, CArchive::load);
    try {
        ReadStdString(bad, text);
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(Utilities, BrowserCommands)
{
    // Without a placeholder the URL is added at the end. With both, "%1" is emptied and %2 takes
    // the URL, which leaves two spaces in the text but no empty argument. A quote inside the URL
    // becomes %22 in the command text, where it would end the quoting, and stays as it is in the
    // argument list.
    const struct {
        const char* command;
        const char* url;
        const char* text;
        QStringList arguments;
    } cases[] = {
        {"\"/opt/web browser/run\" \"%1\"", "http://a.example/x y", "\"/opt/web browser/run\" \"http://a.example/x y\"",
         {"/opt/web browser/run", "http://a.example/x y"}},
        {"/usr/bin/browser", "http://a.example/", "/usr/bin/browser http://a.example/",
         {"/usr/bin/browser", "http://a.example/"}},
        {"/usr/bin/browser -new \"%1\" %2", "http://a.example/", "/usr/bin/browser -new  http://a.example/",
         {"/usr/bin/browser", "-new", "http://a.example/"}},
        {"/usr/bin/browser %1", "http://a.example/\" --evil", "/usr/bin/browser http://a.example/%22 --evil",
         {"/usr/bin/browser", "http://a.example/\" --evil"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(BuildBrowserCommand(c.command, c.url), c.text);
        EXPECT_EQ(BuildBrowserArguments(c.command, c.url), c.arguments);
    }
}

// URLs from mail open only with the web and mail schemes; the browser gets the URL as one
// argument, never through a shell.
TEST(Utilities, OpenUrlStartsTheBrowserWithOneArgument)
{
    const QString record = QString::fromLocal8Bit(qgetenv("HOME")) + "/opened.txt";
    const QString script = QString::fromLocal8Bit(qgetenv("HOME")) + "/browser.sh";
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script records how many arguments it got and then the first one, so a URL split at its
    // spaces would show a count above 1.
    file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/opened.txt\"\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command"));
    ASSERT_TRUE(WriteRegString(u"", "\"" + script + "\" \"%1\"", u"http\\shell\\open\\command", HKEY_CLASSES_ROOT));

    EXPECT_FALSE(OpenUrl(u"file:///etc/passwd", 0, 1, TRUE));
    EXPECT_FALSE(OpenUrl(u"javascript:alert(1)", 0, 1, TRUE));
    ASSERT_TRUE(OpenUrl(u"https://a.example/p?q=1 ; touch /tmp/x", 0, 1, TRUE));
    // Waits up to four seconds for the record to appear.
    for (int i = 0; i < 200 && !QFile::exists(record); ++i)
        QThread::msleep(20);
    QFile opened(record);
    // The shell creates the file before printf fills it, so up to one more second is allowed for
    // the content.
    for (int i = 0; i < 50 && opened.size() == 0; ++i)
        QThread::msleep(20);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), "1\nhttps://a.example/p?q=1 ; touch /tmp/x\n");
}
