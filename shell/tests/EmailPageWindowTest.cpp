// The e-mail page in the main window: its tab, whether the worker is told that it is on
// screen (also when asked from another thread), the tray's "check now" bringing it up, and
// the tab bar's scroll arrows in words. Offscreen, with the shipped English file.
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "mailui/CEmailPP.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "testsupport/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <thread>

TEST(EmailPageWindow, PageIsATabOfTheMainWindowAndTellsTheWorkerWhenItIsOnScreen)
{
    DialogTest::Prepare();
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    WriteRegInt(u"APPLICATION_DONT_HIDE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    ASSERT_NE(sheet.EmailPage(), nullptr);
    ASSERT_GE(sheet.EmailPageIndex(), 0);
    EXPECT_EQ(sheet.GetTabControl()->tabText(sheet.EmailPageIndex()), QStringLiteral("E-mail checker"));
    const auto seenFromWorker = [&sheet] {
        bool seen = true;
        std::thread worker([&] { seen = sheet.IsEmailPageVisible(); });
        worker.join();
        return seen;
    };
    EXPECT_FALSE(seenFromWorker()) << "the window starts in the tray";

    sheet.Tray()->HandleTrayCommand(CTrayArea::ID_CHECK_NOW);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), sheet.EmailPageIndex());
    EXPECT_TRUE(seenFromWorker());
    // Once the window has shown, the arrows read as the language file says.
    QStringList arrows;
    for (QToolButton* arrow : sheet.GetTabControl()->tabBar()->findChildren<QToolButton*>())
        arrows << arrow->text();
    arrows.sort();
    EXPECT_EQ(arrows, QStringList({QStringLiteral("Scroll the tabs left"), QStringLiteral("Scroll the tabs right")}));

    sheet.OnOK();
    EXPECT_FALSE(seenFromWorker());
}
