// Timer 5 of the main window starts the installed Upgrade with "1" while background checks
// are on. The real program shows what it was started for: it empties its staging folder,
// and in the background mode it ends by itself when no list can be fetched, where a wizard
// would wait for the user.
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/SingleInstanceLock.h"
#include "foundation/http/UpdateSource.h"
#include "shell/BackgroundLaunches.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <thread>

namespace {
void WriteMain(LPCWSTR name, const QString& value)
{
    ASSERT_TRUE(WriteRegString(name, value, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(BackgroundUpgrade, TimerFiveStartsTheBuiltUpgradeOnlyWhileChecksAreOn)
{
    const QString install = QString::fromStdString(TestHome::Root()) + u"/install"_qs;
    ASSERT_TRUE(QDir().mkpath(install));
    ASSERT_TRUE(QFile::copy(QStringLiteral(UPGRADE_PROGRAM), install + u"/Upgrade"_qs));
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    WriteMain(u"PATH", install);
    WriteMain(u"szLanguagePath", QStringLiteral(LANGUAGE_FILE));
    WriteMain(UpdateSource::kSiteValue, u"http://127.0.0.1:1"_qs);
    WriteMain(u"BACKUP_auto_check", u"0"_qs);
    const QString staging = QString::fromUtf16(GetTempFilesFolder()) + u"/Live Update"_qs;
    const QString marker = staging + u"/left by an earlier run"_qs;
    ASSERT_TRUE(QDir().mkpath(staging));
    const auto mark = [&] {
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };

    mark();
    WriteMain(u"UPGRADE_DoNot_BACKGROUND_CHECK", u"1"_qs);
    RunBackgroundUpdateAndBackup();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(QFile::exists(marker)) << "background checks off: nothing started";

    WriteMain(u"UPGRADE_DoNot_BACKGROUND_CHECK", u"0"_qs);
    RunBackgroundUpdateAndBackup();
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(marker); }, 30000)) << "Upgrade started";
    SingleInstanceLock lock(u"CV-LIVEUPD-034FA840-B10D-11D3-BC36-006067234423"_qs);
    EXPECT_TRUE(WaitUntil([&] { return lock.Acquire(); }, 30000)) << "the background check ended by itself";
}
} // namespace
