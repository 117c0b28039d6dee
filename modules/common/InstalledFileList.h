#pragma once
// The list of installed files ("Live_update.dat" in the user's data folder): per file its
// NAME, PATH and VERSION; a removed file keeps its entry with version -1.
#include "platform/HResult.h"

#include <QString>

class InstalledFileList {
public:
    static QString LocalPath();
    // Sets the version of the entry with this name and path (both compared exactly), or
    // adds an entry when adding; E_INVALIDARG for a negative version to add, E_FAIL when
    // the list cannot be read and written.
    static HRESULT Record(const QString& fileName, bool add, const QString& filePath, LONG version);
};
