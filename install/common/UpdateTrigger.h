#pragma once
// Starting an update of the install folder when one waits: the marker "update_required"
// that the replacement files bring, or a staged list of the user's data folder whose files
// were all staged. The helper's update mode runs directly when the user may write the
// install folder, else through pkexec.
#include <QString>

bool HasCompleteStagedList(const QString& dataFolder);
bool UpdateWaits(const QString& installFolder, const QString& dataFolder);
// Runs "CalvoroAdmin /update" of the install folder for the current user and waits for it;
// false when it could not be started or did not end normally.
bool RunWaitingUpdate(const QString& installFolder, const QString& dataFolder, const QString& languagePath);
