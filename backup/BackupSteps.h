#pragma once
// The backup steps: each writes one part of the user's settings and data into a CV_CONFIG
// folder (BackupLayout), tells the user of its own failures through ShowBackupMessage and
// answers whether it did all its work. RunBackup runs the steps of the chosen parts between
// the checksum file's start and finish (BackupChecksums).
#include "backup/BackupLayout.h"
#include "foundation/FolderMirror.h"

#include <QString>
#include <QStringList>

#include <vector>

// While set, ShowBackupMessage shows nothing (the automatic backup).
void SetBackupSilent(bool silent);
bool IsBackupSilent();
// A warning box without owner; a null caption is the program's name.
void ShowBackupMessage(const QString& text, const QString& caption = QString());

bool BackupWindowsToKill(const QString& folder);
bool BackupReminders(const QString& folder);
bool BackupFilters(const QString& folder);
bool BackupConfiguration(const QString& folder);
bool BackupPlugins(const QString& folder);
bool BackupAddressBook(const QString& folder);
bool BackupEmoticons(const QString& folder, const CopiedFileSink& onCopied = {});
bool BackupEmailMessages(const QString& folder, const CopiedFileSink& onCopied = {});

// Runs the steps of the items in their order into the CV_CONFIG folder (which exists).
// Gives the texts of the items whose step failed; empty when all went well.
QStringList RunBackup(const QString& folder, const std::vector<BackupLayout::Item>& items);

// The backup started with "1": every part into "BACKUP_auto_check_path", silently, at idle
// processor and disk priority, after waitMs.
void RunAutomaticBackup(int waitMs = 5000);
