// The fourteen functions the calendar exports to the plug-in host, bound by name.
#include "plugins/calendar/plugin/CTestPluginApp.h"

#include "plugins/host/PluginExports.h"

#include "foundation/IconHandle.h"

#include <QImage>

// C linkage keeps the names unmangled, so the host can find them by name; the attribute exports
// them even if the library is built with hidden visibility.
#define CALENDAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
constexpr int kLangCalendar = 248;
// Made when the library is loaded; that clears the pause flag.
[[maybe_unused]] const CTestPluginApp& g_app = CTestPluginApp::Instance();
} // namespace

CALENDAR_EXPORT const char* OnGetYourNamePP()
{
    return "Calendar";
}

CALENDAR_EXPORT int OnGetYourName_LineInTxtFile()
{
    return kLangCalendar;
}

CALENDAR_EXPORT int OnGetYourShortName_LineInTxtFile()
{
    return OnGetYourName_LineInTxtFile();
}

CALENDAR_EXPORT double OnGetYour_Version()
{
    return 0.0;
}

CALENDAR_EXPORT HICON OnGetYourIconPP()
{
    // Made on the first call and then reused. All callers share this one handle, so none of them
    // may destroy it.
    static const HICON icon = CreateIconFromImage(QImage(QStringLiteral(":/Calendar.dll/ICON/128")));
    return icon;
}

CALENDAR_EXPORT void OnStartYourBackgroundActivityPP()
{
    CTestPluginApp::Instance().StartBackgroundActivity();
}

// Has to come before CreatePP, which places an existing page but does not make one.
CALENDAR_EXPORT int OnParentDialogCreated(HWND sheet)
{
    return CTestPluginApp::Instance().OnParentDialogCreated(sheet);
}

// The position is ignored: the page goes to the host widget's top left corner and takes its size.
CALENDAR_EXPORT void CreatePP(int x, int y, HWND* page)
{
    (void)x;
    (void)y;
    CTestPluginApp::Instance().CreatePage(page);
}

CALENDAR_EXPORT void OnSizePP(int width, int height)
{
    CTestPluginApp::Instance().SizePage(width, height);
}

CALENDAR_EXPORT void OnSetActivatePP()
{
    CTestPluginApp::Instance().ActivatePage();
}

CALENDAR_EXPORT void OnGetConfigurationDlg(BSTR* caption, HWND* window)
{
    CTestPluginApp::Instance().GetConfigurationDialog(caption, window);
}

// Sets a flag and stops nothing itself, so work that should pause has to ask IsPaused().
CALENDAR_EXPORT int OnPauseAllBackgroundActivityPP()
{
    CTestPluginApp::SetPaused(true);
    return 1;
}

CALENDAR_EXPORT int OnResumeAllBackgroundActivityPP()
{
    CTestPluginApp::SetPaused(false);
    return 1;
}

// The application object outlives this call; sizing and activating then find no page and do
// nothing.
CALENDAR_EXPORT void OnExitPP()
{
    CTestPluginApp::Instance().Exit();
}
