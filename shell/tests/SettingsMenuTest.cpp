// The main window opens the settings window from its Configuration menu and on request by
// message, and the tray's customise item opens it on the tray menu's tab once the access
// password is given.
#include "foundation/CLang.h"
#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "settings/CSetupPagePopUp.h"
#include "shell/CAskForPasswordDlg.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTimer>

namespace {

// Each test builds a CPropertyAPPLICATION, calls SetTrayAvailable before OnInitDialog, fires one
// or more commands and ends the sheet with OnOK. Commands meant to open the settings run inside
// OpenedSettings, which reads the modal window's category and tab and then rejects it so that the
// command can return. Menu items are looked up by their English text, so the fixture loads that
// language first. The password setting lives in the registry, which outlasts a test, so it is set
// to 0 both before and after each one.
class SettingsMenu : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        // A failed load is fatal here: the presenter is then not installed and googletest skips
        // the test body, though TearDown still runs.
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        DialogService::SetPresenter(&presenter);
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        WriteRegInt(u"APPLICATION_DONT_HIDE", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
    void TearDown() override
    {
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        // The presenter is a member of the fixture and dies with it, so the service must let go of
        // the pointer first.
        DialogService::SetPresenter(nullptr);
    }

    ScriptedDialogPresenter presenter;
};

// Menu texts carry & as a mnemonic mark; without it "&File" compares equal to "File". The copy is
// needed because remove edits the string in place.
QString Plain(const QString& text)
{
    return QString(text).remove(u'&');
}

// Depth-first search: an action's own text is compared before its submenu is entered, and the
// first match wins. A submenu without a match yields null, and the search goes on with the next
// action.
QAction* FindAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (Plain(action->text()) == text)
            return action;
        if (action->menu() != nullptr) {
            if (QAction* inner = FindAction(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// The category and selected tab of the settings window that opens while run runs; the
// window is closed again at once.
std::pair<int, QString> OpenedSettings(const std::function<void()>& run)
{
    // A category of -1 with an empty tab name means that no settings window was seen. It also
    // stays so when another dialog appears, since the ASSERT below leaves only the inner lambda.
    std::pair<int, QString> opened{-1, QString()};
    bool shown = false;
    DialogTest::WhileModal(
        [&] {
            run();
            return 0;
        },
        [&](QWidget* dialog) {
            auto* window = qobject_cast<CSetupPagePopUp*>(dialog);
            ASSERT_NE(window, nullptr);
            opened = {window->Category(), window->TabControl()->tabText(window->TabControl()->currentIndex())};
            // Ends the modal loop in which run is waiting, so it comes after the window has been
            // read.
            window->reject();
        },
        &shown);
    return opened;
}

TEST_F(SettingsMenu, ConfigurationMenuOpensTheSettingsWindow)
{
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    auto* bar = sheet.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << Plain(action->text());
    // The comparison covers the order as well, on which taking entry 1 as the Configuration menu
    // depends.
    EXPECT_EQ(titles, QStringList({QStringLiteral("File"), QStringLiteral("Configuration"), QStringLiteral("Help")}));
    QMenu* configuration = bar->actions()[1]->menu();
    QStringList entries;
    for (QAction* action : configuration->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : Plain(action->text()));
    EXPECT_EQ(entries, QStringList({QStringLiteral("Common settings"), QStringLiteral("E-mail checker settings"),
                                    QStringLiteral("Event reminder settings"), QStringLiteral("-"),
                                    QStringLiteral("Plugins")}));
    EXPECT_EQ(FindAction(configuration, QStringLiteral("Plugins"))->shortcut(), QKeySequence(Qt::Key_F6));
    // This item is not among the top-level entries checked above, so it is found only because
    // FindAction descends into submenus.
    QAction* accounts = FindAction(configuration, QStringLiteral("Manage e-mail accounts"));
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->shortcut(), QKeySequence(Qt::Key_F7));

    struct Case {
        const char* item;
        int category;
    };
    for (const Case& c : {Case{"Manage e-mail accounts", 6}, Case{"Mobile devices", 3}, Case{"Auto-responder", 11},
                          Case{"Plugins", 12}}) {
        SCOPED_TRACE(c.item);
        QAction* action = FindAction(configuration, QString::fromUtf8(c.item));
        ASSERT_NE(action, nullptr);
        // An item that opens nothing gives -1 and fails its case.
        EXPECT_EQ(OpenedSettings([action] { action->trigger(); }).first, c.category);
    }
    sheet.OnOK();
}

TEST_F(SettingsMenu, MainWindowOpensTheSettingsOnRequest)
{
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    const HWND main = CPropertyAPPLICATION::MainWindowHandle();
    // The handle is both the target of the messages below and the owner passed in wParam, so a
    // zero would make the refusals meaningless.
    ASSERT_NE(main, HWND(0));
    // An owner that is no window, or a category outside the fourteen, opens nothing.
    EXPECT_EQ(SendMessage(main, WM_OPEN_SETTINGS, 0, 13), -1);
    // Each refusal has a single cause: the call above pairs the valid category 13 with owner 0,
    // while these two pass a real owner with 14, one past the last category, and -1, one before
    // the first.
    EXPECT_EQ(SendMessage(main, WM_OPEN_SETTINGS, static_cast<WPARAM>(main), 14), -1);
    EXPECT_EQ(SendMessage(main, WM_OPEN_SETTINGS, static_cast<WPARAM>(main), -1), -1);
    // Starts at 1 so that the 0 expected later must come from the message handler. It is assigned
    // once the settings window has closed and SendMessage returns.
    LRESULT answer = 1;
    EXPECT_EQ(OpenedSettings([&] { answer = SendMessage(main, WM_OPEN_SETTINGS, static_cast<WPARAM>(main), 3); }).first, 3);
    EXPECT_EQ(answer, 0);
    sheet.OnOK();
}

TEST_F(SettingsMenu, TrayCustomiseItemAsksForThePasswordFirst)
{
    CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
    sheet.SetTrayAvailable(true);
    sheet.OnInitDialog();
    // The fixture stored 0 for the password setting, so the settings window is the first dialog to
    // appear.
    const auto opened = OpenedSettings([&] { sheet.Tray()->HandleTrayCommand(CTrayArea::ID_CUSTOMIZE); });
    EXPECT_EQ(opened.first, 2);
    EXPECT_EQ(opened.second, QStringLiteral("Customize tray menu"));

    // Asked every time: a cancelled prompt opens nothing.
    WriteRegInt(u"_Setup_Security_AskForPassword", 2, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    bool settingsOpened = false;
    DialogTest::WhileModal(
        [&] {
            sheet.Tray()->HandleTrayCommand(CTrayArea::ID_CUSTOMIZE);
            return 0;
        },
        [&](QWidget* dialog) {
            EXPECT_NE(dynamic_cast<CAskForPasswordDlg*>(dialog), nullptr);
            // Should a settings window follow, it is noted and closed.
            QTimer::singleShot(0, [&] {
                // The zero timer is queued before the prompt is rejected, so a settings window
                // opened afterwards would run it from its own modal loop. With no such window the
                // cast gives null and the flag stays false.
                if (auto* settings = qobject_cast<CSetupPagePopUp*>(QApplication::activeModalWidget())) {
                    settingsOpened = true;
                    settings->reject();
                }
            });
            qobject_cast<QDialog*>(dialog)->reject();
        });
    EXPECT_FALSE(settingsOpened);
    sheet.OnOK();
}

} // namespace
