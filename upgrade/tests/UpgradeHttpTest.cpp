/*
 * Runs the updater's network side against local servers: fetching single files, refreshing the
 * downloaded list and staging the files of an update. Content is published with detached
 * signatures below a server's root, then the tests compare the bytes that arrive, the logged
 * requests, registry values and message boxes. UpgradeTest resets the state that tests share,
 * Downloader adds a peer that misbehaves, ListRefresh a published list and a fixed clock, and
 * Staging a second server as mirror. Request counts are exact only because the logs are marked
 * shortly before the call under test.
 */
#include "ListFixtures.h"

#include "modules/common/tests/DownloadTestServers.h"
#include "modules/common/tests/FaultyHttpPeer.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/CWebGrab.h"
#include "upgrade/DownloadRun.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/StagingDownloader.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/CLang.h"
#include "foundation/IniProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/UpdateSource.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace DownloadTest;
using namespace ListFixtures;
using namespace LiveUpdate;
// Upgrade's downloader, not the transfer layer of the same name.
using UpgradeGrab = LiveUpdate::CWebGrab;

namespace {
// Relative to the server's document root, with the closing slash included, so a file name can be
// added directly.
const std::string kListFolder = "misc/live_update/";


QString DataFile(const QString& name)
{
    return UpgradeFolders::UserData() + u'/' + name;
}

// The path must come without a leading slash, unlike the one for PeerUrl, because the slash is
// added here.
QString SiteUrl(const std::string& path)
{
    return QString::fromStdString(Web().BaseUrl() + "/" + path);
}

// The files fetched since the last mark, signatures left out ("GET /misc/...").
std::vector<std::string> Fetched(const LighttpdServer& server = Web())
{
    std::vector<std::string> gets;
    for (const std::string& request : server.Requests()) {
        // A line such as "GET /misc/a.txt HTTP/1.1" has its second blank at position 15, so the 11
        // characters from position 4 on are the path, leading slash included. Requests by other
        // methods are left out, which keeps a mere enquiry about a file from counting as a
        // download.
        if (request.rfind("GET ", 0) == 0 && request.find(".sig") == std::string::npos)
            gets.push_back(request.substr(4, request.find(' ', 4) - 4));
    }
    return gets;
}

// The steady clock is independent of the time that tests set through Clock, so durations stay
// real.
double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 2026-12-16 12:00 local time, a Wednesday, plus days.
int64_t WednesdayMs(int days = 0)
{
    // WednesdayMs(-2) is Monday the 14th and WednesdayMs(-1) Tuesday the 15th. Noon keeps the
    // weekday right even if a clock change shifts the hour. The day count is widened before
    // multiplying, since 25 days in milliseconds already exceed 32 bits.
    return QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch() + int64_t(days) * 86400 * 1000;
}

// Common ground for the tests that use the network. Registry values are not restored here, so a
// test that changes the proxy or the site address has to put it back itself.
class UpgradeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The status lines, bars and tray icons are real widgets.
        DialogTest::Prepare();
        GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN));
        DialogService::SetPresenter(&m_presenter);
        m_install = MakeInstallFolder();
        UseLanguageFile(u"English.lan"_qs);
        DownloadRun& run = DownloadRun::Current();
        // The run is one object for the whole process. Assigning a new one drops the abort flag,
        // the background mode and limit, and the tray icon pointer of the previous test, whose
        // icon no longer exists.
        run = DownloadRun();
        Web().MarkLogs();
    }
    // The presenter is a member of the fixture, so it has to be taken out of DialogService before
    // the fixture is destroyed. The clock is released here for the tests that fixed it.
    void TearDown() override
    {
        Clock::UseSystemTime();
        DialogService::SetPresenter(nullptr);
    }

    // Records every box as text and answers those a test has scripted beforehand.
    ScriptedDialogPresenter m_presenter;
    QString m_install;
};

// The faulty peer is started once for the suite and shared by its tests. A test needs a new
// downloader for each independent transfer, which Timed provides.
class Downloader : public UpgradeTest {
protected:
    static void SetUpTestSuite()
    {
        s_peer = new FaultyHttpPeer;
        ASSERT_TRUE(s_peer->Start());
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
    }
    static QString PeerUrl(const std::string& path) { return QString::fromStdString(s_peer->Url(path)); }

    // Fetches through a fresh downloader; the seconds it took.
    double Timed(const QString& url, std::string& out, BOOL& result, LONG expected, LONG speedLimit)
    {
        UpgradeGrab grab;
        const auto start = std::chrono::steady_clock::now();
        // The name "file.bin" is only what progress displays show; the address decides what is
        // fetched. Label and bar are null here, which the downloader has to accept.
        result = grab.GetFile(url, out, QString(), nullptr, nullptr, u"file.bin"_qs, expected, speedLimit);
        return SecondsSince(start);
    }

    static FaultyHttpPeer* s_peer;
};
FaultyHttpPeer* Downloader::s_peer = nullptr;

// The expected size must agree with what the server announces: 3000 bytes against 2999 in the list
// fails before anything is kept. Bytes beyond the announced length are cut off and the transfer
// succeeds. A failed transfer may leave data behind, 500 bytes after a cut one, so callers have to
// go by the result and not by the content.
TEST_F(Downloader, KeepsExactlyTheAnnouncedBytesOrFails)
{
    Publish("dl/empty.bin", "");
    Publish("dl/whole.bin", std::string(3000, 'a'));
    Publish("dl/under_score.bin", "underscore");
    const struct {
        const char* what;
        QString url;
        LONG expected;
        BOOL result;
        size_t kept;
    } cases[] = {
        {"empty file", SiteUrl("dl/empty.bin"), 0, TRUE, 0},
        {"whole file", SiteUrl("dl/whole.bin"), 3000, TRUE, 3000},
        {"\"!_\" asks for \"_\"", SiteUrl("dl/under!_score.bin"), 10, TRUE, 10},
        {"error page", SiteUrl("dl/missing.bin"), 0, FALSE, 0},
        {"larger than the list says", SiteUrl("dl/whole.bin"), 2999, FALSE, 0},
        {"surplus bytes", PeerUrl("/surplus"), 1000, TRUE, 1000},
        {"no Content-Length", PeerUrl("/nolength"), 1000, FALSE, 1000},
        {"cut transfer", PeerUrl("/drop"), 1000, FALSE, 500},
        {"4 GB announced", PeerUrl("/huge"), 1000, FALSE, 0},
        {"dead server", u"http://127.0.0.1:1/file.bin"_qs, 1000, FALSE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer starts filled, so that a kept size of 0 shows it was emptied and not just
        // left alone.
        std::string out = "previous";
        BOOL result = FALSE;
        // None of these cases may end by waiting for a stall timeout; the failures have to be
        // noticed at once.
        EXPECT_LT(Timed(c.url, out, result, c.expected, 0), 5.0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.size(), c.kept);
    }
    EXPECT_NE(std::string(s_peer->Received()).find("GET /surplus"), std::string::npos);
    const auto requests = Web().Requests();
    // The address contained "!_", so this shows that the plain underscore was asked for on the
    // wire and not merely that ten bytes came back.
    EXPECT_NE(std::find_if(requests.cbegin(), requests.cend(),
                           [](const std::string& r) { return r.rfind("GET /dl/under_score.bin", 0) == 0; }),
              requests.cend());
}

TEST_F(Downloader, StalledServerFailsAndShowsWhy)
{
    UpgradeGrab grab;
    // In milliseconds: the silent peer should be given up after about one second, and the check
    // below allows up to four.
    grab.SetStallTimeout(1000);
    QLabel status;
    std::string out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(grab.GetFile(PeerUrl("/silent"), out, QString(), &status, nullptr, QString(), 100, 0));
    EXPECT_LT(SecondsSince(start), 4.0);
    EXPECT_TRUE(status.text().contains(u"timed out"_qs)) << status.text().toStdString();

    // Uses the same downloader and label again, so the message about the refused connection must
    // replace the one about the timeout.
    EXPECT_FALSE(grab.GetFile(u"http://127.0.0.1:1/x"_qs, out, QString(), &status, nullptr, QString(), 100, 0));
    EXPECT_TRUE(status.text().contains(u"connect"_qs, Qt::CaseInsensitive)) << status.text().toStdString();
}

TEST_F(Downloader, ProgramProxyCarriesTheRequestWhenSetWhole)
{
    Publish("dl/proxied.bin", "through the proxy");
    // Writes the settings, fetches the file once and returns how many requests the proxy logged
    // meanwhile. The fetch has to succeed either way, so a result of 0 means that it went directly
    // to the server. The 17 is the length of "through the proxy".
    const auto fetchedThroughProxy = [](const QString& use, const QString& port) {
        WriteRegString(u"PROXY_USE", use, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"PROXY_SERVER", u"127.0.0.1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"PROXY_PORT", port, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        const size_t before = Proxy().Requests().size();
        UpgradeGrab grab;
        // The registry values take effect on a downloader only through this call, so it has to
        // follow the writes and precede the fetch.
        ApplyProxySettings(grab);
        std::string out;
        EXPECT_TRUE(grab.GetFile(SiteUrl("dl/proxied.bin"), out, QString(), nullptr, nullptr, QString(), 17, 0));
        return Proxy().Requests().size() - before;
    };
    const QString port = QString::number(Proxy().Port());
    EXPECT_EQ(fetchedThroughProxy(u"1"_qs, port), 1u);
    EXPECT_EQ(fetchedThroughProxy(u"0"_qs, port), 0u);
    // Switched on but with port 0, the proxy counts as not set, and the file is fetched directly
    // instead of failing.
    EXPECT_EQ(fetchedThroughProxy(u"1"_qs, u"0"_qs), 0u);
    // The registry outlives the test, and later tests would otherwise go through the proxy.
    WriteRegString(u"PROXY_USE", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

TEST_F(Downloader, SpeedLimitOfTheRunAndTheFile)
{
    // 240 KB: 2 s at 120 kb/s, 3 s at 100 kb/s (the rate counts whole seconds).
    Publish("dl/limited.bin", std::string(240 * 1024, 'l'));
    // In the background a user limit of 0 lifts the limit altogether, even where the file asks for
    // 120. A user limit of 100 below the file's 120 wins: 240 / 100 is 2.4, counted as 3 seconds.
    // In the foreground the user limit is ignored, so 120 gives 2 seconds and a file limit of 0
    // gives full speed.
    const struct {
        bool background;
        LONG userLimit;
        LONG fileLimit;
        double atLeast;
        double below;
    } cases[] = {
        {true, 0, 120, 0.0, 1.5},   {true, 200, 120, 1.9, 2.9}, {true, 100, 120, 2.9, 3.9},
        {false, 100, 120, 1.9, 2.9}, {false, 100, 0, 0.0, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.background << " user " << c.userLimit << " file " << c.fileLimit);
        DownloadRun::Current().background = c.background;
        DownloadRun::Current().backgroundLimit = c.userLimit;
        std::string out;
        BOOL result = FALSE;
        const double seconds = Timed(SiteUrl("dl/limited.bin"), out, result, 240 * 1024, c.fileLimit);
        EXPECT_TRUE(result);
        EXPECT_GE(seconds, c.atLeast);
        EXPECT_LT(seconds, c.below);
    }
    DownloadRun::Current().background = false;
    // 400 KB at 100 fill exactly four seconds, so rounding up must not add a fifth.
    Publish("dl/400k.bin", std::string(400 * 1024, 'f'));
    std::string out;
    BOOL result = FALSE;
    const double seconds = Timed(SiteUrl("dl/400k.bin"), out, result, 400 * 1024, 100);
    EXPECT_TRUE(result);
    EXPECT_GE(seconds, 3.9);
    EXPECT_LT(seconds, 4.9);
}

TEST_F(Downloader, BackgroundProgressGoesToTheTray)
{
    Publish("dl/tray.bin", std::string(64 * 1024, 't'));
    QSystemTrayIcon tray;
    DownloadRun& run = DownloadRun::Current();
    run.background = true;
    // The run only borrows the icon, which is a local of this test. Progress goes to its tooltip
    // because background is set.
    run.trayIcon = &tray;
    std::string out;
    BOOL result = FALSE;
    Timed(SiteUrl("dl/tray.bin"), out, result, 64 * 1024, 0);
    EXPECT_TRUE(result);
    EXPECT_EQ(run.progressText, u"file.bin - 100.0%"_qs);
    EXPECT_EQ(tray.toolTip(), u"Live-update of Calvoro\nfile.bin - 100.0%"_qs);

    // Within a second the rate is not told; a long name is cut to the tray's 63 characters.
    const QString longName(80, u'n');
    UpgradeGrab grab;
    // The heading with its line break takes 23 characters, which leaves at most 40 of the 80 for
    // the name.
    grab.GetFile(SiteUrl("dl/tray.bin"), out, QString(), nullptr, nullptr, longName, 64 * 1024, 0);
    EXPECT_EQ(tray.toolTip().size(), 63);
}

TEST_F(Downloader, AbortStopsTheTransferAndEmptiesTheBar)
{
    Publish("dl/slow.bin", std::string(240 * 1024, 's'));
    // Tells the run the total number of bytes, against which the bar's progress is measured.
    DownloadRun::Current().Begin(240 * 1024);
    QProgressBar bar;
    // The timer can fire only if GetFile keeps handling events while it transfers. At the limit of
    // 10 the 240 KB would take some 24 seconds, so an end within 1.5 shows that the flag was
    // noticed.
    QTimer::singleShot(300, [] { DownloadRun::Current().abort = true; });
    UpgradeGrab grab;
    std::string out;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(grab.GetFile(SiteUrl("dl/slow.bin"), out, QString(), nullptr, &bar, u"slow.bin"_qs, 240 * 1024, 10));
    EXPECT_LT(SecondsSince(start), 1.5);
    EXPECT_EQ(bar.value(), 0);
    // The downloader leaves the flag set, so that a caller working through several files can see
    // that the whole run was stopped.
    EXPECT_TRUE(DownloadRun::Current().abort);
}

// Starts each test with a valid list on the server and no stored date. The clock is fixed because
// the weekday decides whether an unchanged list is fetched again.
class ListRefresh : public UpgradeTest {
protected:
    void SetUp() override
    {
        UpgradeTest::SetUp();
        Clock::SetNow(WednesdayMs());
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD_IGNORE", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD", u""_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        PublishList(m_published);
        // Marked again after publishing, so the log holds only what the test itself causes.
        Web().MarkLogs();
    }

    // Puts the same list on the server twice, deflated as .dat3 and plain as .dat2. Both
    // signatures are made over the plain text, so the signature can be checked only after
    // unpacking. The server takes Last-Modified from the file time, which is set a month back by
    // the real clock, not by the fixed one.
    static void PublishList(const std::string& list)
    {
        for (const auto& [name, content] : {std::pair {std::string("Live_update.dat3"), Deflate(list)},
                                            std::pair {std::string("Live_update.dat2"), list}}) {
            Publish(kListFolder + name, content);
            Publish(kListFolder + name + ".sig", Sign(list));
            std::filesystem::last_write_time(Web().DocumentRoot() + "/" + kListFolder + name,
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 30));
        }
    }
    // Returns the date just as the server words it, since the stored value is compared as text.
    // Only the file's data is asked for, not its content.
    static QString ServerLastModified()
    {
        UpgradeGrab grab;
        QString lastModified;
        LONG length = 0;
        LONG status = 0;
        EXPECT_TRUE(grab.QueryFileInfo(SiteUrl(kListFolder + "Live_update.dat2"), lastModified, length, status,
                                       QString(), nullptr));
        return lastModified;
    }
    static QString StoredLastModified()
    {
        return GetRegString(u"UPGRADE_LU_FILE_LAST_MOD", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }

    const std::string m_published = FullList(1, "[FILE_1]\nNAME=a.txt\nPATH=\\\nVERSION=1\n");
};

// An unchanged date saves the download on a Monday but not on a Tuesday, and not when
// UPGRADE_LU_FILE_LAST_MOD_IGNORE is 1. A different or empty stored date always leads to a
// download here. After each case the stored date equals the server's.
TEST_F(ListRefresh, DownloadsWhenTheServersCopyMayBeNewer)
{
    const QString current = ServerLastModified();
    const QString older = u"Sun, 01 Jan 2023 00:00:00 GMT"_qs;
    const struct {
        const char* what;
        QString stored;
        int64_t now;
        const char* ignore;
        bool downloads;
        QString storedAfter;
    } cases[] = {
        {"unchanged on a Monday", current, WednesdayMs(-2), "0", false, current},
        {"unchanged on a Tuesday", current, WednesdayMs(-1), "0", true, current},
        {"unchanged, dates ignored", current, WednesdayMs(), "1", true, current},
        {"changed", older, WednesdayMs(), "0", true, current},
        {"never stored", u""_qs, WednesdayMs(), "0", true, current},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(DataFile(u"Live_update.dat2"_qs), "old copy");
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD", c.stored, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD_IGNORE", QString::fromLatin1(c.ignore), CALVORO_MAIN_KEY,
                       HKEY_CURRENT_USER);
        Clock::SetNow(c.now);
        Web().MarkLogs();
        // Succeeds also when nothing had to be fetched, so TRUE means that the local list is
        // usable and not that it is new.
        EXPECT_TRUE(RefreshLiveUpdateList(nullptr));
        EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat2"_qs)), c.downloads ? m_published : "old copy");
        EXPECT_EQ(Fetched(), c.downloads ? std::vector<std::string> {"/misc/live_update/Live_update.dat3"}
                                         : std::vector<std::string> {});
        EXPECT_EQ(StoredLastModified(), c.storedAfter);
    }
}

// The lists without end marker or banner are signed correctly, so it is the check of their form
// that must refuse them. A list that unpacks but fails a check ends the refresh; only one that
// does not unpack leads on to .dat2.
TEST_F(ListRefresh, OnlyAWholeSignedListReplacesTheCopy)
{
    // Twelve characters off the end are enough to lose the end marker.
    const std::string cut = m_published.substr(0, m_published.size() - 12);
    const std::string noBanner = m_published.substr(m_published.find("[COMMON]"));
    const struct {
        const char* what;
        std::string dat3;
        std::string signature;
        std::vector<std::string> fetched;
    } cases[] = {
        {"no end marker", Deflate(cut), Sign(cut), {"/misc/live_update/Live_update.dat3"}},
        {"no banner", Deflate(noBanner), Sign(noBanner), {"/misc/live_update/Live_update.dat3"}},
        {"unsigned", Deflate(m_published), "", {"/misc/live_update/Live_update.dat3"}},
        {"signed by another key", Deflate(m_published), SignWithOtherKey(m_published),
         {"/misc/live_update/Live_update.dat3"}},
        // A compressed list that does not unpack leads to the plain one, here an error page.
        {"broken .dat3, no .dat2", "not zlib", Sign(m_published),
         {"/misc/live_update/Live_update.dat3", "/misc/live_update/Live_update.dat2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores both lists and their signatures, since the case before may have replaced or
        // removed some of them.
        PublishList(m_published);
        Publish(kListFolder + "Live_update.dat3", c.dat3);
        if (c.signature.empty())
            Unpublish(kListFolder + "Live_update.dat3.sig");
        else
            Publish(kListFolder + "Live_update.dat3.sig", c.signature);
        // Two expected fetches mark the case that goes on to the plain list, which is then taken
        // away so that the refresh still fails.
        if (c.fetched.size() == 2)
            Unpublish(kListFolder + "Live_update.dat2");
        WriteFile(DataFile(u"Live_update.dat2"_qs), "old copy");
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD", u"Sun, 01 Jan 2023 00:00:00 GMT"_qs, CALVORO_MAIN_KEY,
                       HKEY_CURRENT_USER);
        Web().MarkLogs();
        EXPECT_FALSE(RefreshLiveUpdateList(nullptr));
        EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat2"_qs)), "old copy");
        EXPECT_EQ(Fetched(), c.fetched);
        // A failed refresh clears the stored date. Otherwise the next one could find the dates
        // equal and stay with the old copy.
        EXPECT_EQ(StoredLastModified(), u""_qs);
    }
    // Without a compressed list the plain one serves.
    PublishList(m_published);
    Unpublish(kListFolder + "Live_update.dat3");
    // With no local copy left, the content checked below can only come from this refresh.
    QFile::remove(DataFile(u"Live_update.dat2"_qs));
    EXPECT_TRUE(RefreshLiveUpdateList(nullptr));
    EXPECT_EQ(ReadFile(DataFile(u"Live_update.dat2"_qs)), m_published);
}

// Each test starts with an empty staging folder. The second server plays the preferred server and
// is shared by the suite, so its log is marked for each test like that of the site.
class Staging : public UpgradeTest {
protected:
    static void SetUpTestSuite()
    {
        s_mirror = new LighttpdServer;
        ASSERT_TRUE(s_mirror->Start()) << s_mirror->LogText();
    }
    static void TearDownTestSuite()
    {
        delete s_mirror;
    }
    void SetUp() override
    {
        UpgradeTest::SetUp();
        QDir(UpgradeFolders::Staging()).removeRecursively();
        EnsureFolderPath(UpgradeFolders::Staging(), FALSE);
        s_mirror->MarkLogs();
    }

    // An entry of the list with its file published on the site (signed over content).
    static CUpdateData Entry(const QString& name, const QString& path, const std::string& content,
                             const std::string& served = {})
    {
        // If served is given, the site delivers it while the signature still covers content. This
        // makes either a tampered file or, with deflated bytes, a compressed one. The entry's size
        // counts the served bytes in both cases.
        const std::string onSite = served.empty() ? content : served;
        CUpdateData entry;
        entry.name = name;
        entry.path = path;
        entry.version = 3;
        entry.size = LONG(onSite.size());
        const std::string file = SitePath(entry);
        Publish(file, onSite);
        Publish(file + ".sig", Sign(content));
        return entry;
    }
    // Where the entry's file lies below a server's document root.
    static std::string SitePath(const CUpdateData& entry)
    {
        // Cuts the site address and the slash after it from the download address, so a root file
        // gives misc/live_update/Readme.txt. Name, path and sizeNT have to be set first, as the
        // address depends on them.
        return entry.GetDownloadUrl(FALSE).mid(UpdateSource::Site().size() + 1).toStdString();
    }
    static std::string Staged(const CUpdateData& entry)
    {
        return ReadFile(StagingDownloader::StagedPath(entry));
    }
    // Reads file and signature back from disk, so it checks what was really stored for the later
    // installation step.
    static bool SignatureBesideIsValid(const CUpdateData& entry)
    {
        const QString staged = StagingDownloader::StagedPath(entry);
        return DetachedSignature::Verify(ReadFile(staged),
                                         QString::fromStdString(ReadFile(StagingDownloader::SignaturePath(staged))),
                                         UpdateSource::PublisherKey());
    }
    // Uses the same relative path as on the site. The signature matches whatever content is given,
    // so a mirror file of the wrong length is refused for its size and not for its signature.
    static void PublishOnMirror(const CUpdateData& entry, const std::string& content)
    {
        const std::string file = s_mirror->DocumentRoot() + "/" + SitePath(entry);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << content;
        std::ofstream(file + ".sig", std::ios::binary) << Sign(content);
    }

    static LighttpdServer* s_mirror;
};
LighttpdServer* Staging::s_mirror = nullptr;

TEST_F(Staging, FilesLandUnderTheirPathsWithTheirSignatures)
{
    const std::string dictionary(5000, 'd');
    const struct {
        const char* what;
        CUpdateData entry;
        std::string content;
        QString place;
    } cases[] = {
        {"root", Entry(u"Readme.txt"_qs, u"\\"_qs, "read me"), "read me", u"/Readme.txt"_qs},
        {"nested", Entry(u"English_Main.dic"_qs, u"\\COM_modules\\Dictionaries\\"_qs, "dic"), "dic",
         u"/COM_modules/Dictionaries/English_Main.dic"_qs},
        {"compressed", Entry(u"Big.dic"_qs, u"\\COM_modules\\"_qs, dictionary, Deflate(dictionary)), dictionary,
         u"/COM_modules/Big.dic"_qs},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        // Only the dictionary has 5000 bytes, so this marks just the compressed case. The loop
        // works on a copy, which is why the size in the table can still be checked afterwards.
        c.entry.zipped = c.content.size() == 5000;
        StagingDownloader downloader(nullptr, nullptr);
        ASSERT_TRUE(downloader.DownloadToStaging(c.entry));
        EXPECT_EQ(StagingDownloader::StagedPath(c.entry), UpgradeFolders::Staging() + c.place);
        EXPECT_EQ(Staged(c.entry), c.content);
        EXPECT_TRUE(SignatureBesideIsValid(c.entry));
    }
    // The compressed file's SIZE counted the bytes on the site, not the unpacked ones.
    EXPECT_NE(cases[2].entry.size, 5000);
    EXPECT_TRUE(m_presenter.Shown().isEmpty());
}

// A wrong size on the preferred server is no failure yet: the file is fetched once there and then
// once from the site, without a message. The counts leave out signature requests, so they are
// numbers of files.
TEST_F(Staging, PreferredServerFirstAndTheSiteWhenItsSizeIsWrong)
{
    const CUpdateData plain = Entry(u"Calendar.dll"_qs, u"\\plugins\\"_qs, "calendar v3");
    const struct {
        const char* what;
        const char* onMirror;
        bool preferred;
        size_t fromMirror;
        size_t fromSite;
    } cases[] = {
        {"mirror serves it", "calendar v3", true, 1, 0},
        {"mirror's size is wrong", "calendar v3 and more", true, 1, 1},
        {"no preferred server", "calendar v3", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CUpdateData entry = plain;
        if (c.preferred)
            entry.preferredServer = QString::fromStdString(s_mirror->BaseUrl());
        PublishOnMirror(entry, c.onMirror);
        Web().MarkLogs();
        s_mirror->MarkLogs();
        StagingDownloader downloader(nullptr, nullptr);
        ASSERT_TRUE(downloader.DownloadToStaging(entry));
        EXPECT_EQ(Staged(entry), "calendar v3");
        EXPECT_TRUE(SignatureBesideIsValid(entry));
        EXPECT_EQ(Fetched(*s_mirror).size(), c.fromMirror);
        EXPECT_EQ(Fetched().size(), c.fromSite);
    }
}

// "good" and "evil" have the same length, so the size check lets the tampered files through and
// the signature has to stop them. A foreground failure shows one box, a background failure none.
// In both cases neither the file nor its signature may remain.
TEST_F(Staging, BadFilesNeverStayAndFailTheEntry)
{
    const struct {
        const char* what;
        CUpdateData entry;
        const char* signature;
        bool background;
        bool message;
    } cases[] = {
        {"tampered library", Entry(u"Tesselin.dll"_qs, u"\\COM_modules\\"_qs, "good", "evil"), "", false, true},
        {"tampered language file", Entry(u"English.lan"_qs, u"\\LANGUAGES\\"_qs, "good", "evil"), "", false, true},
        {"unsigned", Entry(u"Unsigned.txt"_qs, u"\\"_qs, "text"), "none", false, true},
        {"signed by another key", Entry(u"Stranger.txt"_qs, u"\\"_qs, "text"), "other", false, true},
        {"wrong size", Entry(u"Short.txt"_qs, u"\\"_qs, "text"), "", false, true},
        {"tampered, in the background", Entry(u"Quiet.dll"_qs, u"\\"_qs, "good", "evil"), "", true, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = SitePath(c.entry);
        if (std::string(c.signature) == "none")
            Unpublish(file + ".sig");
        if (std::string(c.signature) == "other")
            Publish(file + ".sig", SignWithOtherKey("text"));
        // The size becomes 5 for a file of 4 bytes whose signature is valid, so only the size can
        // be the reason for refusing it.
        if (std::string(c.what) == "wrong size")
            c.entry.size += 1;
        DownloadRun::Current().background = c.background;
        const int boxes = int(m_presenter.Shown().size());
        // The answer has to be scripted before the download, because the box opens inside that
        // call.
        if (c.message)
            m_presenter.AnswerNextBox(IDOK);
        StagingDownloader downloader(nullptr, nullptr);
        EXPECT_FALSE(downloader.DownloadToStaging(c.entry));
        EXPECT_FALSE(QFile::exists(StagingDownloader::StagedPath(c.entry)));
        EXPECT_FALSE(QFile::exists(StagingDownloader::SignaturePath(StagingDownloader::StagedPath(c.entry))));
        // Nor anything written on the way, under any name.
        const QFileInfo staged(StagingDownloader::StagedPath(c.entry));
        // The pattern takes the file name plus anything after it, so a partial file with an added
        // ending would be found too.
        EXPECT_EQ(QDir(staged.path()).entryList({staged.fileName() + u"*"_qs}, QDir::Files), QStringList());
        ASSERT_EQ(m_presenter.Shown().size(), boxes + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_TRUE(m_presenter.Shown().last().startsWith(
                u"box|Live-update of Calvoro|The download of the update failed."_qs))
                << m_presenter.Shown().last().toStdString();
        }
    }
    DownloadRun::Current().background = false;
    // A dead server fails quietly; a name from elsewhere never leaves the staging folder.
    WriteRegString(UpdateSource::kSiteValue, u"http://127.0.0.1:1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CUpdateData dead;
    dead.name = u"Dead.txt"_qs;
    dead.path = u"\\"_qs;
    dead.size = 4;
    StagingDownloader downloader(nullptr, nullptr);
    EXPECT_FALSE(downloader.DownloadToStaging(dead));
    // The address must point to the live server again before Entry, which derives the place to
    // publish from it.
    WriteRegString(UpdateSource::kSiteValue, QString::fromStdString(Web().BaseUrl()), CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);
    CUpdateData escaping = Entry(u"escape.txt"_qs, u"\\"_qs, "text");
    // Changed only after publishing, so the file and its signature exist on the site and the path
    // alone is wrong.
    escaping.path = u"\\..\\..\\"_qs;
    EXPECT_FALSE(downloader.DownloadToStaging(escaping));
    EXPECT_FALSE(QFile::exists(UpgradeFolders::Staging() + u"/../../escape.txt"_qs));
    // Covers the two quiet failures above as well: no box was scripted for them, so one that
    // appeared would be counted here.
    EXPECT_EQ(m_presenter.Unscripted(), 0);
}

// Same.txt is installed at version 3 and therefore not offered, which leaves New.txt as the only
// file to stage. StageUpdateList does not write the staged list itself; the caller does so with
// WriteStagedList, and only after success, so a list in the staging folder stands for a complete
// set of files.
TEST_F(Staging, RunStagesTheUpdateListAndWritesItsListLast)
{
    WriteIni(m_install + u"/Live_update.dat"_qs, "[COMMON]\nNO_OF_FILES=1\n[FILE_1]\nNAME=Same.txt\nPATH=\\\nVERSION=3\n");
    for (const auto& [name, content] : {std::pair {"Same.txt", "same"}, std::pair {"New.txt", "new"}}) {
        Publish(kListFolder + name, content);
        Publish(kListFolder + name + std::string(".sig"), Sign(content));
    }
    WriteFile(DataFile(u"Live_update.dat2"_qs),
              FullList(2, "[FILE_1]\nNAME=Same.txt\nPATH=\\\nVERSION=3\nSIZE=4\n"
                          "[FILE_2]\nNAME=New.txt\nPATH=\\\nVERSION=1\nSIZE=3\nCOM_REG_IT=1\n"));
    CUpdateApp app;
    app.BuildUpdateList();
    QLabel status;
    QProgressBar bar;
    QLabel name;
    ASSERT_TRUE(app.StageUpdateList(&status, &bar, &name));
    EXPECT_EQ(bar.value(), 100);
    EXPECT_EQ(name.text(), u"New.txt"_qs);
    // The staged file now counts as installed at its version.
    EXPECT_EQ(std::count_if(app.InstalledList().cbegin(), app.InstalledList().cend(),
                            [](const CUpdateData& entry) { return entry.name == u"New.txt"_qs && entry.version == 1; }),
              1);
    ASSERT_TRUE(WriteStagedList(app.UpdateList()));
    const IniProfile staged(UpgradeFolders::Staging() + u"/Live_update.dat"_qs);
    EXPECT_EQ(staged.GetString(u"COMMON"_qs, u"NO_OF_FILES"_qs), u"1"_qs);
    // New.txt is not marked as optional, so it belongs to the package and needs the admin flag.
    EXPECT_EQ(staged.GetString(u"COMMON"_qs, u"NEED_ADMIN"_qs), u"1"_qs);
    EXPECT_EQ(staged.GetString(u"FILE_1"_qs, u"NAME"_qs), u"New.txt"_qs);
    EXPECT_EQ(staged.GetString(u"FILE_1"_qs, u"COM_REG_IT"_qs), u"1"_qs);

    // A failed entry is marked and no list is written.
    QFile::remove(UpgradeFolders::Staging() + u"/Live_update.dat"_qs);
    // Only the signature goes; the file itself can still be fetched, yet the entry has to fail.
    Unpublish(kListFolder + "New.txt.sig");
    m_presenter.AnswerNextBox(IDOK);
    EXPECT_FALSE(app.StageUpdateList(&status, &bar, &name));
    EXPECT_TRUE(app.UpdateList()[0].downloadFailed);
    EXPECT_FALSE(QFile::exists(UpgradeFolders::Staging() + u"/Live_update.dat"_qs));
}

// Match.txt agrees and gets no box. Variant.dll is compared by its .nt form, 11 in the list
// against 10 real bytes, although the plain file would fit SIZE. Mirror.dic fits on its preferred
// server, whatever the site holds. Gone.txt lies on a server that does not answer, which is not
// reported as a difference.
TEST_F(Staging, VerifyShowsEverySizeThatDiffers)
{
    Publish(kListFolder + "Match.txt", "12345");
    Publish(kListFolder + "Differs.txt", "123456");
    Publish("plugins/Variant.dll", "plain");
    Publish("plugins/Variant.dll.nt", "nt variant");
    Publish(kListFolder + "COM_modules/Dictionaries/Mirror.dic", "wrong on the site");
    const std::string mirror = s_mirror->BaseUrl();
    // Name and path are enough here, since the place on the mirror is derived from them and the
    // mirror's size is not taken from this entry.
    PublishOnMirror([] {
        CUpdateData entry;
        entry.name = u"Mirror.dic"_qs;
        entry.path = u"\\COM_modules\\Dictionaries\\"_qs;
        return entry;
    }(), "dic");
    WriteFile(DataFile(u"Live_update.dat2"_qs),
              FullList(5, "[FILE_1]\nNAME=Match.txt\nPATH=\\\nSIZE=5\n"
                          "[FILE_2]\nNAME=Differs.txt\nPATH=\\\nSIZE=5\n"
                          "[FILE_3]\nNAME=Variant.dll\nPATH=\\plugins\\\nSIZE=5\nSIZE_NT=11\n"
                          "[FILE_4]\nNAME=Mirror.dic\nPATH=\\COM_modules\\Dictionaries\\\nSIZE=3\nPREFERED_SERVER=" +
                              mirror + "\n[FILE_5]\nNAME=Gone.txt\nPATH=\\\nSIZE=3\nPREFERED_SERVER=http://127.0.0.1:1\n"));
    // Two differences and the closing message make three boxes.
    for (int i = 0; i < 3; ++i)
        m_presenter.AnswerNextBox(IDOK);
    CUpdateApp app;
    app.VerifyDownloadSizes();
    const QString site = QString::fromStdString(Web().BaseUrl());
    // Comparing the whole record also fixes the order of the boxes and rules out a further one.
    EXPECT_EQ(m_presenter.Shown(),
              (QStringList {u"box||Different size:\n%1/misc/live_update/Differs.txt\n\nLive_update.dat2: 5\nReal size: 6|0"_qs.arg(site),
                            u"box||Different size:\n%1/plugins/Variant.dll.nt\n\nLive_update.dat2: 11\nReal size: 10|0"_qs.arg(site),
                            u"box||Verify done!|0"_qs}));
}
} // namespace
