/*
 * Connects the tray with the main window: questions are answered from the window, the registry or
 * the mail data at the moment they are asked, and commands are carried out on the window. No state
 * is kept here besides the reference to the window, which must outlive this object. Commands that
 * open a window of the program ask for the access password first.
 */
#include "shell/CMainWindowTray.h"

#include "foundation/RegistryAccess.h"
#include "mail/accounts/EMAILDATA.h"
#include "mail/worker/CMailCheckWorker.h"
#include "mailui/CEmailPP.h"
#include "plugins/host/CPluginCollection.h"
#include "settings/SettingsWindow.h"
#include "shell/BackgroundLaunches.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/CTrayArea.h"
#include "shell/SecurityLock.h"

HWND CMainWindowTray::OwnerWindow() const
{
    return m_window.GetSafeHwnd();
}

bool CMainWindowTray::IsWindowShown() const
{
    return m_window.isVisible();
}

bool CMainWindowTray::IsLocked() const
{
    // Locked means both: a password is required by the settings and it has not been entered yet.
    // With the setting off, the unlocked flag does not matter.
    return ReadRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0
           && !IsSecurityUnlocked();
}

bool CMainWindowTray::IsAboutPageHidden() const
{
    return ReadRegInt(u"APPLICATION_HIDE_ABOUT_TAB", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0;
}

bool CMainWindowTray::IsMailCheckRunning() const
{
    return TheEmailData().bCheckRunning.load() != 0;
}

void CMainWindowTray::ShowFromTray()
{
    m_window.ShowFromTray();
}

void CMainWindowTray::HideWindow()
{
    // The window's own minimise path, so that the lists are saved and the plug-ins told just as
    // with its button.
    m_window.OnOK();
}

void CMainWindowTray::SetBackgroundPaused(bool paused)
{
    // The mail check and the plug-ins are paused and resumed together, so the two must be changed
    // as a pair.
    CMailCheckWorker::SetTrayPause(paused ? TRUE : FALSE);
    if (paused)
        ThePluginCollection().PauseBackgroundActivity();
    else
        ThePluginCollection().ResumeBackgroundActivity();
}

void CMainWindowTray::OnTrayCommand(UINT id)
{
    switch (id) {
    case CTrayArea::ID_EXIT:
        m_window.OnExitCommand();
        break;
    case CTrayArea::ID_LOCK:
        // Without a required password there is nothing to lock, and the command has no effect.
        if (ReadRegInt(u"_Setup_Security_AskForPassword", 0, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) != 0) {
            // The window is put away before the unlocked flag is cleared, so it does not stay open
            // on a locked program.
            m_window.OnOK();
            SetSecurityUnlocked(FALSE);
        }
        break;
    case CTrayArea::ID_ABOUT:
        // A refused password drops the command: the window is neither shown nor switched to
        // another page.
        if (AskSecurityPassword(nullptr)) {
            m_window.ShowMainWindow();
            m_window.SetActivePage(m_window.AboutPageIndex());
        }
        break;
    case CTrayArea::ID_CHECK_NOW:
        if (AskSecurityPassword(nullptr)) {
            m_window.ShowMainWindow();
            m_window.SetActivePage(m_window.EmailPageIndex());
        }
        break;
    case CTrayArea::ID_CUSTOMIZE:
        if (AskSecurityPassword(nullptr))
            OpenSettingsWindow(SETTINGS_TRAY_MENU);
        break;
    case CTrayArea::ID_EXTERNAL_READER:
        // The callback lets the launcher open the settings at a given category and account.
        LaunchExternalMailReader(nullptr, [](int category, int account) { OpenSettingsWindow(category, nullptr, account); });
        break;
    default:
        break;
    }
}

void CMainWindowTray::RunBackgroundLaunches()
{
    RunBackgroundUpdateAndBackup();
}

void CMainWindowTray::StartOnlineReadPoll()
{
}
