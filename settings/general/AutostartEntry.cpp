/*
 * Switches the start at log-on by keeping two records in step, a Run value in the settings store
 * and a desktop autostart file. Set passes the same flag to both helpers, and both take the
 * program's path from LaunchProgramPath. Switching off what is already absent counts as success in
 * either one.
 */
#include "settings/general/AutostartEntry.h"

#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/ShellFunctions.h"
#include "platform/WideText.h"

#include <QFile>
#include <QStandardPaths>

namespace {
BOOL SetRunValue(bool on)
{
    CRegistryKey key;
    if (!CreateRegKey(HKEY_CURRENT_USER, AutostartEntry::RUN_KEY) ||
        !key.Open(HKEY_CURRENT_USER, AutostartEntry::RUN_KEY, KEY_ALL_ACCESS))
        return FALSE;
    if (!on) {
        key.DeleteValue(AutostartEntry::RUN_VALUE);
        // Judged by reading the value back, not by the result of the deletion, so a value that was
        // not there is no error.
        return AutostartEntry::RunValue().isEmpty();
    }
    const QString quoted = QLatin1Char('"') + AutostartEntry::LaunchProgramPath() + QLatin1Char('"');
    return key.WriteString(AutostartEntry::RUN_VALUE, Wide(quoted));
}

BOOL SetDesktopFile(bool on)
{
    const QString path = AutostartEntry::DesktopFilePath();
    if (!on)
        return !QFile::exists(path) || QFile::remove(path);
    // Both texts go into one arg call, which fills the places in a single pass: a %2 inside the
    // program's path is not taken for a place.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Calvoro\nExec=%1 %2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(AutostartEntry::ExecLine(AutostartEntry::LaunchProgramPath()),
                                  QLatin1String(AutostartEntry::MARKER_ARGUMENT));
    return WriteDesktopEntryFile(path, text);
}
} // namespace

QString AutostartEntry::LaunchProgramPath()
{
    return GetInstallFolderPath(QStringLiteral("Launch"));
}

QString AutostartEntry::DesktopFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/calvoro.desktop");
}

QString AutostartEntry::RunValue()
{
    return GetRegString(RUN_VALUE, RUN_KEY, HKEY_CURRENT_USER);
}

QString AutostartEntry::ExecLine(const QString& program)
{
    return DesktopEntryProgram(program);
}

BOOL AutostartEntry::Set(bool on)
{
    // Kept in two variables because && between the calls would skip the desktop file after a
    // failed Run value.
    const BOOL run = SetRunValue(on);
    const BOOL desktop = SetDesktopFile(on);
    return run && desktop;
}
