/*
 * Decides which folder names the program uses or accepts for a backup, by plain text rules that do
 * not touch the disk, and checks through two registry values that the suite is present.
 */
#include "backup/BackupPaths.h"

#include "backup/BackupLayout.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"

#include <QFileInfo>

QString NormaliseAutoBackupFolder(const QString& text)
{
    const QChar separator = text.contains(u'\\') && !text.contains(u'/') ? u'\\' : u'/';
    // "D:/x/CV_CONFIG/CV_CONFIG" has its first match at 5, is cut at 4 and becomes
    // "D:/x/CV_CONFIG"; "C:\a" has none and becomes "C:\a\CV_CONFIG".
    const qsizetype first = text.indexOf(BackupLayout::kFolderName);
    if (first < 0) {
        const bool ends = text.endsWith(u'/') || text.endsWith(u'\\');
        return text + (ends ? QString() : QString(separator)) + BackupLayout::kFolderName;
    }
    // Cut before the separator in front of the first CV_CONFIG.
    const qsizetype cut = first > 0 && (text.at(first - 1) == u'/' || text.at(first - 1) == u'\\') ? first - 1 : first;
    return text.left(cut) + separator + BackupLayout::kFolderName;
}

bool IsBackupFolderName(const QString& path)
{
    // The name may stand anywhere in the path, so a folder inside a backup passes too.
    return path.toUpper().contains(BackupLayout::kFolderName);
}

BOOL IsProductInstalled(bool quiet)
{
    const QString install = GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    const QString language = GetRegString(u"szLanguagePath", CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (!install.isEmpty() && QFileInfo::exists(install) && QFileInfo(language).isFile())
        return TRUE;
    if (!quiet)
        DialogService::MessageBox(QStringLiteral("Calvoro seems to be not instaled on this machine !\n\nPlease install "
                                                 "CV first and then use this application."),
                                  QString(), MB_OK);
    return FALSE;
}
