// What a new user sees has words on it: every item of the tray menu (with every command
// the menu can carry, paused or not), every button of the boxes and the access dialogs
// (also a box shown before the language file is loaded) and of the main window has a
// label, and the access dialogs are wide enough for their whole title. Without a
// notification area the main window stays reachable. Offscreen, with the shipped English
// file.
#include "foundation/BCTitleMenu.h"
#include "foundation/CLang.h"
#include "foundation/controls/CMessageBox.h"
#include "foundation/RegistryAccess.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"
#include "shell/AccessDialogParts.h"
#include "shell/CAskForPasswordAgain.h"
#include "shell/CAskForPasswordDlg.h"
#include "shell/CAskForPasswordTip.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "testsupport/DialogTestSupport.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <memory>

namespace {
// Builds the real menus, boxes and dialogs and gathers whatever in them has no text, so that a
// failed comparison with an empty list names the culprits. The fixture loads the language before
// each test, and that language is shared by the whole process, so a test that changes it has to
// load it back. Tests that create the main window first register a local presenter with
// DialogService and unregister it last, after the window is destroyed. The probe subclass only
// makes BuildMenu callable from here.
class TitleProbe : public BCTitleMenu {
public:
    using BCTitleMenu::BCTitleMenu;
    using BCTitleMenu::BuildMenu;
};

// Reduces a caption to its bare words: "&Open\tCtrl+O" becomes "Open", and a caption holding
// nothing but a mnemonic mark or a shortcut counts as empty.
QString Label(QString text)
{
    return text.remove(u'&').section(u'\t', 0, 0).trimmed();
}

// The shown buttons of a window without a label, by object name.
QStringList UnlabelledButtons(QWidget* window)
{
    QStringList unlabelled;
    // isVisibleTo asks whether the button would show if the window did, so this also works on a
    // main window that is still hidden in the tray. A button with only an icon is reported too.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(window) && Label(button->text()).isEmpty())
            unlabelled << button->objectName();
    return unlabelled;
}

// The items of a menu, sub-menus included, without a label.
QStringList UnlabelledItems(const QList<QAction*>& actions)
{
    QStringList unlabelled;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        // An item without text can only be identified by its command number.
        if (Label(action->text()).isEmpty())
            unlabelled << QString::number(BCMenu::CommandOf(action));
        if (action->menu())
            unlabelled << UnlabelledItems(action->menu()->actions());
    }
    return unlabelled;
}

class Labels : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        // A fatal failure here keeps the test body from running, so a missing language file is not
        // reported as a series of empty labels.
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
        WriteRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    }
};
} // namespace

TEST_F(Labels, EveryTrayMenuItemHasALabel)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // Every command the user can put in the menu.
    const QString key = QString::fromUtf16(CALVORO_MAIN_KEY) + QStringLiteral("\\TrayMenu");
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, Wide(key)));
    int i = 0;
    // The position gives the value name and the number is stored as text: 32780 goes under "0_ID",
    // 32771 under "7_ID".
    for (UINT id : {32780u, 32779u, 32774u, 32783u, 32782u, 33028u, 0u, 32771u})
        WriteRegString(Wide(QStringLiteral("%1_ID").arg(i++)), QString::number(id), Wide(key), HKEY_CURRENT_USER);
    {
        // The inner block destroys the window before the key is deleted and the presenter is
        // unregistered.
        CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
        sheet.SetTrayAvailable(true);
        sheet.OnInitDialog();
        ASSERT_NE(sheet.Tray(), nullptr);
        for (const bool paused : {false, true}) {
            SCOPED_TRACE(paused ? "paused" : "running");
            // The pause command toggles, so it is sent only when the state differs from the one
            // wanted.
            if (sheet.Tray()->IsPaused() != paused)
                sheet.Tray()->HandleTrayCommand(CTrayArea::ID_PAUSE);
            TitleProbe menu(QStringLiteral("MenuColapseMainAPP"), QString::fromUtf16(CALVORO_MAIN_KEY), 3, 20);
            menu.SetTitle(CQuillonApp::WindowTitle());
            sheet.Tray()->BuildTrayMenu(menu);
            menu.BuildMenu();
            int items = 0;
            for (QAction* action : menu.actions())
                items += action->isSeparator() ? 0 : 1;
            // An empty menu would have no unlabelled items either, so this floor proves that the
            // menu was filled. Separators and sub-menu items are not counted.
            EXPECT_GE(items, 12);
            EXPECT_EQ(UnlabelledItems(menu.actions()), QStringList());
            EXPECT_EQ(Label(menu.FindCommand(CTrayArea::ID_PAUSE)->text()),
                      paused ? QStringLiteral("Resume normal background activity.")
                             : QStringLiteral("Pause ALL background activity"));
        }
        // The loop ends paused; one more toggle returns to running.
        sheet.Tray()->HandleTrayCommand(CTrayArea::ID_PAUSE);
        // The main window's own buttons and menus.
        EXPECT_EQ(UnlabelledButtons(&sheet), QStringList());
        // Menu entries are actions, not buttons, so the check above does not see them.
        for (QMenuBar* bar : sheet.findChildren<QMenuBar*>())
            EXPECT_EQ(UnlabelledItems(bar->actions()), QStringList());
    }
    DeleteRegKey(HKEY_CURRENT_USER, Wide(key));
    DialogService::SetPresenter(nullptr);
}

TEST_F(Labels, EveryBoxAndAccessDialogHasLabelsAndRoomForItsTitle)
{
    struct Case {
        const char* name;
        bool withLanguage;
        bool accessDialog;
        std::function<std::unique_ptr<CResizableDialog>()> make;
    };
    // Returns a factory instead of a box, so the box is created only after its case has set the
    // language. The inner lambda copies its arguments because it outlives this call.
    const auto box = [](int buttons, bool withCheck) {
        return [buttons, withCheck]() -> std::unique_ptr<CResizableDialog> {
            auto made = std::make_unique<CMessageBox>();
            if (withCheck)
                made->SetMessageWithCheck(QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY),
                                          QStringLiteral("DONT_SHOW_labels_test"), QStringLiteral("Text"),
                                          QString(), CMessageBox::KIND_WARNING, buttons,
                                          QString::fromUtf16(GetLangText(427)));
            else
                made->SetMessage(QStringLiteral("Text"), QString(), CMessageBox::KIND_ERROR, buttons, QString());
            return made;
        };
    };
    const Case cases[] = {
        {"box_ok", true, false, box(CMessageBox::BUTTONS_OK, false)},
        {"box_yes_no_with_check", true, false, box(CMessageBox::BUTTONS_YESNO, true)},
        {"box_ok_before_language", false, false, box(CMessageBox::BUTTONS_OK, false)},
        {"box_yes_no_before_language", false, false, box(CMessageBox::BUTTONS_YESNO, false)},
        {"password", true, true, [] { return std::make_unique<CAskForPasswordDlg>(); }},
        {"password_again", true, true, [] { return std::make_unique<CAskForPasswordAgain>(QStringLiteral("x")); }},
        {"password_question", true, true, [] { return std::make_unique<CAskForPasswordTip>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading an empty path is expected to fail, which sets up the cases before the language
        // file is loaded. Each case loads anew, otherwise "password" would inherit the state of
        // the case before it.
        ASSERT_EQ(GetAppLang().Load(c.withLanguage ? QStringLiteral(CALVORO_ENGLISH_LAN) : QString()),
                  c.withLanguage ? TRUE : FALSE);
        const std::unique_ptr<CResizableDialog> dialog = c.make();
        // DoModal blocks, so the checks run in the second callback while the dialog is open, and
        // reject() there ends it.
        DialogTest::WhileModal([&] { return dialog->DoModal(); }, [&](QWidget* shown) {
            EXPECT_EQ(UnlabelledButtons(shown), QStringList());
            EXPECT_FALSE(shown->windowTitle().isEmpty());
            if (c.accessDialog) {
                EXPECT_GE(shown->width(), TitleBarWidth(shown)) << DisplayedWindowTitle(shown).toStdString();
                DialogTest::SaveScreenshot(shown, QStringLiteral("labels_%1").arg(QString::fromLatin1(c.name)));
            }
            static_cast<QDialog*>(shown)->reject();
        });
    }
    // Keeps the shared language loaded even if a case without it is moved to the end of the table.
    ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
}

TEST_F(Labels, WithoutANotificationAreaTheWindowShowsAndMinimisesInsteadOfHiding)
{
    ScriptedDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    for (const bool tray : {false, true}) {
        SCOPED_TRACE(tray ? "with a notification area" : "without one");
        CPropertyAPPLICATION sheet(CQuillonApp::WindowTitle());
        sheet.SetTrayAvailable(tray);
        sheet.OnInitDialog();
        // With a tray the window starts hidden, without one it must show at once, since nothing
        // else could bring it up.
        EXPECT_EQ(sheet.isVisible(), !tray);
        sheet.ShowFromTray();
        EXPECT_TRUE(sheet.isVisible());
        sheet.OnOK();
        EXPECT_EQ(sheet.isVisible(), !tray);
        // Qt still calls a minimised window visible, so both checks are needed: without a tray OK
        // leaves it visible and minimised, with one it is hidden and not minimised.
        EXPECT_EQ(sheet.isMinimized(), !tray);
    }
    DialogService::SetPresenter(nullptr);
}
