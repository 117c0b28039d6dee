#pragma once
// Moving per-user data of the old layout out of the install folder into the user's data
// folder, once per install: the old folders and files, the user's own emoticons, the old
// reminders (into the calendar's folder unless the calendar already imported them), the
// installed live-update list split into the package list and the user's optional
// modules, the machine-wide classes and mailto handler, and the install's user list.
// Every move copies first, checks the copy file by file and only then deletes the source.
#include "install/admin/UpdateContext.h"

#include <QString>

void RelocateUserData(const UpdateContext& context);

bool HasOldUserData(const QString& installFolder);
// One folder or file of the install folder into the data folder; false when the source
// stays (missing, not writable, or not copied whole).
bool MoveOldFolder(const UpdateContext& context, const QString& source, const QString& destination);
bool MoveOldFile(const UpdateContext& context, const QString& source, const QString& destination);
void MoveUserEmoticons(const UpdateContext& context);
void SplitInstalledLiveUpdateList(const UpdateContext& context);
// In the data folder's downloaded full list: 0 for an optional module, 1 for a package
// file, -1 when the list does not name it.
int FindInDownloadedList(const UpdateContext& context, const QString& name, const QString& path);
void RestoreMachineMailtoHandler();
void EnsureUninstallUserList(const UpdateContext& context);
