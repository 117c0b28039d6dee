/*
 * Exercises three jobs around program updates: keeping a recent local copy of the signed update
 * list, recording installed files, and installing an optional module that the list offers. Tests
 * publish content and signatures on a local web server, call the module object, then compare the
 * files on disk, the registry and the server's request log. The list copy is Live_update.dat2 and
 * the record of installed files is Live_update.dat, both in the user data folder. These files, the
 * clock, the Shift state and the dialog presenter are shared by the process, so the fixtures reset
 * what they use before or after each test.
 */
#include "DownloadTestServers.h"

#include "foundation/BstrConversion.h"
#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"
#include "foundation/KeyboardState.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "modules/common/ICommonFun.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/ModuleObjectTest.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>

using namespace DownloadTest;

namespace {
// Relative to the document root and without a leading slash. Paths taken from the request log do
// start with one.
const std::string kListFolder = "misc/live_update/";

QString DataFile(const char16_t* name)
{
    return QString::fromUtf16(GetUserDataPath()) + u'/' + QString::fromUtf16(name);
}

// Gives "<missing>" for a file that cannot be opened, so an absent file is not taken for an empty
// one.
std::string ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<missing>");
}

// Opening with WriteOnly empties an existing file, so no tail of a longer old text remains. A
// failed ASSERT leaves just this helper, not the test that called it.
void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// Puts the given keys into the [COMMON] section and closes with the end marker, without which the
// module rejects a list.
std::string List(const std::string& files)
{
    return "*****\r\n* This is Calvoro live update file - please do not modify or delete it *\r\n*****\r\n\r\n"
           "[COMMON]\r\n" +
        files + "[END]\r\n**|EOF|**\r\n";
}

// Sets every file of a published list (".dat3" compressed, ".dat2" plain, both signed) to
// the given text and modification time.
void PublishList(const std::string& list, int64_t modifiedSeconds)
{
    // One signature serves both forms because it covers the plain text. The compressed list can
    // therefore be checked only after it has been inflated.
    const std::string signature = Sign(list);
    for (const auto& [name, content] : {std::pair {std::string("Live_update.dat3"), Deflate(list)},
                                        std::pair {std::string("Live_update.dat2"), list}}) {
        Publish(kListFolder + name, content);
        Publish(kListFolder + name + ".sig", signature);
        // The file clock may count from another epoch than Unix time, so the age is subtracted
        // from that clock's own present. For a list 30 days old, the difference in seconds is
        // 2592000, and the file time becomes now minus that.
        std::filesystem::last_write_time(
            Web().DocumentRoot() + "/" + kListFolder + name,
            std::filesystem::file_time_type::clock::now() -
                std::chrono::seconds(QDateTime::currentSecsSinceEpoch() - modifiedSeconds));
    }
}

int64_t Days(int days)
{
    // Widened before multiplying: a 32-bit product would overflow from 24856 days on, and callers
    // go on to multiply by 1000.
    return int64_t(days) * 86400;
}

// 2026-12-16 12:00 local time, a Wednesday, plus days.
int64_t WednesdayMs(int days = 0)
{
    // WednesdayMs(5) is Monday, 21 December. Starting from noon keeps the date right even if a
    // clock change made one of the fixed 86400-second days an hour longer or shorter.
    return QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch() + Days(days) * 1000;
}

class LiveUpdateList : public ModuleObjectTest<ICommonFun, CLSID_CommonFun> {
protected:
    void SetUp() override
    {
        ModuleObjectTest::SetUp();
        DialogService::SetPresenter(&m_presenter);
        // Monday has a rule of its own in the freshness check, so the tests start from a fixed
        // Wednesday instead of depending on the day they run.
        Clock::SetNow(WednesdayMs());
        QFile::remove(DataFile(u"Live_update.dat2"));
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD", u""_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        PublishList(m_published, QDateTime::currentSecsSinceEpoch() - Days(30));
        Web().MarkLogs();
    }
    void TearDown() override
    {
        // Shift state, clock and presenter belong to the whole process. Left as they are, they
        // would steer later tests, and the presenter would point into a destroyed fixture.
        KeyboardState::SetShiftDown(std::nullopt);
        Clock::UseSystemTime();
        DialogService::SetPresenter(nullptr);
        ModuleObjectTest::TearDown();
    }

    HRESULT Ensure(LONG flags)
    {
        BSTR path = nullptr;
        const HRESULT hr = m_object->EnsureRecentLocalCopyOfLuFile(&path, flags);
        // The path is checked on failure too: the call names the local copy even when it returns
        // E_FAIL. As used here, flags 0 reports a failure in a box, 2 keeps it silent, and 3 also
        // settles for a copy that already exists.
        EXPECT_EQ(TakeBstrText(path), DataFile(u"Live_update.dat2"));
        return hr;
    }
    // Asks through the module's own header query, so the date has exactly the form that gets
    // stored and compared, and no test has to format one. The query itself lands in the request
    // log, so it belongs before a mark.
    QString ServerLastModified()
    {
        BSTR text = nullptr;
        LONG size = 0;
        LONG code = 0;
        EXPECT_EQ(m_object->GetHttpFileInfo(
                      QStringToBstr(QString::fromStdString(Web().BaseUrl() + "/" + kListFolder + "Live_update.dat2")),
                      &text, &size, &code, nullptr, 0),
                  S_OK);
        return TakeBstrText(text);
    }
    static QString StoredLastModified()
    {
        return GetRegString(u"UPGRADE_LU_FILE_LAST_MOD", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    // The list files fetched since the last mark ("GET /misc/live_update/Live_update.dat3").
    static std::vector<std::string> Fetched()
    {
        std::vector<std::string> gets;
        for (const std::string& request : Web().Requests()) {
            // rfind with position 0 is a test for the prefix, which drops requests made with other
            // methods; signature files are dropped as well. From "GET
            // /misc/live_update/Live_update.dat3 HTTP/1.1" the substr call keeps the part between
            // the two spaces.
            if (request.rfind("GET ", 0) == 0 && request.find(".sig") == std::string::npos)
                gets.push_back(request.substr(4, request.find(' ', 4) - 4));
        }
        return gets;
    }

    ScriptedDialogPresenter m_presenter;
    const std::string m_published = List("NO_OF_FILES=0\r\n");
};

TEST_F(LiveUpdateList, FirstCopyComesFromTheCompressedList)
{
    // With no local copy there is nothing to compare dates for, so the list is fetched straight
    // away. What ends up on disk is the inflated text, under the name of the plain list.
    EXPECT_EQ(Ensure(2), S_OK);
    EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat2")), m_published);
    EXPECT_EQ(Fetched(), std::vector<std::string> {"/misc/live_update/Live_update.dat3"});
    // Only the header query stores a Last-Modified.
    EXPECT_EQ(StoredLastModified(), u""_qs);
    // An existing copy is good enough with flags 1 and 3.
    Web().MarkLogs();
    EXPECT_EQ(Ensure(3), S_OK);
    EXPECT_TRUE(Web().Requests().empty());
}

TEST_F(LiveUpdateList, FreshnessFollowsLastModifiedMondayAndShift)
{
    WriteFile(DataFile(u"Live_update.dat2"), "old copy");
    const QString current = ServerLastModified();
    // A missing stored date counts as changed. On Monday the list is fetched without asking for
    // its date, so the old stored value survives the download. Shift forces a download even though
    // the stored date matches the server's.
    const struct {
        const char* what;
        QString stored;
        int64_t now;
        bool shift;
        bool downloads;
        QString storedAfter;
    } cases[] = {
        {"unchanged", current, WednesdayMs(), false, false, current},
        {"changed", u"Sun, 01 Jan 2023 00:00:00 GMT"_qs, WednesdayMs(), false, true, current},
        {"never stored", u""_qs, WednesdayMs(), false, true, current},
        {"Monday", u"Sun, 01 Jan 2023 00:00:00 GMT"_qs, WednesdayMs(5), false, true,
         u"Sun, 01 Jan 2023 00:00:00 GMT"_qs},
        {"Shift", current, WednesdayMs(), true, true, current},
    };
    // Each round sets the copy, the stored date, the clock and Shift anew, because a download in
    // the round before has replaced the first two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(DataFile(u"Live_update.dat2"), "old copy");
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD", c.stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        Clock::SetNow(c.now);
        KeyboardState::SetShiftDown(c.shift);
        Web().MarkLogs();
        EXPECT_EQ(Ensure(2), S_OK);
        EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat2")), c.downloads ? m_published : "old copy");
        EXPECT_EQ(Fetched().size(), c.downloads ? 1u : 0u);
        EXPECT_EQ(StoredLastModified(), c.storedAfter);
    }
}

TEST_F(LiveUpdateList, BrokenOrMissingCompressedListFallsBackToThePlainOne)
{
    for (const std::string& dat3 : {std::string("not a zlib stream"), std::string()}) {
        SCOPED_TRACE(dat3.empty() ? "missing" : "broken");
        // Removing the copy makes each round download again. The plain list and its signature stay
        // as SetUp published them, and the next test's SetUp puts the compressed one back.
        QFile::remove(DataFile(u"Live_update.dat2"));
        if (dat3.empty())
            Unpublish(kListFolder + "Live_update.dat3");
        else
            Publish(kListFolder + "Live_update.dat3", dat3);
        Web().MarkLogs();
        EXPECT_EQ(Ensure(2), S_OK);
        EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat2")), m_published);
        EXPECT_EQ(
            Fetched(),
            (std::vector<std::string> {"/misc/live_update/Live_update.dat3", "/misc/live_update/Live_update.dat2"}));
    }
}

TEST_F(LiveUpdateList, DamagedOrForeignListKeepsTheOldCopy)
{
    // The last line, "**|EOF|**" with its line end, has 11 characters; cutting 12 also takes the
    // line feed before it. The shortened text gets a valid signature of its own, so the missing
    // marker is the only reason left to reject it.
    const std::string cut = m_published.substr(0, m_published.size() - 12);
    const struct {
        const char* what;
        std::string dat3;
        std::string signature;
    } cases[] = {
        {"no end marker", Deflate(cut), Sign(cut)},
        {"unsigned", Deflate(m_published), ""},
        {"signed by another key", Deflate(m_published), SignWithOtherKey(m_published)},
    };
    // The stored date is empty, so the old copy does not pass as current and a download is
    // attempted. The old text must then survive, which means a new list may replace it only after
    // passing the checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(DataFile(u"Live_update.dat2"), "old copy");
        Publish(kListFolder + "Live_update.dat3", c.dat3);
        if (c.signature.empty())
            Unpublish(kListFolder + "Live_update.dat3.sig");
        else
            Publish(kListFolder + "Live_update.dat3.sig", c.signature);
        Web().MarkLogs();
        // Queued ahead because flags 0 brings up the error box inside the call.
        m_presenter.AnswerNextBox(IDOK);
        EXPECT_EQ(Ensure(0), E_FAIL);
        EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat2")), "old copy");
        // The plain list is not tried once the compressed one inflated.
        EXPECT_EQ(Fetched(), std::vector<std::string> {"/misc/live_update/Live_update.dat3"});
        EXPECT_TRUE(m_presenter.Shown().last().contains(u"XXX ERROR - recived corupted data. Try again later!"_qs));
    }
}

TEST_F(LiveUpdateList, UnreachableServerReportsOnlyWhenAsked)
{
    const QString site = u"http://127.0.0.1:1"_qs;
    // The update source is read from this value, so the change takes effect without a new object.
    // Nothing is expected to listen on port 1, which makes the connection fail quickly.
    WriteRegString(UpdateSource::kSiteValue, site, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(Ensure(2), E_FAIL);
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_EQ(Ensure(0), E_FAIL);
    // Put back before the ASSERT below, which would leave the test on failure and keep later tests
    // pointed at the dead address.
    WriteRegString(UpdateSource::kSiteValue, QString::fromStdString(Web().BaseUrl()), CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    // The downloader's last status line, then line 409 (empty without a host window).
    EXPECT_TRUE(m_presenter.Shown().first().contains(u"Couldn't connect"_qs))
        << m_presenter.Shown().first().toStdString();
}

class InstalledList : public ModuleObjectTest<ICommonFun, CLSID_CommonFun> {
protected:
    void SetUp() override
    {
        ModuleObjectTest::SetUp();
        // The record of installed files must start out absent: section numbers continue from what
        // it holds, and the first step checks that a removal does not create it.
        QFile::remove(DataFile(u"Live_update.dat"));
    }
    HRESULT Record(const QString& name, LONG add, const QString& path, LONG version)
    {
        BSTR nameText = QStringToBstr(name);
        BSTR pathText = QStringToBstr(path);
        const HRESULT hr = m_object->AddRemoveFromLiveUpdateFile(nameText, add, pathText, version);
        // The caller keeps its strings.
        SysFreeString(nameText);
        SysFreeString(pathText);
        return hr;
    }
};

TEST_F(InstalledList, AddsUpdatesAndMarksRemovedFiles)
{
    // Removing what was never listed creates nothing.
    EXPECT_EQ(Record(u"Calendar.dll"_qs, 0, u"\\COM_modules\\"_qs, 0), S_OK);
    EXPECT_FALSE(QFile::exists(DataFile(u"Live_update.dat")));
    // An added file cannot have version -1, since that is the value that marks a removed file in
    // the record. A null name is rejected in the same way.
    EXPECT_EQ(Record(u"Calendar.dll"_qs, 1, u"\\COM_modules\\"_qs, -1), E_INVALIDARG);
    EXPECT_EQ(m_object->AddRemoveFromLiveUpdateFile(nullptr, 1, nullptr, 1), E_INVALIDARG);

    // Six steps leave four sections. The third finds Calendar.dll again and raises FILE_1 from
    // version 3 to 4 in place, while the next two append FILE_3 and FILE_4. The last removes
    // Polski.lan, which keeps its section and gets version -1; the 9 passed with it is ignored.
    const struct {
        QString name;
        LONG add;
        QString path;
        LONG version;
    } steps[] = {
        {u"Calendar.dll"_qs, 1, u"\\COM_modules\\"_qs, 3},
        {u"Polski.lan"_qs, 1, u"\\LANGUAGES\\"_qs, 7},
        {u"Calendar.dll"_qs, 1, u"\\COM_modules\\"_qs, 4},
        // The same name in another folder, and the name's case, make other files.
        {u"Calendar.dll"_qs, 1, u"\\plugins\\"_qs, 1},
        {u"calendar.dll"_qs, 1, u"\\COM_modules\\"_qs, 1},
        {u"Polski.lan"_qs, 0, u"\\LANGUAGES\\"_qs, 9},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Record(step.name, step.add, step.path, step.version), S_OK);
    // Compared byte for byte, so the order of keys, the CRLF line ends and the blank line between
    // sections, with none after the last, are part of what is fixed here.
    EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat")),
              "[COMMON]\r\nNO_OF_FILES=4\r\n\r\n"
              "[FILE_1]\r\nVERSION=4\r\nPATH=\\COM_modules\\\r\nNAME=Calendar.dll\r\n\r\n"
              "[FILE_2]\r\nVERSION=-1\r\nPATH=\\LANGUAGES\\\r\nNAME=Polski.lan\r\n\r\n"
              "[FILE_3]\r\nVERSION=1\r\nPATH=\\plugins\\\r\nNAME=Calendar.dll\r\n\r\n"
              "[FILE_4]\r\nVERSION=1\r\nPATH=\\COM_modules\\\r\nNAME=calendar.dll\r\n");
}

// Optional modules offered by the list, fetched into a throwaway install folder.
class OptionalModule : public ModuleObjectTest<ICommonFun, CLSID_CommonFun> {
protected:
    void SetUp() override
    {
        ModuleObjectTest::SetUp();
        DialogService::SetPresenter(&m_presenter);
        m_install = QString::fromStdString(TestHome::Root()) + u"/install"_qs;
        // Clears what an earlier test installed. A module left in place would make Prepare return
        // S_FALSE without doing the work under test.
        QDir(m_install).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_install + u"/COM_modules"_qs));
        // The module takes its install folder from this value, so it has to be set before Prepare
        // is called.
        WriteRegString(u"PATH", m_install, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        QFile::remove(DataFile(u"Live_update.dat"));
        // Zipped, with a build of its own for this system.
        PublishModule("Extra.dll.nt", Deflate(m_module), Sign(m_module));
        WriteList("PATH=\\COM_modules\\\r\n");
        Web().MarkLogs();
    }
    void TearDown() override
    {
        DialogService::SetPresenter(nullptr);
        ModuleObjectTest::TearDown();
    }

    void PublishModule(const std::string& name, const std::string& content, const std::string& signature)
    {
        Publish(kListFolder + "COM_modules/" + name, content);
        // An empty signature removes the .sig file. Merely skipping it would leave the valid one
        // from SetUp on the server, and the unsigned case would test nothing.
        if (signature.empty())
            Unpublish(kListFolder + "COM_modules/" + name + ".sig");
        else
            Publish(kListFolder + "COM_modules/" + name + ".sig", signature);
    }
    // The local copy of the list, with one section for Extra.dll and these keys.
    void WriteList(const std::string& place, const std::string& name = "Extra.dll")
    {
        // Written straight to disk, so these tests need no published list, and the request log
        // shows just what the module download causes. place is a complete PATH line with its line
        // end, and PREFERED_SERVER points the download at the local server.
        WriteFile(DataFile(u"Live_update.dat2"),
                  List("NO_OF_FILES=1\r\n\r\n[FILE_1]\r\nNAME=" + name + "\r\n" + place +
                       "VERSION=12\r\nSIZE=1572864\r\n"
                       "SIZE_NT=1600000\r\nZIP=1\r\nDESC_ENGLISH=Extra 100% tools\r\nPREFERED_SERVER=" +
                       Web().BaseUrl() + "\r\n"));
    }
    // With ask 0 no question is shown and the download starts at once; with 1 the test must queue
    // an answer first, unless the module is already in place.
    HRESULT Prepare(const QString& name = u"Extra.dll"_qs, LONG ask = 1)
    {
        return m_object->CheckAndPrepareCvFile(
            0, QStringToBstr(name), ask, QStringToBstr(u"Calvoro"_qs),
            QStringToBstr(u"Module [%s] is not present on your PC."_qs),
            QStringToBstr(u"Do you want to download this file from the server right now?"_qs),
            QStringToBstr(u"File size:"_qs), 1);
    }
    QString Installed() const { return m_install + u"/COM_modules/Extra.dll"_qs; }
    // Lists all files in the target folder, so a temporary or still compressed file that was left
    // behind shows up as well.
    QStringList Leftovers() const { return QDir(m_install + u"/COM_modules"_qs).entryList(QDir::Files); }

    ScriptedDialogPresenter m_presenter;
    QString m_install;
    // The literal is split because a hex escape takes in as many hex digits as follow, and the E
    // of ELF is one of them.
    const std::string m_module = std::string("\x7f"
                                             "ELF module bytes ") +
        std::string(5000, 'm');
};

TEST_F(OptionalModule, SignedModuleIsInflatedPlacedAndRecorded)
{
    m_presenter.AnswerNextBox(IDYES);
    EXPECT_EQ(Prepare(), S_OK);
    EXPECT_EQ(ReadFile(Installed()), m_module);
    EXPECT_EQ(Leftovers(), QStringList {u"Extra.dll"_qs});
    // The version recorded is the 12 from the list's section. The call itself is given none.
    IniProfile installed(DataFile(u"Live_update.dat"));
    EXPECT_EQ(installed.GetString(u"FILE_1"_qs, u"NAME"_qs), u"Extra.dll"_qs);
    EXPECT_EQ(installed.GetString(u"FILE_1"_qs, u"PATH"_qs), u"\\COM_modules\\"_qs);
    EXPECT_EQ(installed.GetString(u"FILE_1"_qs, u"VERSION"_qs), u"12"_qs);
    ASSERT_EQ(m_presenter.Shown().size(), 1);
    // The size shown comes from SIZE: 1572864 / 1048576 = 1.50 MB, whereas SIZE_NT would have
    // given 1.53. The percent sign in the description has to come through unchanged although the
    // text is put in place of a %s.
    EXPECT_EQ(m_presenter.Shown().first(),
              u"box|Calvoro|Module [Extra 100% tools] is not present on your PC.\nDo you want to download this file "
              "from the server right now?\n\nFile size: 1.50 MB|%1"_qs.arg(MB_ICONQUESTION | MB_YESNO));

    // In place now: nothing is asked or fetched.
    Web().MarkLogs();
    // S_FALSE means that the module was already there, as opposed to S_OK for one just installed.
    // No answer is queued, since no second box may appear.
    EXPECT_EQ(Prepare(), S_FALSE);
    EXPECT_EQ(m_presenter.Shown().size(), 1);
    EXPECT_TRUE(Web().Requests().empty());
}

TEST_F(OptionalModule, FolderSpelledOtherwiseOnDiskIsFound)
{
    // The list says COM_modules while the disk has Com_Modules. The file must go into the existing
    // folder, and the second call must find it there, or the module would be fetched again each
    // time.
    ASSERT_TRUE(QDir(m_install).rename(u"COM_modules"_qs, u"Com_Modules"_qs));
    EXPECT_EQ(Prepare(u"Extra.dll"_qs, 0), S_OK);
    EXPECT_EQ(ReadFile(m_install + u"/Com_Modules/Extra.dll"_qs), m_module);
    EXPECT_EQ(Prepare(u"Extra.dll"_qs, 0), S_FALSE);
}

TEST_F(OptionalModule, DeclinedQuestionFetchesNothing)
{
    m_presenter.AnswerNextBox(IDNO);
    // A refusal returns E_ABORT, so a caller can tell it from a failed download, which gives
    // E_FAIL.
    EXPECT_EQ(Prepare(), E_ABORT);
    EXPECT_TRUE(Web().Requests().empty());
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(OptionalModule, ModuleWithoutTheRightSignatureOrThatDoesNotInflateIsDropped)
{
    // The signature has to cover the inflated bytes, so one made over the compressed data is
    // refused. The last case carries a valid signature but fails because the list says ZIP=1 and
    // the content does not inflate.
    const struct {
        const char* what;
        std::string content;
        std::string signature;
    } cases[] = {
        {"unsigned", Deflate(m_module), ""},
        {"signed by another key", Deflate(m_module), SignWithOtherKey(m_module)},
        {"signed over the compressed bytes", Deflate(m_module), Sign(Deflate(m_module))},
        {"not compressed", m_module, Sign(m_module)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PublishModule("Extra.dll.nt", c.content, c.signature);
        EXPECT_EQ(Prepare(u"Extra.dll"_qs, 0), E_FAIL);
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(u' ').toStdString();
        // A dropped module must not be recorded either, or the record would list a file that is
        // not on disk.
        EXPECT_FALSE(QFile::exists(DataFile(u"Live_update.dat")));
    }
}

TEST_F(OptionalModule, PlacesOutsideTheInstallFolderArePassedOver)
{
    // A folder must start with a backslash and contain no "..", and a name may hold neither kind
    // of separator. The second row, for example, would climb from install/COM_modules two levels
    // up, into the test's root folder.
    const struct {
        std::string place;
        std::string name;
    } cases[] = {
        {"PATH=\\..\\COM_modules\\\r\n", "Extra.dll"}, {"PATH=\\COM_modules\\..\\..\\\r\n", "Extra.dll"},
        {"PATH=COM_modules\\\r\n", "Extra.dll"},       {"PATH=\\COM_modules\\\r\n", "..\\Extra.dll"},
        {"PATH=\\COM_modules\\\r\n", "sub/Extra.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place + c.name);
        // The list offers exactly the name that is asked for, so the refusal comes from the place
        // and not from a module that was not found.
        WriteList(c.place, c.name);
        EXPECT_EQ(Prepare(QString::fromStdString(c.name), 0), E_FAIL);
        // The place is judged before anything is downloaded, so not even a signature request may
        // reach the server.
        EXPECT_TRUE(Web().Requests().empty());
    }
    EXPECT_EQ(QDir(QString::fromStdString(TestHome::Root())).entryList(QDir::Files).filter(u"Extra"_qs), QStringList());
    EXPECT_FALSE(QFile::exists(m_install + u"Extra.dll"_qs));
}
} // namespace
