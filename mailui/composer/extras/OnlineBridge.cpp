/*
 * Calls exports of the online library by name: the two window calls start a thread and return at
 * once, while a tracked message is handed over on the caller's thread.
 */
#include "mailui/composer/extras/OnlineBridge.h"

#include "foundation/DataFolders.h"
#include "platform/ComRuntime.h"
#include "platform/WideText.h"

#include <thread>

namespace {
using SessionExport = void (*)(ONLINE_SESSION_INFO* session);

// Finds the export and calls it on a new thread with a session record of its own.
BOOL RunOnThread(OnlineLogin& login, const char* exportName)
{
    void* function = nullptr;
    if (FAILED(CoGetModuleExport(Wide(OnlineLibraryPath()), exportName, &function)) || !function)
        return FALSE;
    const auto call = reinterpret_cast<SessionExport>(function);
    // The session record is copied into the thread but points to the login's own texts, so the
    // login object must outlive the thread. TRUE only says that the call was started.
    std::thread([call, session = login.Session(0)]() mutable { call(&session); }).detach();
    return TRUE;
}
} // namespace

QString OnlineLibraryPath()
{
    return GetInstallFolderPath(QStringLiteral("CVOnline.dll"));
}

BOOL OnlineAddEmailToTrack(TRACK_EMAIL_INFO* track)
{
    using TrackExport = void (*)(TRACK_EMAIL_INFO* track);
    void* function = nullptr;
    if (SUCCEEDED(CoGetModuleExport(Wide(OnlineLibraryPath()), "AddEmailToTrack", &function)) && function) {
        reinterpret_cast<TrackExport>(function)(track);
        return TRUE;
    }
    for (BSTR* text : {&track->sender, &track->recipient, &track->subject, &track->fileName,
                       &track->notificationAddress, &track->trackingKey}) {
        // Clearing each pointer after the free keeps a later free of the same record harmless, as
        // SysFreeString ignores null.
        SysFreeString(*text);
        *text = nullptr;
    }
    return FALSE;
}

BOOL OnlineShowControlPanel(OnlineLogin& login)
{
    return RunOnThread(login, "ShowControlPanel");
}

BOOL OnlineShowTrackedEmails(OnlineLogin& login, QWidget*)
{
    return RunOnThread(login, "ShowTrackedEmails");
}
