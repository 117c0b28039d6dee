#pragma once
// The calendar plug-in's process-wide state and what its exports do: the pause flag, the
// page with the main window, the settings page, and the check that the main program is
// new enough. One object, made when the library is loaded.
#include "platform/Bstr.h"
#include "platform/WinTypes.h"

#include "plugins/calendar/plugin/CCalendarSettingsDlg.h"
#include "plugins/calendar/plugin/CPluginDialog.h"

#include <QPointer>
#include <QString>

class CComplexCalendar;
class WindowHandle;

class CTestPluginApp {
public:
    static CTestPluginApp& Instance();

    static bool IsPaused();
    static void SetPaused(bool paused);

    // The page that the version warning's Yes opens: the calendar key's
    // "GLOBAL__DownloadPage", else the maker's download page.
    static QString DownloadPage();
    // The warning for a main program older than needed; Yes opens the download page.
    static void WarnAboutOldHost();

    // The exports' work.
    void StartBackgroundActivity();
    int OnParentDialogCreated(HWND host);
    void CreatePage(HWND* hostPage);
    void SizePage(int width, int height);
    void ActivatePage();
    void GetConfigurationDialog(BSTR* caption, HWND* window);
    void Exit();

    CPluginDialog* Page() const { return m_page.data(); }
    CComplexCalendar* MainWindow() const;
    CCalendarSettingsDlg* SettingsPage() const { return m_settings.data(); }

private:
    CTestPluginApp();

    QPointer<CPluginDialog> m_page;
    QPointer<CCalendarSettingsDlg> m_settings;
};
