// Backups and restores stopped with SIGKILL at random moments: a backup killed while it
// rewrites the folder is refused by the restore, and running either again gives the exact
// round trip. Four lanes run side by side, each with its own backup folder and target.
#include "ProfileProcess.h"

#include "backup/BackupLayout.h"
#include "backup/RestoreSteps.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace {
constexpr int kLanes = 4;
constexpr int kKillsPerLane = 25; // of each kind: 200 moments in all

const std::vector<BackupLayout::Item> kEverything = {
    BackupLayout::Reminders,     BackupLayout::Filters,     BackupLayout::Configuration, BackupLayout::PluginsAndKillList,
    BackupLayout::EmailMessages, BackupLayout::AddressBook, BackupLayout::Emoticons};

// How long one whole run takes, in ms.
qint64 Timed(const ProfileProcess& profile, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(profile.Run(arguments), 0) << arguments.join(u' ').toStdString();
    return timer.elapsed();
}

// Starts the run and kills it at the moment unless it ended before; TRUE when killed.
bool KilledRun(const ProfileProcess& profile, const QStringList& arguments, int atMs)
{
    std::unique_ptr<QProcess> run(profile.Start(arguments));
    if (run->waitForFinished(atMs))
        return false;
    ::kill(pid_t(run->processId()), SIGKILL);
    run->waitForFinished(-1);
    return true;
}

QStringList RestoredDump(const QString& name, const QString& config)
{
    ProfileProcess fresh(name);
    EXPECT_EQ(fresh.Run({u"install"_qs, fresh.Root() + u"/install"_qs}), 0);
    EXPECT_EQ(fresh.Run({u"restore"_qs, config}), 0);
    return fresh.Dump();
}
} // namespace

TEST(BackupKill, KilledRunsAreRefusedOrRepairedByRunningAgain)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const QString home = QString::fromStdString(TestHome::Root());

    ProfileProcess source(u"kill_source"_qs);
    ASSERT_EQ(source.Run({u"install"_qs, source.Root() + u"/install"_qs}), 0);
    ASSERT_EQ(source.Run({u"fixture"_qs, u"100"_qs}), 0);
    const QStringList expected = source.Dump();
    ASSERT_FALSE(expected.isEmpty());

    std::atomic<int> refused{0};
    auto runLanes = [](const std::function<void(int)>& work) {
        std::vector<std::thread> lanes;
        for (int n = 1; n <= kLanes; ++n)
            lanes.emplace_back(work, n);
        for (std::thread& thread : lanes)
            thread.join();
    };
    auto configOf = [&](int n) { return home + QStringLiteral("/kill%1/CV_CONFIG").arg(n); };

    // The backup, stopped again and again while it rewrites its folder.
    runLanes([&](int n) {
        QRandomGenerator random(seed + quint32(n));
        const QString config = configOf(n);
        QDir().mkpath(config);
        const qint64 backupMs = Timed(source, {u"backup"_qs, config});
        for (int i = 0; i < kKillsPerLane; ++i) {
            // A kill before the run touched the folder, or after it finished, leaves a
            // whole backup, which the check finds file by file; any other is refused.
            if (KilledRun(source, {u"backup"_qs, config}, int(random.bounded(backupMs + 1))) &&
                !CheckBackup(config, kEverything).isEmpty())
                ++refused;
        }
        EXPECT_EQ(source.Run({u"backup"_qs, config}), 0);
        EXPECT_TRUE(CheckBackup(config, kEverything).isEmpty());
    });
    EXPECT_GT(refused.load(), kLanes * kKillsPerLane / 4) << "many kills land inside a run";

    // The restores happen where the source's data is not.
    QDir().rename(source.DataFolder(), source.DataFolder() + u".moved"_qs);
    EXPECT_EQ(FirstDifference(RestoredDump(u"after_backup_kills"_qs, configOf(1)), expected), "");

    // The restore, stopped at random moments into one profile, then run to its end.
    runLanes([&](int n) {
        QRandomGenerator random(seed + quint32(n) + kLanes);
        ProfileProcess target(QStringLiteral("kill_target%1").arg(n));
        EXPECT_EQ(target.Run({u"install"_qs, target.Root() + u"/install"_qs}), 0);
        const qint64 restoreMs = Timed(target, {u"restore"_qs, configOf(n)});
        for (int i = 0; i < kKillsPerLane; ++i)
            KilledRun(target, {u"restore"_qs, configOf(n)}, int(random.bounded(restoreMs + 1)));
        EXPECT_EQ(target.Run({u"restore"_qs, configOf(n)}), 0);
        EXPECT_EQ(FirstDifference(target.Dump(), expected), "") << "lane " << n;
    });
}
