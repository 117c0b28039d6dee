#pragma once
// Timer 5 of the main window (20 s after the start, then every 12 hours): the background
// live update and the automatic backup, both started from the installation folder with
// "1" so that they work without asking.
//
// Upgrade starts unless "UPGRADE_DoNot_BACKGROUND_CHECK" is set. The backup runs while
// "BACKUP_auto_check" is 1 and at least "BACKUP_auto_check_days" whole days (5 when 0 or
// missing) have passed since the date in "BACKUP_auto_time_year/month/day" (1 January 2000
// when missing), or when that date lies a whole day or more ahead; today's date is then
// stored whether or not the program was there, so a missing one is tried one interval later.
void RunBackgroundUpdateAndBackup();
