#pragma once
// The values an update run works with, set once from the command line before the worker
// starts: the user, the user's data folder, the install folder and the language file,
// and the caller whose files the data folder holds.
#include "install/admin/AdminCaller.h"

#include <QString>

#include <functional>

struct UpdateContext {
    QString user;
    QString dataFolder;
    QString installFolder;
    QString languagePath;
    AdminCaller caller;

    // The data folder's "Temp Files" and "Emoticons" (made when missing, by the data
    // folder's owner).
    QString TempFilesFolder() const;
    QString EmoticonsFolder() const;
    QString StagingFolder() const;
    // Runs work where the data folder's owner's rights apply: in a child that has become
    // the caller when the helper runs elevated, else here. true when work returned true.
    bool AsDataFolderOwner(const std::function<bool()>& work) const;
};
