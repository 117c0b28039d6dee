// Single backup and restore steps on this test's own profile: layers of one name, reminders
// restored twice, the suite's own emoticons, and automatic-backup folders too short to use.
#include "backup/BackupLayout.h"
#include "backup/BackupSteps.h"
#include "backup/RestoreSteps.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace BackupLayout;

namespace {
// Creates the parent folders first, since QFile does not. The file is closed on return, so its
// bytes are on disk before a step reads them. A failed ASSERT leaves this helper only, not the
// calling test.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void SetText(const QString& subKey, const QString& name, const QString& text)
{
    // The UTF-16 copies are kept in local variables because the calls below receive bare pointers
    // into them. The key is created first so that the value has a place to go.
    const std::u16string key = subKey.toStdU16String();
    const std::u16string value = name.toStdU16String();
    CreateRegKey(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(key.c_str()));
    ASSERT_TRUE(WriteRegString(reinterpret_cast<LPCWSTR>(value.c_str()), text, reinterpret_cast<LPCWSTR>(key.c_str()),
                               HKEY_CURRENT_USER));
}

class Steps : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so what one test backs up is not seen by the next.
        // The folder exists before the test body runs.
        folder = QString::fromStdString(TestHome::Root()) + u"/steps_"_qs +
                 QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()) + u"/CV_CONFIG"_qs;
        QDir().mkpath(folder);
        CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    }
    QString folder;
};
} // namespace

TEST_F(Steps, LayersOfOneNameAndRemindersRestoredTwice)
{
    const QString calendar = QString::fromUtf16(GetCalendarFolder());
    Write(calendar + u"/default.cal"_qs, "home layer");
    Write(calendar + u"/work/default.cal"_qs, "work layer");
    // The count covers entries 0 to 2. The third points at a file that was never written, and the
    // backup must still succeed without it.
    SetText(kCalendarKey, u"LAYERS__Count"_qs, u"3"_qs);
    SetText(kCalendarKey, u"LAYERS__0"_qs, calendar + u"/default.cal"_qs);
    SetText(kCalendarKey, u"LAYERS__1"_qs, calendar + u"/work/default.cal"_qs);
    SetText(kCalendarKey, u"LAYERS__2"_qs, calendar + u"/gone.cal"_qs);
    ASSERT_TRUE(BackupReminders(folder));
    // Both layers have the same file name, so one of them is stored with the prefix "0_" and
    // neither overwrites the other.
    EXPECT_EQ(QDir(folder + u"/REMINDERS"_qs).entryList(QDir::Files), (QStringList{u"0_default.cal"_qs, u"default.cal"_qs}));

    // With the originals removed, whatever is found in the calendar folder afterwards came from
    // the restores.
    QDir(calendar).removeRecursively();
    ASSERT_TRUE(RestoreReminders(folder));
    ASSERT_TRUE(RestoreReminders(folder));
    // The first restore adds "_import" to both names. In the second, "0_default.cal_import" is
    // taken and becomes "0_0_default.cal_import". For "default.cal_import" the prefix "0_" is
    // taken as well, so it becomes "1_default.cal_import". Restoring twice therefore leaves four
    // files and overwrites none.
    EXPECT_EQ(QDir(calendar).entryList(QDir::Files, QDir::Name),
              (QStringList{u"0_0_default.cal_import"_qs, u"0_default.cal_import"_qs, u"1_default.cal_import"_qs,
                           u"default.cal_import"_qs}));
}

TEST_F(Steps, EmoticonsAreBackedUpOnlyWithTheUsersOwn)
{
    const QString emoticons = QString::fromUtf16(GetEmoticonsFolder());
    // The prefix "!_cv_" marks a picture as the suite's own. With nothing else present the step
    // still returns true, but it creates no folder in the backup.
    Write(emoticons + u"/!_cv_smile.gif"_qs, "suite");
    ASSERT_TRUE(BackupEmoticons(folder));
    EXPECT_FALSE(QFileInfo::exists(folder + u"/Emoticons"_qs)) << "only the suite's own";
    Write(emoticons + u"/mine.png"_qs, "user");
    ASSERT_TRUE(BackupEmoticons(folder));
    // A single picture of the user's is enough for the whole folder to be copied, the suite's own
    // included.
    EXPECT_EQ(QDir(folder + u"/Emoticons"_qs).entryList(QDir::Files, QDir::Name),
              (QStringList{u"!_cv_smile.gif"_qs, u"mine.png"_qs}));
    QFile::remove(emoticons + u"/mine.png"_qs);
    // A picture in a subfolder also counts as the user's. It keeps this third backup from being
    // skipped, so that the removal of mine.png is carried over.
    Write(emoticons + u"/sub/pic.png"_qs, "in a folder");
    ASSERT_TRUE(BackupEmoticons(folder));
    EXPECT_EQ(QDir(folder + u"/Emoticons"_qs).entryList(QDir::Files, QDir::Name), QStringList{u"!_cv_smile.gif"_qs})
        << "a picture the user removed goes from the backup";
    EXPECT_TRUE(QFile::exists(folder + u"/Emoticons/sub/pic.png"_qs));
}

TEST_F(Steps, AutomaticBackupNeedsALongerFolder)
{
    // The two paths written out here are seven characters long, and both must be turned down.
    // IsBackupSilent staying false is the sign used for an automatic run that never began.
    for (const char* path : {"", "/a/b/cd", "/tmp/CV"}) {
        SetText(kProductKey, u"BACKUP_auto_check_path"_qs, QString::fromLatin1(path));
        RunAutomaticBackup(0);
        EXPECT_FALSE(IsBackupSilent()) << path;
    }
    EXPECT_FALSE(QFileInfo::exists(u"/a/b/cd"_qs));
}
