// Installing staged files: the staged list's cases in the test process, and the helper's
// update mode end to end after Upgrade's engine staged the files from lighttpd, also when
// it is killed at random moments.
#include "install/admin/UpdateSteps.h"
#include "install/admin/tests/HelperFixture.h"
#include "install/common/UpdateTrigger.h"

#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/IniProfile.h"
#include "foundation/RegistryAccess.h"
#include "foundation/http/UpdateSource.h"
#include "modules/common/tests/DownloadTestServers.h"
#include "platform/DialogService.h"
#include "platform/WindowMessages.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"
#include "upgrade/StagingDownloader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>

using namespace HelperFixture;
using DownloadTest::Sign;
using DownloadTest::SignWithOtherKey;

namespace {
// Describes one entry for Stage. The defaults give a present, correctly signed file of version 2
// at the top of the install folder. The cases fill it by position, so in {name, path, version,
// content, false} the last value is signedWell; a new field has to go at the end to keep those
// lists right.
struct StagedFile {
    QString name;
    QString path = u"\\"_qs;
    int version = 2;
    QByteArray content;
    bool signedWell = true;
    bool optional = false;
    // False lists the file but writes neither its bytes nor its signature.
    bool present = true;
};

class StagedInstall : public testing::Test {
protected:
    void SetUp() override
    {
        // The counter gives each case a folder of its own, staged1, staged2 and so on, so files
        // left by one case can't satisfy or break the next.
        const QString root = QString::fromStdString(TestHome::Root()) + u"/staged%1"_qs.arg(++s_case);
        m_context.installFolder = root + u"/Calvoro"_qs;
        m_context.dataFolder = root + u"/data/Calvoro"_qs;
        m_context.user = u"root"_qs;
        m_context.caller = *AdminCaller::FromEnvironment();
        QDir().mkpath(m_context.installFolder);
        QDir().mkpath(m_context.dataFolder);
        GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN));
    }
    QString Staging() const { return m_context.dataFolder + u"/Temp Files/Live Update"_qs; }
    QString Install(const QString& name) const { return m_context.installFolder + u'/' + name; }
    void Stage(const std::vector<StagedFile>& files)
    {
        // The count includes entries whose file is absent, and the sections are numbered from
        // FILE_1.
        QByteArray list = "[COMMON]\r\nNO_OF_FILES=" + QByteArray::number(qsizetype(files.size())) + "\r\n";
        int n = 0;
        for (const StagedFile& file : files) {
            list += "[FILE_" + QByteArray::number(++n) + "]\r\nNAME=" + file.name.toUtf8() + "\r\nPATH="
                + file.path.toUtf8() + "\r\nVERSION=" + QByteArray::number(file.version) + "\r\nCOM_REG_IT=0\r\n"
                + "FILE_IS_NOT_PRESENT_IN_INSTALATION_PACKAGE=" + (file.optional ? "1" : "0") + "\r\n";
            if (!file.present)
                continue;
            // List paths carry a backslash at both ends: "\COM_modules\" with Dict.dll becomes
            // "/COM_modules/Dict.dll" below the staging folder. The copy is needed because replace
            // changes its object and file is const.
            const QString staged = Staging() + QString(file.path).replace(u'\\', u'/') + file.name;
            WriteFile(staged, file.content);
            const std::string_view bytes(file.content.constData(), size_t(file.content.size()));
            // A badly signed file still gets a .sig, so its case meets a signature that doesn't
            // match rather than a missing one.
            WriteFile(staged + u".sig"_qs, QByteArray::fromStdString(file.signedWell ? Sign(bytes) : SignWithOtherKey(bytes)));
        }
        // A second Stage in the same case overwrites the list, but files staged earlier stay in
        // the folder.
        WriteFile(Staging() + u"/Live_update.dat"_qs, list);
    }
    bool ListKept() const { return QFile::exists(Staging() + u"/Live_update.dat"_qs); }

    UpdateContext m_context;
    static inline int s_case = 0;
};
} // namespace

// One list mixes entries to refuse, to skip and to install, which also shows that a refused entry
// doesn't stop the ones after it.
TEST_F(StagedInstall, InstallsVerifiedFilesInOrder)
{
    // The installed list already holds version 9 of newer.dat, so the staged version 5 must not
    // replace it.
    WriteFile(Install(u"Live_update.dat"_qs), "[COMMON]\r\nNO_OF_FILES=1\r\n[FILE_1]\r\nVERSION=9\r\nPATH=\\\r\nNAME=newer.dat\r\n");
    WriteFile(Install(u"newer.dat"_qs), "installed newer");
    Stage({
        {u"unsigned.dll"_qs, u"\\"_qs, 2, "forged", false},
        {u"newer.dat"_qs, u"\\"_qs, 5, "older than installed"},
        {u"../../x"_qs, u"\\"_qs, 2, "escape"},
        {u"calvoro.dat"_qs, u"\\"_qs, 2, "new program"},
        {u"Dict.dll"_qs, u"\\COM_modules\\"_qs, 3, "optional module", true, true},
    });
    InstallStagedUpdates(m_context);
    EXPECT_FALSE(QFile::exists(Install(u"unsigned.dll"_qs)));
    // The refused file is removed from staging, while the merely older one below is left there.
    EXPECT_FALSE(QFile::exists(Staging() + u"/unsigned.dll"_qs));
    EXPECT_EQ(ReadFile(Install(u"newer.dat"_qs)), "installed newer");
    EXPECT_TRUE(QFile::exists(Staging() + u"/newer.dat"_qs));
    // Two levels above Temp Files/Live Update is the data folder, so Stage itself writes this file
    // to data/Calvoro/x. The paths checked are where the name would lead from the data folder and
    // from the install folder.
    EXPECT_FALSE(QFileInfo::exists(m_context.dataFolder + u"/../../x"_qs));
    EXPECT_FALSE(QFileInfo::exists(m_context.installFolder + u"/../../x"_qs));
    EXPECT_EQ(ReadFile(Install(u"calvoro.dat"_qs)), "new program");
    EXPECT_EQ(ReadFile(m_context.dataFolder + u"/COM_modules/Dict.dll"_qs), "optional module");
    EXPECT_EQ(IniProfile(m_context.dataFolder + u"/Live_update.dat"_qs).GetString(u"FILE_1"_qs, u"NAME"_qs), u"Dict.dll"_qs);
    const IniProfile installed(Install(u"Live_update.dat"_qs));
    EXPECT_EQ(installed.GetString(u"FILE_1"_qs, u"VERSION"_qs), u"9"_qs);
    // calvoro.dat is the fourth staged entry but gets number 2: it follows the kept newer.dat, and
    // the refused entries take no number.
    EXPECT_EQ(installed.GetString(u"FILE_2"_qs, u"NAME"_qs), u"calvoro.dat"_qs);
    EXPECT_FALSE(ListKept());
    EXPECT_FALSE(QFile::exists(Staging() + u"/calvoro.dat"_qs));
}

// A missing staged file ends the run at that entry: what came before stays installed, what follows
// is untouched, and the list is kept so that a later run can go on.
TEST_F(StagedInstall, AMissingStagedFileOrAGivenUpTargetKeepsTheList)
{
    Stage({{u"first.dat"_qs, u"\\"_qs, 2, "first"}, {u"second.dat"_qs, u"\\"_qs, 2, "", true, false, false},
           {u"third.dat"_qs, u"\\"_qs, 2, "third"}});
    InstallStagedUpdates(m_context);
    EXPECT_EQ(ReadFile(Install(u"first.dat"_qs)), "first");
    EXPECT_FALSE(QFile::exists(Install(u"third.dat"_qs)));
    EXPECT_TRUE(ListKept());
    EXPECT_TRUE(QFile::exists(Staging() + u"/third.dat"_qs));

    // A target the user gives up on.
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    presenter.AnswerNextBox(IDABORT);
    // A folder in the target's place makes the replacement fail even for root, whom permission
    // bits would not stop.
    QDir().mkpath(Install(u"held.dat"_qs));
    Stage({{u"held.dat"_qs, u"\\"_qs, 2, "held"}, {u"after.dat"_qs, u"\\"_qs, 2, "after"}});
    InstallStagedUpdates(m_context);
    // The presenter is a local object, so the service must drop its pointer before the case
    // returns; the record of shown boxes can still be read below.
    DialogService::SetPresenter(nullptr);
    EXPECT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(ListKept());
    EXPECT_FALSE(QFile::exists(Install(u"after.dat"_qs)));
}

namespace {
// An install folder with the helper, an old program and an old module, and a data folder
// where Upgrade's engine staged the new ones from the web site.
class UpdateRun : public testing::Test {
protected:
    void SetUp() override
    {
        // With no caller uid, Start leaves PKEXEC_UID unset, which matches the user root named in
        // UpdateArguments.
        m_helper.SetCallerUid(std::nullopt);
        ASSERT_TRUE(WriteRegString(u"PATH", m_helper.Install(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        QFile::copy(QStringLiteral(CALVORO_ENGLISH_LAN), Install(u"English.lan"_qs));
        ASSERT_TRUE(WriteRegString(u"szLanguagePath", Install(u"English.lan"_qs), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        m_data = QString::fromUtf16(GetUserDataPath());
        // Child processes inherit this variable, and the script made by Program writes its version
        // to the file it names.
        qputenv("CALVORO_STARTED_FILE", QFile::encodeName(StartedFile()));
    }
    QString Install(const QString& name) const { return m_helper.Install() + u'/' + name; }
    // The script writes its version first and then carries a long comment line, which gives a kill
    // time to land inside a copy. A cut-off script could still write its version, so the kill test
    // compares the bytes as well.
    static QByteArray Program(int version)
    {
        return "#!/bin/sh\necho version " + QByteArray::number(version) + " > \"$CALVORO_STARTED_FILE\"\n"
            + QByteArray(200000, '#') + "\n";
    }
    void InstallOld()
    {
        WriteFile(Install(u"calvoro"_qs), Program(1));
        QFile::setPermissions(Install(u"calvoro"_qs), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
        WriteFile(Install(u"COM_modules/Module.dll"_qs), QByteArray(300000, 'o'));
        // An empty installed list also wipes the versions that a preceding round may have
        // recorded.
        WriteFile(Install(u"Live_update.dat"_qs), "[COMMON]\r\nNO_OF_FILES=0\r\n");
    }
    // Upgrade's engine fetches and stages the new files and writes the staged list.
    void StageNew()
    {
        // Leftovers of a killed run must go first, or they could pass for newly staged files.
        QDir(m_data + u"/Temp Files/Live Update"_qs).removeRecursively();
        LiveUpdate::CUpdateDataArray list;
        for (const auto& [name, path, content] :
             {std::tuple{u"calvoro"_qs, u"\\"_qs, Program(2)},
              std::tuple{u"Module.dll"_qs, u"\\COM_modules\\"_qs, QByteArray(300000, 'n')}}) {
            LiveUpdate::CUpdateData entry;
            entry.name = name;
            entry.path = path;
            entry.version = 2;
            entry.size = LONG(content.size());
            // Cuts off the site and the slash after it, leaving the path the downloader will ask
            // for: with a site of 20 characters, mid(21) keeps the rest.
            const std::string site = entry.GetDownloadUrl(FALSE).mid(UpdateSource::Site().size() + 1).toStdString();
            const std::string bytes = content.toStdString();
            DownloadTest::Publish(site, bytes);
            DownloadTest::Publish(site + ".sig", Sign(bytes));
            // A failed ASSERT here leaves StageNew but not the case that called it.
            ASSERT_TRUE(LiveUpdate::StagingDownloader(nullptr, nullptr).DownloadToStaging(entry));
            list.append(entry);
        }
        ASSERT_TRUE(LiveUpdate::WriteStagedList(list));
        ASSERT_TRUE(HasCompleteStagedList(m_data));
    }
    std::vector<std::string> UpdateArguments() const
    {
        // No shell takes part in the start, so the quotes around the cvStore path reach the helper
        // as part of the argument.
        return {"/update", "/user:root", "/cvStore:\"" + m_data.toStdString() + "\"",
                "/cvPath:" + m_helper.Install().toStdString(), "/cvLang:" + Install(u"English.lan"_qs).toStdString()};
    }
    QString StartedFile() const { return m_helper.Root() + u"/started"_qs; }
    QString RunInstalledProgram() const
    {
        // Without this, a program that fails to start would seem to report the version of an
        // earlier run; now it gives an empty string.
        QFile::remove(StartedFile());
        QProcess::execute(Install(u"calvoro"_qs), {});
        return QString::fromUtf8(ReadFile(StartedFile())).trimmed();
    }

    InstalledHelper m_helper;
    QString m_data;
};
} // namespace

TEST_F(UpdateRun, LaunchInstallsWhatTheSiteStagedAndStartsTheNewVersion)
{
    InstallOld();
    StageNew();
    EXPECT_EQ(RunInstalledProgram(), u"version 1"_qs);
    // The marker of the old version must be gone, or the wait below would end at once on it.
    QFile::remove(StartedFile());
    // Launch, started from the install folder, runs the helper's update mode and then the
    // main program.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LAUNCH_PROGRAM), Install(u"Launch"_qs)));
    QProcess launch;
    launch.start(Install(u"Launch"_qs), {});
    ASSERT_TRUE(launch.waitForFinished(60000)) << m_helper.Log();
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    // Launch can exit before the program it started has written its marker, so this waits up to
    // 100 times 100 ms, which is 10 seconds.
    for (int wait = 0; wait < 100 && !QFile::exists(StartedFile()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(QString::fromUtf8(ReadFile(StartedFile())).trimmed(), u"version 2"_qs);
    EXPECT_EQ(ReadFile(Install(u"COM_modules/Module.dll"_qs)), QByteArray(300000, 'n'));
    EXPECT_FALSE(HasCompleteStagedList(m_data));
    EXPECT_FALSE(QFile::exists(m_data + u"/Temp Files/Live Update/Live_update.dat"_qs));
    EXPECT_TRUE(QFileInfo(Install(u"Personal data [root]"_qs)).isSymLink());
}

TEST_F(UpdateRun, KilledAtRandomMomentsLeavesWholeFilesAndARerunFinishes)
{
    // Without a screen the helper runs its steps without the wait dialog, as fast as it can.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qunsetenv("QT_QPA_PLATFORM");
    // The fixed seed repeats the same random sequence in each test run, though the delays still
    // scale with the measured fullRun.
    std::mt19937 random(20261218);
    const QByteArray oldProgram = Program(1);
    const QByteArray newProgram = Program(2);
    const QByteArray oldModule(300000, 'o');
    const QByteArray newModule(300000, 'n');
    InstallOld();
    StageNew();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(InstalledHelper::WaitForExit(m_helper.Start(UpdateArguments(), false), 60000), 0);
    // The uninterrupted run sets the longest delay. WaitForExit polls every 20 ms, so the measured
    // time can reach past the helper's real end, and some kills can find it already finished.
    const auto fullRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        InstallOld();
        StageNew();
        const pid_t helper = m_helper.Start(UpdateArguments(), false);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, long(fullRun.count()))(random)));
        // SIGKILL can't be caught, so the helper gets no chance to clean up. Waiting for its end
        // before reading makes sure nothing is still being written.
        kill(helper, SIGKILL);
        InstalledHelper::WaitForExit(helper);
        const QByteArray program = ReadFile(Install(u"calvoro"_qs));
        const QByteArray module = ReadFile(Install(u"COM_modules/Module.dll"_qs));
        // The two files are judged separately: a new program beside an old module is allowed at
        // this point, a partly written file is not.
        ASSERT_TRUE(program == oldProgram || program == newProgram);
        ASSERT_TRUE(module == oldModule || module == newModule);
        const QString version = RunInstalledProgram();
        ASSERT_TRUE(version == u"version 1"_qs || version == u"version 2"_qs) << version.toStdString();
        // A rerun finishes what was begun.
        if (round % 20 == 0 || HasCompleteStagedList(m_data)) {
            // Rounds 0, 20, 40 and so on rerun the helper even without a complete list, so a run
            // over an already finished update must succeed too.
            EXPECT_EQ(InstalledHelper::WaitForExit(m_helper.Start(UpdateArguments(), false), 60000), 0);
            ASSERT_EQ(ReadFile(Install(u"calvoro"_qs)), newProgram);
            ASSERT_EQ(ReadFile(Install(u"COM_modules/Module.dll"_qs)), newModule);
            ASSERT_FALSE(QFile::exists(m_data + u"/Temp Files/Live Update/Live_update.dat"_qs));
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
}
