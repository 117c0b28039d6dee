#pragma once
// The restore steps: each brings one part of a CV_CONFIG folder back into the user's
// registry and data folder, or hands it to the program that owns it (calendar layers as
// "*.cal_import", filters as single-filter drop-ins). Before any step writes, the folder is
// checked (CheckBackup): a damaged or unfinished backup restores nothing.
#include "backup/BackupLayout.h"

#include <QString>
#include <QStringList>

#include <vector>

// The folder (or error box "Can't create directory for e-mails" captioned with the path).
bool EnsureFolder(const QString& path);
// The entry of the backup folder whatever the case of its name on disk; empty when absent.
QString FindBackupEntry(const QString& folder, const QString& name);
// The next free name of a filter drop-in that already exists: the last seven characters
// "NNN.dat" count one up ("BKP1A2B.dat" gives "BKP1001.dat").
QString NextDropInName(const QString& name);

bool RestoreReminders(const QString& folder);
bool RestoreFilters(const QString& folder);
bool RestoreConfiguration(const QString& folder);
bool RestorePlugins(const QString& folder);
bool RestoreWindowsToKill(const QString& folder);
bool RestoreAddressBook(const QString& folder);
bool RestoreEmoticons(const QString& folder);
bool RestoreEmailMessages(const QString& folder);

// The empty text when every file the items' steps read is as the backup wrote it; else the
// message naming the file that is damaged, missing, extra or unfinished.
QString CheckBackup(const QString& folder, const std::vector<BackupLayout::Item>& items);
// Runs the steps of the items in their order; gives the texts of the items that failed.
QStringList RunRestore(const QString& folder, const std::vector<BackupLayout::Item>& items);
