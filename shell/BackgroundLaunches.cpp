/*
 * Starts the updater and, when its interval has passed, the backup program. The decision rests on
 * registry values alone, so it holds across restarts, and the day of the backup's start is written
 * back for the next call.
 */
#include "shell/BackgroundLaunches.h"

#include "foundation/RegistryAccess.h"
#include "platform/Clock.h"
#include "settings/general/InstalledPrograms.h"

#include <QDateTime>

namespace {
constexpr int kDefaultIntervalDays = 5;
constexpr int64_t kSecondsPerDay = 86400;

int MainInt(LPCWSTR name, int defaultValue)
{
    return ReadRegInt(name, defaultValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

QDateTime LastBackupStart()
{
    const int year = MainInt(u"BACKUP_auto_time_year", 0);
    const QDate date(year, MainInt(u"BACKUP_auto_time_month", 1), MainInt(u"BACKUP_auto_time_day", 1));
    // A stored date that is no date counts like a missing one: the backup is due.
    return QDateTime(year != 0 && date.isValid() ? date : QDate(2000, 1, 1), QTime(0, 0));
}
} // namespace

void RunBackgroundUpdateAndBackup()
{
    if (MainInt(u"UPGRADE_DoNot_BACKGROUND_CHECK", 0) == 0)
        StartInstalledProgram(QStringLiteral("Upgrade"), QStringLiteral("1"));

    if (GetRegString(u"BACKUP_auto_check", CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != u"1")
        return;
    int interval = MainInt(u"BACKUP_auto_check_days", kDefaultIntervalDays);
    if (interval <= 0)
        interval = kDefaultIntervalDays;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::NowMs());
    // Whole days only, with the remainder cut towards zero: 4 days and 23 hours count as 4 and are
    // not due at an interval of 5. At noon, a stored date of tomorrow gives 0 and waits; one two
    // days ahead gives -1 and starts the backup.
    const int64_t days = LastBackupStart().secsTo(now) / kSecondsPerDay;
    if (days < interval && days >= 0)
        return;
    StartInstalledProgram(QStringLiteral("BackUp"), QStringLiteral("1"));
    const QDate today = now.date();
    WriteRegInt(u"BACKUP_auto_time_day", today.day(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"BACKUP_auto_time_month", today.month(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"BACKUP_auto_time_year", today.year(), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
