// A settings store where the PluginsToLoad key cannot be made: the host says so and loads
// nothing, not even the calendar.
#include "platform/DialogService.h"
#include "platform/Registry.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/tests/PluginTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <fstream>

namespace {
int g_argc = 1;
char g_name[] = "plugins-key-test";
char* g_argv[] = {g_name, nullptr};
} // namespace

TEST(PluginsKey, KeyThatCannotBeCreatedLoadsNothing)
{
    QCoreApplication app(g_argc, g_argv);
    // The stores would live below a file: neither can ever be opened.
    const std::string blocker = TestHome::Root() + "/not-a-folder";
    std::ofstream(blocker) << "a file\n";
    RegSetStorePaths((blocker + "/user.db").c_str(), (blocker + "/machine.db").c_str());
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);

    const QString folder = QString::fromStdString(TestHome::Root()) + QStringLiteral("/Plugins");
    QDir().mkpath(folder);
    QFile::copy(QStringLiteral(ALPHA_PLUGIN), folder + QStringLiteral("/Alpha.dll"));
    CPluginCollection plugins;
    plugins.SetProgramFolder(PluginTest::ProgramFolder(true));
    EXPECT_EQ(plugins.LoadPlugins(folder, QStringLiteral("*.dll")), 0);
    EXPECT_EQ(plugins.GetCount(), 0);
    ASSERT_EQ(presenter.Shown().size(), 1);
    EXPECT_TRUE(presenter.Shown()[0].startsWith(QStringLiteral("box|FATAL ERROR|I can't create PLUGIN registry key !|")))
        << presenter.Shown()[0].toStdString();
    EXPECT_EQ(plugins.GetErrorText(), QStringLiteral("I can't create PLUGIN registry key !"));
    DialogService::SetPresenter(nullptr);
}
