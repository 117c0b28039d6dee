#pragma once
// The spell checker's client of the common functions module: each call creates a
// CommonFun object (repairing the module's registration once, and telling the user once
// per process when that does not help), makes one call and releases it.
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <QString>

#include <string>

BOOL CreateCommonFunObject(REFIID iid, void** out);
// 1 with the file's bytes in data, -1 when the user cancelled the download window, 0
// otherwise (also for a success without data). parent: the progress window's owner or 0.
int GetHttpFileToString(const QString& url, std::string& data, int maxSpeed, BOOL forceReload, HWND parent);
BOOL GetLiveUpdateFilePath(QString& path, LONG flags);
BOOL UpdateLiveUpdateFileEntry(const QString& fileName, BOOL add, LONG version, const QString& filePath);
BOOL DecompressFileInPlace(const QString& path);
