/*
 * Finds files in the folder stored as PATH in the registry and starts them with that folder as
 * working directory. LaunchProgramFromInstallDir shows an error box when the lookup finds nothing.
 */
#include "settings/general/InstalledPrograms.h"

#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QDir>
#include <QFileInfo>

QString InstalledFilePath(const QString& fileName)
{
    const QString folder = GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).replace(u'\\', u'/');
    if (folder.isEmpty() || fileName.isEmpty())
        return QString();
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return dir.filePath(fileName);
    // Reached when the exact name is not there. On a case-sensitive file system this lets "BackUp"
    // find a file called "backup".
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

BOOL StartInstalledProgram(const QString& fileName, const QString& parameters)
{
    const QString path = InstalledFilePath(fileName);
    if (path.isEmpty())
        return FALSE;
    // ShellExecute reports success with a value above 32; lower ones are error codes.
    return ShellExecuteDyn(0, u"open", Wide(path), Wide(parameters), Wide(QFileInfo(path).absolutePath()),
                           SW_SHOWNORMAL) > 32;
}

void LaunchProgramFromInstallDir(const QString& fileName)
{
    if (InstalledFilePath(fileName).isEmpty()) {
        DialogService::MessageBox(QStringLiteral("FILE NOT FOUND !"), QString(), MB_OK | MB_ICONERROR);
        return;
    }
    StartInstalledProgram(fileName, QString());
}
