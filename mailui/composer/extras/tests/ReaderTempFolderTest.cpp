/*
 * Checks both uses of one function: without a path it makes a fresh folder and returns its path,
 * and with one it removes that folder if it lies under the temp files folder, returning an empty
 * string either way.
 */
#include "ExtrasTestSetup.h"

#include "foundation/DataFolders.h"
#include "mailui/composer/extras/ReaderTempFolder.h"
#include "platform/Clock.h"

#include <QFileInfo>

TEST(ReaderTempFolder, WindowsOpenedInTheSameTickGetFoldersOfTheirOwn)
{
    // With the clock frozen both calls see the same time, so a name built from the time alone
    // would collide.
    Clock::SetNow(1700000000000);
    const QString first = CreateReaderTempFolder();
    const QString second = CreateReaderTempFolder();
    // Restored before the first ASSERT, which on failure would leave the test with the clock still
    // frozen.
    Clock::UseSystemTime();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    for (const QString& folder : {first, second}) {
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QString::fromUtf16(GetTempFilesFolder()));
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(u"_cv_tmp_##_msg_")) << folder.toStdString();
    }
    // One window's clean-up leaves the other's files.
    QFile kept(second + QStringLiteral("/attachment.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    EXPECT_EQ(CreateReaderTempFolder(first), QString());
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(kept.exists());
    CreateReaderTempFolder(second);
}

TEST(ReaderTempFolder, OnlyFoldersUnderTempFilesAreDeleted)
{
    const QString outside = QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Keep me");
    ASSERT_TRUE(QDir().mkpath(outside));
    // A refused path gives the same empty string as a deleted one, so the folder itself has to be
    // checked.
    EXPECT_EQ(CreateReaderTempFolder(outside), QString());
    EXPECT_TRUE(QFileInfo(outside).isDir());
}
