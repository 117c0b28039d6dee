#include "settings/general/AutostartEntry.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/WideText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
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
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return FALSE;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Calvoro\nExec=%1 %2\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(AutostartEntry::ExecLine(AutostartEntry::LaunchProgramPath()),
                                  QLatin1String(AutostartEntry::MARKER_ARGUMENT));
    file.write(text.toUtf8());
    return file.commit();
}
} // namespace

QString AutostartEntry::LaunchProgramPath()
{
    QString folder = GetRegString(u"PATH", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("Launch");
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
    // Inside the quotes '"', '`', '$' and '\' take a backslash; then the file's own string
    // escapes apply to the whole value: '\' doubles, '%' doubles so that it is not read as a
    // field code, and line breaks are written as escapes.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    QString value;
    for (QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'%')
            value += QStringLiteral("%%");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

BOOL AutostartEntry::Set(bool on)
{
    const BOOL run = SetRunValue(on);
    const BOOL desktop = SetDesktopFile(on);
    return run && desktop;
}
