// The main window's File menu starts the backup and live-update programs from the
// installation folder.
#include "GeneralSettingsFixture.h"

#include "shell/CPropertyAPPLICATION.h"
#include "shell/tests/RecordingPrograms.h"

#include <QAction>
#include <QFile>

// Each launched program is replaced by one that records its start in started.txt, so the recorded
// line shows which program the menu action really ran.
TEST_F(GeneralSettings, FileMenuStartsBackUpAndUpgrade)
{
    // These settings are stored before the sheet is built, so they are in place whenever it reads
    // them.
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"Show_cfg_wizard", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegString(u"Dont_show_tips_on_startup", QStringLiteral("1"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString record = install + QStringLiteral("/started.txt");
    WriteRecordingProgram(install + QStringLiteral("/BackUp"), record);
    CPropertyAPPLICATION sheet(QStringLiteral("Calvoro 5.2"));
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    // Looked up by command id, which leaves the caption free to be checked on its own. Without a
    // match the pointer stays null and the assertion ends the test before it is used.
    QAction* backup = nullptr;
    for (QAction* action : sheet.findChildren<QAction*>())
        if (action->data().toInt() == 33033)
            backup = action;
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->text(), QStringLiteral("Configuration backup and restore"));
    backup->trigger();
    EXPECT_EQ(WaitForRecordedLines(record, 1), QStringList{QStringLiteral("BackUp")}) << "started with no arguments";

    // Both programs share this record. Left in place, the BackUp line could satisfy the second
    // wait before Upgrade has written anything.
    QFile::remove(record);
    WriteRecordingProgram(install + QStringLiteral("/Upgrade"), record);
    QAction* liveUpdate = nullptr;
    for (QAction* action : sheet.findChildren<QAction*>())
        if (action->data().toInt() == 33034)
            liveUpdate = action;
    ASSERT_NE(liveUpdate, nullptr);
    EXPECT_EQ(liveUpdate->text(), QStringLiteral("Live-update of Calvoro"));
    EXPECT_EQ(liveUpdate->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F3));
    liveUpdate->trigger();
    EXPECT_EQ(WaitForRecordedLines(record, 1), QStringList{QStringLiteral("Upgrade")}) << "started with no arguments";
}
