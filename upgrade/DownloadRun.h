#pragma once
// What the downloads of one Upgrade run share with its windows: the abort request, the
// progress of the whole run, whether the run is a hidden background run with the user's
// speed limit for it, and the progress line of a background download (with the tray icon
// that shows it, once the wizard has one).
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>

class QSystemTrayIcon;

namespace LiveUpdate {

class DownloadRun {
public:
    // The program's one run.
    static DownloadRun& Current();

    // Set by the Abort button and the tray menu's exit; read between reads. Left set for
    // the caller after an aborted download.
    bool abort = false;
    // Bytes received and expected in the whole run of downloads.
    double received = 0;
    double total = 0;
    // A background run: no messages, the user's limit applies and the tray shows progress.
    bool background = false;
    // The user's speed limit for background runs in kb/s ("UPGRADE_Max_kbs"); 0 for none.
    LONG backgroundLimit = 0;
    // "<name> - <percent>%" of the running background download.
    QString progressText;
    QPointer<QSystemTrayIcon> trayIcon;

    // Starts a run of downloads that together bring totalBytes.
    void Begin(double totalBytes);
};

} // namespace LiveUpdate
