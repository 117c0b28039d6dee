// The update and backup page and the main window's timer 5 that acts on its values: the
// backup folder's form, the fields' limits, the helper programs started from the
// installation folder, and the day rule of the automatic backup on the settable clock.
#include "platform/Clock.h"
#include "settings/general/CSetupOgolneUpgrade.h"
#include "shell/BackgroundLaunches.h"
#include "shell/tests/GeneralSettingsFixture.h"
#include "shell/tests/RecordingPrograms.h"
#include "testsupport/DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {
using Page = CSetupOgolneUpgrade;
} // namespace

TEST(BackupFolder, EndsInItsConfigurationFolder)
{
    // 402 characters long. The folder is cut to 309 before the 10 characters of "/CV_CONFIG" are
    // added, so the result has 319 and the ending is never cut off.
    const QString longFolder = QStringLiteral("/b") + QString(400, u'x');
    // Backslashes become slashes and a trailing one does not double. If CV_CONFIG is already a
    // part of the path, everything after it is dropped, otherwise it is appended, so normalising a
    // result again adds nothing. An empty text stays empty and does not become a bare CV_CONFIG.
    const struct {
        QString typed;
        QString normalised;
    } cases[] = {
        {QStringLiteral("C:\\Backups"), QStringLiteral("C:/Backups/CV_CONFIG")},
        {QStringLiteral("C:\\Backups\\"), QStringLiteral("C:/Backups/CV_CONFIG")},
        {QStringLiteral("D:\\x\\CV_CONFIG\\old"), QStringLiteral("D:/x/CV_CONFIG")},
        {QStringLiteral("/home/ann/safe"), QStringLiteral("/home/ann/safe/CV_CONFIG")},
        {QStringLiteral("CV_CONFIG"), QStringLiteral("CV_CONFIG")},
        {QStringLiteral("CV_CONFIG/old"), QStringLiteral("CV_CONFIG")},
        {QString(), QString()},
        {longFolder, longFolder.left(309) + QStringLiteral("/CV_CONFIG")},
    };
    for (const auto& c : cases) {
        // Only the first 40 characters are traced, which keeps the long folder from flooding the
        // output.
        SCOPED_TRACE(c.typed.left(40).toStdString());
        EXPECT_EQ(Page::NormaliseBackupFolder(c.typed), c.normalised);
    }
}

TEST_F(GeneralSettings, UpgradePageFieldsKeepTheirLimitsAndApplyStoresThem)
{
    // Stored values the page itself would not write, set before it is created: "2" is not on, 0
    // days is shown as 5, a bandwidth that is no number is shown as 0, and the missing background
    // value counts as allowed.
    WriteMain(u"BACKUP_auto_check", QStringLiteral("2"));
    WriteMain(u"BACKUP_auto_check_days", QStringLiteral("0"));
    WriteMain(u"UPGRADE_Max_kbs", QStringLiteral("fast"));
    DeleteMain(u"UPGRADE_DoNot_BACKGROUND_CHECK");
    Page page;
    page.resize(560, 420);
    page.show();
    auto* backup = Find<QCheckBox>(&page, Page::ID_AUTO_BACKUP);
    auto* days = Find<QLineEdit>(&page, Page::ID_DAYS);
    auto* folder = Find<QLineEdit>(&page, Page::ID_FOLDER);
    auto* bandwidth = Find<QSpinBox>(&page, Page::ID_BANDWIDTH);
    EXPECT_FALSE(backup->isChecked()) << "only 1 means on";
    // The day count, the folder and its browse button can be used only while automatic backup is
    // ticked.
    EXPECT_FALSE(days->isEnabled());
    EXPECT_FALSE(folder->isEnabled());
    EXPECT_FALSE(Find<QWidget>(&page, Page::ID_BROWSE)->isEnabled());
    // A stored 0 becomes 5 here, while a 0 entered in the field below becomes 1. These are two
    // separate rules.
    EXPECT_EQ(days->text(), QStringLiteral("5"));
    EXPECT_TRUE(Find<QCheckBox>(&page, Page::ID_BACKGROUND_UPDATE)->isChecked());
    EXPECT_EQ(bandwidth->value(), 0);

    // The lower arrow at 0 keeps 0; then only the bandwidth changes, to 64.
    QTest::keyClick(bandwidth, Qt::Key_Down);
    EXPECT_EQ(bandwidth->value(), 0);
    // Selecting first makes the typed digits replace the 0 instead of joining it.
    bandwidth->selectAll();
    QTest::keyClicks(bandwidth, QStringLiteral("64"));
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(MainValue(u"UPGRADE_Max_kbs"), QStringLiteral("64"));
    // Apply writes all the fields, not just the changed bandwidth: the missing value becomes "0"
    // and the odd "2" becomes a plain "0". This name holds the opposite of its check box, so a
    // ticked box is stored as "0".
    EXPECT_EQ(MainValue(u"UPGRADE_DoNot_BACKGROUND_CHECK"), QStringLiteral("0"));
    EXPECT_EQ(MainValue(u"BACKUP_auto_check"), QStringLiteral("0"));

    backup->click();
    EXPECT_TRUE(days->isEnabled());
    days->clear();
    EXPECT_EQ(days->text(), QStringLiteral("1")) << "an emptied field shows 1 at once";
    // setText is corrected as well as clear(), so the lower limit holds for text set by code and
    // not just for typing.
    days->setText(QStringLiteral("0"));
    EXPECT_EQ(days->text(), QStringLiteral("1"));
    days->setText(QStringLiteral("14"));
    QTest::keyClicks(folder, QStringLiteral("C:\\Backups\\"));
    // Sent directly, so the normalising does not depend on the test window really having the
    // keyboard focus.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(folder, &leave);
    EXPECT_EQ(folder->text(), QStringLiteral("C:/Backups/CV_CONFIG")) << "normalised on leaving the field";
    // Unticking background updates locks the bandwidth field and is stored as "1" below.
    Find<QCheckBox>(&page, Page::ID_BACKGROUND_UPDATE)->click();
    EXPECT_FALSE(bandwidth->isEnabled());
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_upgrade_backup"));
    SettingsTest::RunPosted();
    Apply(&page);
    EXPECT_EQ(MainValue(u"BACKUP_auto_check"), QStringLiteral("1"));
    EXPECT_EQ(MainValue(u"BACKUP_auto_check_days"), QStringLiteral("14"));
    EXPECT_EQ(MainValue(u"BACKUP_auto_check_path"), QStringLiteral("C:/Backups/CV_CONFIG"));
    EXPECT_EQ(MainValue(u"UPGRADE_DoNot_BACKGROUND_CHECK"), QStringLiteral("1"));
}

TEST_F(GeneralSettings, UpgradePageButtonsStartTheProgramsOfTheInstallation)
{
    const QString record = install + QStringLiteral("/started.txt");
    // Both programs are removed first, so each click has to end in its own message and neither can
    // start anything.
    QFile::remove(install + QStringLiteral("/BackUp"));
    QFile::remove(install + QStringLiteral("/upgrade"));
    Page page;
    page.show();
    Find<QAbstractButton>(&page, Page::ID_RUN_BACKUP)->click();
    Find<QAbstractButton>(&page, Page::ID_RUN_UPGRADE)->click();
    EXPECT_EQ(presenter.Shown(), QStringList(2, QStringLiteral("box||FILE NOT FOUND !|16")));

    // Found whatever the case of the name on disk, started with no arguments.
    WriteRecordingProgram(install + QStringLiteral("/BackUp"), record);
    WriteRecordingProgram(install + QStringLiteral("/upgrade"), record);
    Find<QAbstractButton>(&page, Page::ID_RUN_BACKUP)->click();
    // Each started program records its name followed by its arguments, so a bare name proves there
    // were none. Waiting here before the second click also fixes the order of the two lines.
    EXPECT_EQ(WaitForRecordedLines(record, 1), QStringList{QStringLiteral("BackUp")});
    Find<QAbstractButton>(&page, Page::ID_RUN_UPGRADE)->click();
    EXPECT_EQ(WaitForRecordedLines(record, 2), (QStringList{QStringLiteral("BackUp"), QStringLiteral("upgrade")}));
    // Still the two boxes from the missing programs: a successful start shows no message.
    EXPECT_EQ(presenter.Shown().size(), 2);
}

TEST_F(GeneralSettings, TimerFiveStartsUpdateAndDueBackupWithOne)
{
    const QString record = install + QStringLiteral("/started.txt");
    WriteRecordingProgram(install + QStringLiteral("/BackUp"), record);
    WriteRecordingProgram(install + QStringLiteral("/upgrade"), record);
    const QDate today(2026, 3, 10);
    // Noon leaves half a day on either side, so the day counts below do not hang on a few
    // milliseconds.
    Clock::SetNow(QDateTime(today, QTime(12, 0)).toMSecsSinceEpoch());
    // Whole days are counted from the start of the stored day to noon today. Five days back gives
    // 5.5, so 5 and due; four gives 4.5, so 4 and not due. One day ahead is minus 12 hours and
    // counts as 0, while two days ahead is minus 36 hours, a full negative day, and is due.
    const struct {
        const char* name;
        const char* backupOn;
        const char* days;
        QDate last; // null: no stored date
        bool due;
    } cases[] = {
        {"no stored date: 1 January 2000 is always due", "1", "5", QDate(), true},
        {"five whole days passed", "1", "5", today.addDays(-5), true},
        {"four days passed", "1", "5", today.addDays(-4), false},
        {"0 days means 5", "1", "0", today.addDays(-4), false},
        {"two days ahead: due at once", "1", "5", today.addDays(2), true},
        {"one day ahead: less than a whole day", "1", "5", today.addDays(1), false},
        {"backup off", "2", "5", QDate(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(record);
        WriteMain(u"BACKUP_auto_check", QString::fromUtf8(c.backupOn));
        WriteMain(u"BACKUP_auto_check_days", QString::fromUtf8(c.days));
        // With this value missing the update is allowed, so "upgrade 1" is expected in every case,
        // whether or not a backup is due.
        DeleteMain(u"UPGRADE_DoNot_BACKGROUND_CHECK");
        if (c.last.isValid()) {
            WriteMain(u"BACKUP_auto_time_year", QString::number(c.last.year()));
            WriteMain(u"BACKUP_auto_time_month", QString::number(c.last.month()));
            WriteMain(u"BACKUP_auto_time_day", QString::number(c.last.day()));
        } else {
            // The date is stored in three parts, and all of them must go, or the previous case's
            // date would partly remain.
            for (LPCWSTR name : {u"BACKUP_auto_time_year", u"BACKUP_auto_time_month", u"BACKUP_auto_time_day"})
                DeleteMain(name);
        }
        // Read before the run, so a case that is not due can show that the year was left alone.
        const QString storedYear = MainValue(u"BACKUP_auto_time_year");
        RunBackgroundUpdateAndBackup();
        QStringList expected{QStringLiteral("upgrade 1")};
        if (c.due) {
            expected << QStringLiteral("BackUp 1");
            // A due backup moves the stored date to the clock's today, with no leading zero in the
            // month.
            EXPECT_EQ(MainValue(u"BACKUP_auto_time_day"), QStringLiteral("10"));
            EXPECT_EQ(MainValue(u"BACKUP_auto_time_month"), QStringLiteral("3"));
            EXPECT_EQ(MainValue(u"BACKUP_auto_time_year"), QStringLiteral("2026"));
        } else {
            EXPECT_EQ(MainValue(u"BACKUP_auto_time_year"), storedYear) << "the backup date stays";
        }
        QStringList lines = WaitForRecordedLines(record, int(expected.size()));
        // The two programs run on their own and may record in either order, so both lists are
        // sorted before they are compared.
        lines.sort();
        expected.sort();
        EXPECT_EQ(lines, expected);
    }

    // Background updates off, and no backup program: nothing starts, the date still moves on.
    QFile::remove(record);
    QFile::remove(install + QStringLiteral("/BackUp"));
    WriteMain(u"UPGRADE_DoNot_BACKGROUND_CHECK", QStringLiteral("1"));
    WriteMain(u"BACKUP_auto_check", QStringLiteral("1"));
    // The year alone makes the backup due: even 31 December 2025 would be 69 days back, and the
    // limit of 5 remains from the last case.
    WriteMain(u"BACKUP_auto_time_year", QStringLiteral("2025"));
    RunBackgroundUpdateAndBackup();
    // The date is moved on even when the program cannot be started, so the next attempt waits for
    // the full number of days again.
    EXPECT_EQ(MainValue(u"BACKUP_auto_time_year"), QStringLiteral("2026"));
    EXPECT_FALSE(QFile::exists(record));
    // The clock is shared with the tests that follow.
    Clock::UseSystemTime();
}
