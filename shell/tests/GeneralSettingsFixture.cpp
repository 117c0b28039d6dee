/*
 * Treats an existing tools folder as the sign that the recording programs, the search path and the
 * http command were set up by an earlier call, and then only returns the record's path; otherwise
 * it does all three, in that order.
 */
#include "shell/tests/GeneralSettingsFixture.h"

#include "shell/tests/RecordingPrograms.h"

QString GeneralSettings::InstallRecordingTools()
{
    const QString tools = QString::fromStdString(TestHome::Root()) + QStringLiteral("/tools");
    const QString record = tools + QStringLiteral("/started.txt");
    if (QDir(tools).exists())
        return record;
    QDir().mkpath(tools);
    for (const char* name : {"pw-play", "xdg-open", "browser"})
        WriteRecordingProgram(tools + u'/' + QLatin1String(name), record);
    qputenv("PATH", (tools + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    CreateRegKey(HKEY_CLASSES_ROOT, u"http\\shell\\open\\command");
    WriteRegString(u"", QLatin1Char('"') + tools + QStringLiteral("/browser\" \"%1\""), u"http\\shell\\open\\command",
                   HKEY_CLASSES_ROOT);
    return record;
}
