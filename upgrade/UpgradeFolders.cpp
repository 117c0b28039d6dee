/*
 * Supplies the live update's folders and language names; the values from the main key are read
 * again on every call, so a change counts at once.
 */
#include "upgrade/UpgradeFolders.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"

namespace LiveUpdate::UpgradeFolders {

QString Install()
{
    QString folder = GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    folder.replace(u'\\', u'/');
    // Callers append "/" and a name, so closing slashes go: "\opt\app\" becomes "/opt/app". The
    // size check keeps a lone "/".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString UserData()
{
    return QString::fromUtf16(GetUserDataPath());
}

QString Staging()
{
    return TempFiles() + u"/Live Update"_qs;
}

QString LanguagePath()
{
    return GetRegString(u"szLanguagePath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}

QString LanguageFileName()
{
    return StripPath(LanguagePath());
}

QString LanguageName()
{
    return RemovePathExtension(LanguageFileName()).toUpper();
}

QString TempFiles()
{
    return QString::fromUtf16(GetTempFilesFolder());
}

} // namespace LiveUpdate::UpgradeFolders
