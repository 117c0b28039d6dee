#pragma once
// The folders and list files the live update works with, from the main-key values of the
// current user: the install folder ("PATH"), the per-user data folder and the staging
// folder "Live Update" inside its "Temp Files".
#include <QString>

namespace LiveUpdate::UpgradeFolders {

QString Install();
QString UserData();
QString Staging();
// The language file in use ("szLanguagePath"), its name without the folder.
QString LanguagePath();
QString LanguageFileName();
// The language's name as the lists and the site use it: "ENGLISH" for ".../English.lan".
QString LanguageName();
// The "Temp Files" folder of the per-user data folder.
QString TempFiles();

} // namespace LiveUpdate::UpgradeFolders
