/*
 * Puts the plug-in tests into a known state and reads back what the recording plug-ins were called
 * with. LoadLanguage builds a language file and names the record file in an environment variable;
 * Calls reads that same file and ClearCalls deletes it. PrepareProgram runs the whole set-up and
 * ends in Reset, after which a test installs and enables the libraries it needs.
 */
#include "plugins/host/tests/PluginTestSupport.h"

#include "foundation/CLang.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "platform/Registry.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/PluginsToLoad.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString Root()
{
    return QString::fromStdString(TestHome::Root());
}

QString RecordPath()
{
    return Root() + QStringLiteral("/plugin-calls.txt");
}
} // namespace

namespace PluginTest {
void LoadLanguage()
{
    QFile english(QStringLiteral(CALVORO_ENGLISH_LAN));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    QByteArray lines = english.readAll();
    // Without this line end the first added entry would be glued to the last line of a file that
    // lacks one.
    if (!lines.endsWith("\r\n"))
        lines += "\r\n";
    lines += "9990:Alpha plug-in\r\n9991:Alpha\r\n9992:Beta plug-in\r\n9993:Beta\r\n9994:Gamma plug-in\r\n9995:Gamma\r\n";
    const QString path = Root() + QStringLiteral("/PluginTest.lan");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
    file.close();
    ASSERT_TRUE(GetAppLang().Load(path));
    qputenv("PLUGIN_CALL_RECORD", QFile::encodeName(RecordPath()));
}

void PrepareProgram(IDialogPresenter& presenter)
{
    LoadLanguage();
    DialogService::SetPresenter(&presenter);
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    Reset();
}

void Reset()
{
    QDir folder(QString::fromUtf16(GetPluginsFolder(FALSE)));
    for (const QString& name : folder.entryList(QDir::Files))
        ASSERT_TRUE(folder.remove(name));
    DeleteRegKey(HKEY_CURRENT_USER, CPluginCollection::PLUGINS_KEY);
    ClearCalls();
}

QString Install(const char* library, const QString& name)
{
    const QString source = QString::fromUtf8(library);
    const QString target = QString::fromUtf16(GetPluginsFolder(FALSE)) + QLatin1Char('/') +
                           (name.isEmpty() ? QFileInfo(source).fileName() : name);
    QFile::remove(target);
    // QFile::copy refuses to overwrite, hence the removal above. EXPECT is used because gtest's
    // ASSERT macros cannot leave a function that returns a value.
    EXPECT_TRUE(QFile::copy(source, target)) << target.toStdString();
    return target;
}

void Enable(const QString& fileName)
{
    EXPECT_TRUE(WritePluginsValue(fileName, QString()));
}

QString ProgramFolder(bool withCalendar)
{
    const QString folder = Root() + (withCalendar ? QStringLiteral("/program-with-calendar") : QStringLiteral("/program"));
    QDir().mkpath(folder);
    // The folder outlives one call, and a second copy onto the same name would fail.
    if (withCalendar && !QFileInfo::exists(folder + QStringLiteral("/Calendar.dll"))) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(CALENDAR_PLUGIN), folder + QStringLiteral("/Calendar.dll")));
    }
    return folder;
}

QStringList Calls(const QString& tag)
{
    QFile file(RecordPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList calls;
    // The space after the tag keeps names apart: with the tag Alpha, "Alpha Init" gives "Init"
    // while "Alphabet Init" is passed over.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (tag.isEmpty())
            calls << line;
        else if (line.startsWith(tag + QLatin1Char(' ')))
            calls << line.mid(tag.size() + 1);
    return calls;
}

void ClearCalls()
{
    QFile::remove(RecordPath());
}
} // namespace PluginTest
