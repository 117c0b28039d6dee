// The backup program's folder and naming rules.
#include "backup/BackupPaths.h"
#include "backup/CBackUpApp.h"
#include "backup/RestoreSteps.h"

#include <gtest/gtest.h>

TEST(BackupRules, AutomaticBackupFolderEndsInOneCvConfig)
{
    // The path is cut after the first component named exactly CV_CONFIG, and the name is appended
    // when there is none. So "/b/CV_CONFIG/x/CV_CONFIG" ends at the first one, while lower-case
    // "cv_config" counts as an ordinary folder. The separator already used in the path is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"/b", "/b/CV_CONFIG"},
        {"/b/", "/b/CV_CONFIG"},
        {"/b/CV_CONFIG/old", "/b/CV_CONFIG"},
        {"/", "/CV_CONFIG"},
        {"/b/CV_CONFIG/", "/b/CV_CONFIG"},
        {"/b/CV_CONFIG/x/CV_CONFIG", "/b/CV_CONFIG"},
        {"/b/cv_config", "/b/cv_config/CV_CONFIG"},
        {"D:\\Backups", "D:\\Backups\\CV_CONFIG"},
        {"D:\\Backups\\CV_CONFIG\\old", "D:\\Backups\\CV_CONFIG"},
        {"D:\\", "D:\\CV_CONFIG"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(NormaliseAutoBackupFolder(QString::fromLatin1(typed)), QString::fromLatin1(expected)) << typed;
}

TEST(BackupRules, RestoreFolderNamesAndCommandLine)
{
    // Unlike the automatic folder rule, this check ignores case, and it accepts a trailing slash.
    EXPECT_TRUE(IsBackupFolderName(QStringLiteral("/media/stick/cv_config/")));
    EXPECT_TRUE(IsBackupFolderName(QStringLiteral("/media/stick/CV_CONFIG/")));
    EXPECT_FALSE(IsBackupFolderName(QStringLiteral("/media/Backups/")));
    // The argument's numeric value decides and not its spelling, so " 1" and "01" count as 1. Text
    // that is no number, or no argument at all, means a run with the window.
    const std::pair<QStringList, bool> lines[] = {
        {{QStringLiteral("1")}, true},  {{QStringLiteral(" 1")}, true}, {{QStringLiteral("01")}, true},
        {{QStringLiteral("2")}, false}, {{QStringLiteral("x")}, false}, {{}, false},
    };
    for (const auto& [arguments, automatic] : lines)
        EXPECT_EQ(CBackUpApp::IsAutomaticRun(arguments), automatic) << arguments.join(u' ').toStdString();
}

TEST(BackupRules, DropInRenumbering)
{
    // The last three characters before the extension are the counter. "x099" gives 99 + 1 =
    // "x100", and "x999" grows to four digits. If they are not plain digits, as "A2B" or "-12",
    // they are replaced by 001. A name shorter than three characters is kept whole and gets 001
    // appended.
    const std::pair<const char*, const char*> cases[] = {
        {"BKP1A2B.dat", "BKP1001.dat"}, {"BKP1001.dat", "BKP1002.dat"}, {"x009.dat", "x010.dat"},
        {"x099.dat", "x100.dat"},       {"x999.dat", "x1000.dat"},     {"a.dat", "a001.dat"},
        {"ab.dat", "ab001.dat"},        {"-12.dat", "001.dat"},
    };
    for (const auto& [name, next] : cases)
        EXPECT_EQ(NextDropInName(QString::fromLatin1(name)), QString::fromLatin1(next)) << name;
}
