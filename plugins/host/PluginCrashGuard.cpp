/*
 * Keeps a single plug-in path in the registry, where it outlives the process, and asks the user
 * about it. Setting a path replaces the one before. Clearing and asking both go through
 * IsLastFailedPlugin, so another path neither removes the note nor brings up the box.
 */
#include "plugins/host/PluginCrashGuard.h"

#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "plugins/host/PluginsToLoad.h"
#include "plugins/host/CPluginCollection.h"

namespace {
constexpr LPCWSTR kLastFailedValue = u"LAST_FAILED_PLUGIN";
} // namespace

void SetLastFailedPlugin(const QString& path)
{
    WritePluginsValue(QString::fromUtf16(kLastFailedValue), path);
}

BOOL IsLastFailedPlugin(const QString& path)
{
    QString last;
    if (!ReadRegString(kLastFailedValue, last, CPluginCollection::PLUGINS_KEY, HKEY_CURRENT_USER))
        return FALSE;
    // An empty stored text matches nothing, not even an empty path.
    return !last.isEmpty() && last.toLower() == path.toLower() ? TRUE : FALSE;
}

void ClearLastFailedPlugin(const QString& path)
{
    if (IsLastFailedPlugin(path))
        DeletePluginsValue(QString::fromUtf16(kLastFailedValue));
}

BOOL AskSkipFailedPlugin(const QString& path)
{
    if (!IsLastFailedPlugin(path))
        return TRUE;
    const QString text =
        QStringLiteral("Calvoro encoured an fatal error when last time was trying to load this plugin:\n\n") + path +
        QStringLiteral("\n\nIt's recommended not to load it again. You should visit 'Configuration tab / Plugins' and "
                       "redownload this plugin.\n\nWould you like to skip loading this plugin ??");
    const int answer = DialogService::MessageBox(text, QStringLiteral("Calvoro - bug in plugin found last time!"),
                                                 MB_ICONWARNING | MB_YESNO);
    // Yes alone skips the plug-in; the note itself is left as it was by either answer.
    return answer == IDYES ? FALSE : TRUE;
}
