// The main window's File menu starts the backup program from the installation folder.
#include "GeneralSettingsFixture.h"

#include "shell/CPropertyAPPLICATION.h"
#include "shell/tests/RecordingPrograms.h"

#include <QAction>

TEST_F(GeneralSettings, FileMenuStartsBackUp)
{
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"Show_cfg_wizard", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"Dont_show_tips_on_startup", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString record = install + QStringLiteral("/started.txt");
    WriteRecordingProgram(install + QStringLiteral("/BackUp"), record);
    CPropertyAPPLICATION sheet(QStringLiteral("Calvoro 5.2"));
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    QAction* backup = nullptr;
    for (QAction* action : sheet.findChildren<QAction*>())
        if (action->data().toInt() == 33033)
            backup = action;
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->text(), QStringLiteral("Configuration backup and restore"));
    backup->trigger();
    EXPECT_EQ(WaitForRecordedLines(record, 1), QStringList{QStringLiteral("BackUp")}) << "started with no arguments";
}
