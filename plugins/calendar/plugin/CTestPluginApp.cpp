/*
 * Keeps the plug-in's page, settings window and pause flag, and does the work behind the host's
 * calls. OnParentDialogCreated makes the page with its main window, CreatePage moves it into the
 * host's widget, and Exit saves the settings and deletes the windows. Both windows are held by
 * QPointer, so one destroyed elsewhere, say along with its parent widget, reads as null. With a
 * host that is too old no page is made, and CreatePage shows the warning instead.
 */
#include "plugins/calendar/plugin/CTestPluginApp.h"

#include "plugins/calendar/plugin/CCalendarSettingsDlg.h"
#include "plugins/calendar/plugin/CComplexCalendar.h"
#include "plugins/calendar/plugin/CPluginDialog.h"
#include "plugins/calendar/plugin/HostVersion.h"

#include "plugins/calendar/CalendarValues.h"

#include "foundation/RegistryAccess.h"
#include "foundation/ShellFunctions.h"
#include "foundation/Utilities.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"

#include <QWidget>

namespace {
bool g_paused = false;

const QString kOldHostWarning = QStringLiteral(
    "This plugin requires CV 4.9 or above to work.\n\nPlease download new version form WWW page.\n"
    "Would you like to visit download site right now ?");
// The host page's texts that say a plug-in did not load.
constexpr const char* kHostFailureTexts[] = {"1029", "1030", "1369"};
} // namespace

CTestPluginApp& CTestPluginApp::Instance()
{
    static CTestPluginApp app;
    return app;
}

CTestPluginApp::CTestPluginApp()
{
    g_paused = false;
}

bool CTestPluginApp::IsPaused()
{
    return g_paused;
}

void CTestPluginApp::SetPaused(bool paused)
{
    g_paused = paused;
}

QString CTestPluginApp::DownloadPage()
{
    QString page;
    // A value of nothing but blanks counts as missing.
    if (ReadRegString(u"GLOBAL__DownloadPage", page, CALENDAR_KEY, HKEY_CURRENT_USER) && !page.trimmed().isEmpty())
        return page.trimmed();
    return QStringLiteral(CALVORO_CALENDAR_DOWNLOAD_URL);
}

void CTestPluginApp::WarnAboutOldHost()
{
    if (DialogService::MessageBox(kOldHostWarning, QStringLiteral("WARNING"), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The user's browser, else the desktop's opener.
    const std::u16string page = DownloadPage().toStdU16String();
    OpenUrl(page.c_str(), 0, SW_SHOWNORMAL);
}

void CTestPluginApp::StartBackgroundActivity()
{
    // The process's locale is the host's: stored numbers are read and written without it.
    CreateRegKey(HKEY_CURRENT_USER, CALENDAR_KEY);
}

int CTestPluginApp::OnParentDialogCreated(HWND host)
{
    (void)host;
    // A repeated call keeps the existing page. For an old host the warning is left to CreatePage.
    if (!IsHostVersionSupported() || m_page)
        return 0;
    // A top-level window until the host's page takes it as a child.
    m_page = new CPluginDialog;
    m_page->CreateMainWindow();
    return 0;
}

CComplexCalendar* CTestPluginApp::MainWindow() const
{
    return m_page ? m_page->MainWindow() : nullptr;
}

void CTestPluginApp::CreatePage(HWND* hostPage)
{
    if (!IsHostVersionSupported()) {
        WarnAboutOldHost();
        return;
    }
    // A null pointer, or a handle whose object is not a widget, gives a null host, and the page
    // then stays where it is.
    auto* host = hostPage != nullptr ? qobject_cast<QWidget*>(WindowObject(*hostPage)) : nullptr;
    if (m_page && MainWindow() != nullptr && host != nullptr) {
        // Has to precede show(), which the page otherwise refuses. The show() is needed because
        // setParent() hides a widget.
        m_page->AllowShowing();
        m_page->setParent(host, Qt::Widget);
        m_page->move(0, 0);
        m_page->resize(host->size());
        m_page->show();
        MainWindow()->show();
    }
    // Only direct children are searched: the page may itself be inside the host by now, and its
    // own controls must not be hidden by a matching name.
    if (host != nullptr)
        for (const char* id : kHostFailureTexts)
            if (auto* text = host->findChild<QWidget*>(QLatin1String(id), Qt::FindDirectChildrenOnly))
                text->hide();
}

void CTestPluginApp::SizePage(int width, int height)
{
    if (m_page)
        m_page->resize(width, height);
}

void CTestPluginApp::ActivatePage()
{
    // Posted, not sent, so the layout runs from the event loop after this call has returned.
    if (m_page && MainWindow() != nullptr)
        PostMessage(MainWindow()->Handle(), CComplexCalendar::WM_LAYOUT, 0, 0);
}

void CTestPluginApp::GetConfigurationDialog(BSTR* caption, HWND* window)
{
    // One call answers one question: a non-null caption gets the text and leaves the window alone,
    // so the window needs a second call with a null caption. The caller owns the string and frees
    // it.
    if (caption != nullptr) {
        *caption = SysAllocString(u"XXX Configuration of Calendar");
        return;
    }
    // *window is left unwritten when there is no active view.
    if (window == nullptr || MainWindow() == nullptr || MainWindow()->ActiveView() == nullptr)
        return;
    // At most one settings window exists; asking again destroys the previous one and its handle.
    delete m_settings.data();
    m_settings = new CCalendarSettingsDlg;
    *window = m_settings->Handle();
}

void CTestPluginApp::Exit()
{
    // Saving needs the main window, which goes with the page below. A second call finds both
    // pointers null and does nothing.
    if (CComplexCalendar* main = MainWindow())
        main->SaveSettings(TRUE);
    delete m_settings.data();
    delete m_page.data();
}
