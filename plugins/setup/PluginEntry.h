#pragma once
// One row of the plug-in manager's lists: an installed plug-in, or one the live-update list
// offers.
#include "platform/WinTypes.h"

#include <QString>

struct PluginEntry {
    QString caption;
    // The library's full path, or its download address.
    QString location;
    QString fileName;
    BOOL enabled = FALSE;
    int size = 0;
    int version = 0;
    // The name of its information page below the maker's plug-in pages.
    QString infoPage;
};
