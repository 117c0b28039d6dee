// The real program with a plug-in that ends it while it loads: the guard keeps the plug-in's
// path, and the next start asks whether to skip it before anything else of it runs.
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/tests/PluginTestSupport.h"
#include "shell/CQuillonApp.h"
#include "shell/tests/ProgramRun.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

namespace {
constexpr int kStartMs = 30000;
int g_argc = 1;
char g_name[] = "plugin-guard-process-test";
char* g_argv[] = {g_name, nullptr};
} // namespace

TEST(PluginGuardProcess, PluginThatEndedTheProgramIsAskedAboutNextTime)
{
    QCoreApplication app(g_argc, g_argv);
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    PluginTest::Reset();
    const QString path = PluginTest::Install(ABORTING_PLUGIN);
    PluginTest::Enable(QStringLiteral("Aborting.dll"));

    {
        ProgramRun first({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM));
        ASSERT_TRUE(first.Process().waitForFinished(kStartMs)) << first.Errors().toStdString();
        EXPECT_TRUE(first.Process().exitStatus() == QProcess::CrashExit || first.Process().exitCode() != 0);
        EXPECT_FALSE(MainWindowPublished());
    }
    EXPECT_EQ(GetRegString(u"LAST_FAILED_PLUGIN", CPluginCollection::PLUGINS_KEY, HKEY_CURRENT_USER), path);
    // The crash report of that run would come first; it is not what this test looks at.
    QFile::remove(CQuillonApp::CrashFilePath());

    ProgramRun second({QStringLiteral("--start2")}, QStringLiteral(CALVORO_PROGRAM));
    EXPECT_TRUE(second.WaitForError(QStringLiteral("the plug-in %1 ended the program while it loaded last time").arg(path),
                                    kStartMs))
        << second.Errors().toStdString();
    EXPECT_EQ(second.Process().state(), QProcess::Running) << "the question waits for the user";
    EXPECT_FALSE(MainWindowPublished()) << "nothing starts before the question is answered";
}
