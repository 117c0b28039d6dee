#pragma once
// One file that the update site offers: an entry of a live-update list ([FILE_n] of the
// list files), with the address it is fetched from and the place it is installed to.
#include "platform/WinTypes.h"

#include <QList>
#include <QString>

namespace LiveUpdate {

// The one build of the program is the NT family's: a listed NT variant is the one fetched.
constexpr BOOL IsWinNT()
{
    return TRUE;
}

class CUpdateData {
public:
    QString name;
    QString path;
    LONG version = 0;
    QString description;
    QString whatsNew;
    LONG speedLimit = 0;
    BOOL zipped = FALSE;
    LONG minLiveUpdateVersion = 0;
    QString onlyWithLanguage;
    BOOL notInInstallationPackage = FALSE;
    BOOL registerAsComModule = FALSE;
    QString preferredServer;
    BOOL downloadFailed = FALSE;
    LONG size = 0;
    LONG sizeNT = 0;

    // The number of bytes the download of this entry must have.
    LONG GetDownloadSize() const;
    // The file's address on the preferred server (usePreferredServer) or the update site.
    QString GetDownloadUrl(BOOL usePreferredServer) const;
    // The installed file: the data folder (optional modules) or the install folder, the
    // path and the name, with the letter case of what exists on disk.
    QString GetLocalPath() const;
    // The path below a root folder: "/" for "\", "/COM_modules/Dictionaries/" for
    // "\COM_modules\Dictionaries\".
    QString RelativeFolder() const;
};

using CUpdateDataArray = QList<CUpdateData>;

} // namespace LiveUpdate
