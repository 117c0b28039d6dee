/*
 * Runs the real upgrade executable as a child process and judges it by what it leaves on disk. The
 * fixtures prepare an install folder and a list of signed files on a test web server; a test then
 * starts the program, lets it end or kills it, and inspects the staging folder and the installed
 * files. Settings reach the child through the current user's registry values, since the two
 * processes share no memory. The staging folder is the shared state: what one run leaves there is
 * what the next one finds.
 */
#include "ListFixtures.h"

#include "modules/common/tests/DownloadTestServers.h"

#include "upgrade/CUpdateApp.h"
#include "upgrade/LiveUpdateList.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/IniProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/DetachedSignature.h"
#include "foundation/http/UpdateSource.h"
#include "foundation/SingleInstanceLock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

using namespace DownloadTest;
using namespace ListFixtures;
using namespace LiveUpdate;

namespace {
const std::string kListFolder = "misc/live_update/";

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every file below the folder with its bytes.
std::map<QString, std::string> Snapshot(const QString& folder)
{
    // Keyed by path, so two snapshots compare equal whatever order the folder is walked in; an
    // added, removed or altered file makes them differ, while an empty folder goes unnoticed.
    std::map<QString, std::string> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = ReadFile(path);
    }
    return files;
}

class UpgradeProgram : public testing::Test {
protected:
    void SetUp() override
    {
        m_install = MakeInstallFolder();
        UseLanguageFile(u"English.lan"_qs);
        WriteRegString(u"UPGRADE_LU_FILE_LAST_MOD_IGNORE", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        m_staging = UpgradeFolders::Staging();
    }

    // Runs the program to its end (or kills it after killAfterMs); false when it could not
    // start or did not end within a minute.
    static bool Run(const QString& argument, int killAfterMs = -1, const QString& program = QStringLiteral(UPGRADE_PROGRAM))
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, {argument});
        if (!process.waitForStarted(10000))
            return false;
        // A negative delay means no kill. With 0 the wait returns at once and the program is
        // killed right after its start. kill() gives the program no chance to clean up, which is
        // what an interrupted run has to survive.
        if (killAfterMs >= 0 && !process.waitForFinished(killAfterMs))
            process.kill();
        // waitForFinished returns false for a process that has already ended, so the state is
        // asked first. The exit code is not looked at: a killed or crashed program also gives
        // true.
        return process.state() == QProcess::NotRunning || process.waitForFinished(60000);
    }

    QString m_install;
    QString m_staging;
};

// Published files for the staging runs: name, list path and content, one of them compressed
// on the site.
struct PublishedFile {
    const char* name;
    const char* path;
    std::string content;
    bool zipped;
};

class StagingRuns : public UpgradeProgram {
protected:
    void SetUp() override
    {
        UpgradeProgram::SetUp();
        m_files = {
            {"Calvoro", "\\", std::string(300 * 1024, 'c'), false},
            {"Calendar.dll", "\\plugins\\", std::string(200 * 1024, 'p'), false},
            {"English.lan", "\\LANGUAGES\\", std::string(60 * 1024, 'l'), false},
            {"English_Main.dic", "\\COM_modules\\Dictionaries\\", std::string(400 * 1024, 'd'), true},
            {"Tesselin.dll", "\\COM_modules\\", std::string(250 * 1024, 't'), false},
        };
        std::string sections;
        int number = 0;
        for (const PublishedFile& file : m_files) {
            const std::string served = file.zipped ? Deflate(file.content) : file.content;
            CUpdateData entry;
            entry.name = QString::fromLatin1(file.name);
            entry.path = QString::fromLatin1(file.path);
            // The program's own URL rule decides where a file is published. Cutting the site and
            // the slash after it leaves the path on the server: for a site of 21 characters the
            // first 22 are dropped.
            const std::string at = entry.GetDownloadUrl(FALSE).mid(UpdateSource::Site().size() + 1).toStdString();
            Publish(at, served);
            // Signed over the unpacked content, not the served bytes, because CheckStagedList
            // verifies the staged, unpacked file against the signature.
            Publish(at + ".sig", Sign(file.content));
            // SIZE is the length of the served bytes: for the zipped dictionary the compressed
            // length, not 409600.
            sections += "[FILE_" + std::to_string(++number) + "]\nNAME=" + file.name + "\nPATH=" + file.path +
                "\nVERSION=2\nSIZE=" + std::to_string(served.size()) + (file.zipped ? "\nZIP=1\n" : "\n");
        }
        const std::string list = FullList(number, sections);
        for (const auto& [name, content] : {std::pair {std::string("Live_update.dat3"), Deflate(list)},
                                            std::pair {std::string("Live_update.dat2"), list}}) {
            Publish(kListFolder + name, content);
            Publish(kListFolder + name + ".sig", Sign(list));
        }
        // What is installed now: every file at version 1, which the runs must never touch.
        std::string installed;
        number = 0;
        for (const PublishedFile& file : m_files) {
            installed += "[FILE_" + std::to_string(++number) + "]\nNAME=" + file.name + "\nPATH=" + file.path +
                "\nVERSION=1\n";
            WriteFile(m_install + QString::fromLatin1(file.path).replace(u'\\', u'/') + QString::fromLatin1(file.name),
                      "installed " + std::string(file.name));
        }
        // The count is written out and has to match the number of entries in m_files.
        WriteIni(m_install + u"/Live_update.dat"_qs, "[COMMON]\nNO_OF_FILES=5\n" + installed);
    }

    // A staged list, when there is one, names only whole files that carry a valid signature
    // beside them; the number of files it names.
    int CheckStagedList()
    {
        // No list is a valid outcome, namely a run cut before it was written, and counts as 0
        // files.
        const QString listPath = m_staging + u"/Live_update.dat"_qs;
        if (!QFile::exists(listPath))
            return 0;
        CUpdateDataArray staged;
        ReadLiveUpdateList(staged, listPath);
        for (const CUpdateData& entry : staged) {
            const QString path = m_staging + entry.RelativeFolder() + entry.name;
            const auto published = std::find_if(m_files.cbegin(), m_files.cend(), [&](const PublishedFile& file) {
                return entry.name == QString::fromLatin1(file.name);
            });
            // ASSERT_NE would need a void function, so the failure is recorded here and the check
            // below keeps the end iterator from being dereferenced.
            EXPECT_NE(published, m_files.cend());
            if (published == m_files.cend())
                continue;
            const std::string bytes = ReadFile(path);
            EXPECT_EQ(bytes.size(), published->content.size()) << path.toStdString();
            EXPECT_TRUE(bytes == published->content) << path.toStdString();
            EXPECT_TRUE(DetachedSignature::Verify(bytes, QString::fromStdString(ReadFile(path + u".sig"_qs)),
                                                  UpdateSource::PublisherKey()))
                << path.toStdString();
        }
        return int(staged.size());
    }

    std::vector<PublishedFile> m_files;
};

TEST_F(StagingRuns, KilledRunsNeverLeaveAListOfMissingOrPartialFiles)
{
    const auto installed = Snapshot(m_install);
    // A whole run first: every file is staged and listed. The hidden wizard then shows its
    // balloon at the tray and waits for the user to close it.
    const auto start = std::chrono::steady_clock::now();
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(UPGRADE_PROGRAM), {u"1"_qs});
        ASSERT_TRUE(process.waitForStarted(10000));
        // The list is the signal that staging is complete; the loop looks for it every 20 ms and
        // gives up after a minute, in which case the file count below fails.
        while (!QFile::exists(m_staging + u"/Live_update.dat"_qs) && SecondsSince(start) < 60)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(process.state(), QProcess::Running) << "the balloon keeps the run";
        process.kill();
        process.waitForFinished(10000);
    }
    const int wholeRunMs = int(SecondsSince(start) * 1000);
    ASSERT_EQ(CheckStagedList(), int(m_files.size()));
    EXPECT_EQ(IniProfile(m_staging + u"/Live_update.dat"_qs).GetString(u"COMMON"_qs, u"NEED_ADMIN"_qs), u"1"_qs);

    // The fixed seed repeats the same random sequence, but the delays scale with the measured run.
    // If that took 1000 ms, they range from 0 to 1200 ms, so about one in six falls after the
    // point where the list was there.
    std::mt19937 random(52);
    std::uniform_int_distribution<int> moment(0, wholeRunMs + wholeRunMs / 5);
    int listed = 0;
    // Staging is not cleaned between rounds: a run starts on what the one before it left, complete
    // or cut short.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Run(u"1"_qs, moment(random)));
        listed += CheckStagedList() > 0 ? 1 : 0;
        if (HasFailure())
            break;
    }
    EXPECT_EQ(Snapshot(m_install), installed);
    // Some runs were cut before their list and some got to it.
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, 200);
}

TEST_F(UpgradeProgram, SecondInstanceWaitsAndLeavesStagingAlone)
{
    SingleInstanceLock first(QString::fromLatin1(CUpdateApp::kInstanceLockName));
    ASSERT_TRUE(first.Acquire());
    WriteFile(m_staging + u"/Live_update.dat"_qs, "staged by the first instance");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run(u"1"_qs));
    const double seconds = SecondsSince(start);
    // The time includes starting and ending the process. Giving up at once would fall below the
    // lower bound; waiting for the lock without limit would pass the upper one.
    EXPECT_GE(seconds, 7.4);
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(ReadFile(m_staging + u"/Live_update.dat"_qs), "staged by the first instance");
}

TEST_F(UpgradeProgram, MergeRunsInTheProgramsFolderAndLeavesStagingAlone)
{
    // The program as installed: the merge works on the folder it runs from.
    const QString program = m_install + u"/Upgrade"_qs;
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPGRADE_PROGRAM), program));
    // The old list knows Calvoro at version 1; the new one raises it to 2 and adds New.dll. The
    // merged list must therefore hold two entries, with FILE_1 at version 2 and New.dll as FILE_2.
    WriteIni(m_install + u"/Live_update.dat"_qs, "[COMMON]\nNO_OF_FILES=1\n[FILE_1]\nNAME=Calvoro\nPATH=\\\nVERSION=1\n");
    WriteFile(m_install + u"/Live_update.dat2"_qs,
              FullList(2, "[FILE_1]\nNAME=Calvoro\nPATH=\\\nVERSION=2\n[FILE_2]\nNAME=New.dll\nPATH=\\plugins\\\n"
                          "VERSION=1\n"));
    WriteFile(m_staging + u"/Live_update.dat"_qs, "staged earlier");
    ASSERT_TRUE(Run(u"instalation_parse_files"_qs, -1, program));
    const IniProfile merged(m_install + u"/Live_update.dat"_qs);
    EXPECT_EQ(merged.GetString(u"COMMON"_qs, u"NO_OF_FILES"_qs), u"2"_qs);
    EXPECT_EQ(merged.GetString(u"FILE_1"_qs, u"VERSION"_qs), u"2"_qs);
    EXPECT_EQ(merged.GetString(u"FILE_2"_qs, u"NAME"_qs), u"New.dll"_qs);
    EXPECT_EQ(ReadFile(m_staging + u"/Live_update.dat"_qs), "staged earlier");

    // Other modes empty the staging folder first; without a list to fetch the background
    // check ends there.
    WriteRegString(UpdateSource::kSiteValue, u"http://127.0.0.1:1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    ASSERT_TRUE(Run(u"1"_qs));
    // The registry value outlives this test, so the site is pointed back at the test server.
    WriteRegString(UpdateSource::kSiteValue, QString::fromStdString(Web().BaseUrl()), CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);
    EXPECT_TRUE(QDir(m_staging).isEmpty());
}
} // namespace
