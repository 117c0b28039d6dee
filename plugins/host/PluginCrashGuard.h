#pragma once
// The guard against a plug-in that ends the program while it loads: its path is noted under
// PluginsToLoad ("LAST_FAILED_PLUGIN") before the load and removed after it, so a load that
// never finished is known at the next try. Paths are compared in lower case.
#include "platform/WinTypes.h"

#include <QString>

void SetLastFailedPlugin(const QString& path);
void ClearLastFailedPlugin(const QString& path);
// TRUE when path is the one whose load never finished.
BOOL IsLastFailedPlugin(const QString& path);
// For that path: asks whether to skip it; FALSE (skip) on Yes. TRUE for any other path.
BOOL AskSkipFailedPlugin(const QString& path);
