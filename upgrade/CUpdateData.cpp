/*
 * Derives the address, the expected byte count and the installed path of a listed file from its
 * fields. GetDownloadSize and GetDownloadUrl pick the NT variant by the same condition, which has
 * to stay the same in both, or a download would be measured against the other variant's size.
 */
#include "upgrade/CUpdateData.h"

#include "upgrade/CaseInsensitivePath.h"
#include "upgrade/UpgradeFolders.h"

#include "foundation/http/UpdateSource.h"

namespace LiveUpdate {

LONG CUpdateData::GetDownloadSize() const
{
    return IsWinNT() && sizeNT != 0 ? sizeNT : size;
}

QString CUpdateData::GetDownloadUrl(BOOL usePreferredServer) const
{
    const QString root = usePreferredServer ? preferredServer : UpdateSource::Site();
    // The path brings its own separators at both ends: "\LANGUAGES\" with "polski.lan" becomes
    // "/misc/live_update/LANGUAGES/polski.lan" below the root, once the backslashes are turned.
    // Plugins lie directly under "/plugins/" instead.
    QString url = path == u"\\plugins\\"_qs ? root + u"/plugins/"_qs + name
                                            : root + u"/misc/live_update"_qs + path + name;
    url.replace(u'\\', u'/');
    if (IsWinNT() && sizeNT != 0)
        url += u".nt"_qs;
    return url;
}

QString CUpdateData::RelativeFolder() const
{
    return QString(path).replace(u'\\', u'/');
}

QString CUpdateData::GetLocalPath() const
{
    const QString root = notInInstallationPackage ? UpgradeFolders::UserData() : UpgradeFolders::Install();
    return FindPathIgnoringCase(root, RelativeFolder() + name);
}

} // namespace LiveUpdate
