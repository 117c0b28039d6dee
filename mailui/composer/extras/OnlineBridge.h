#pragma once
// The online service's windows, shown by its library "CVOnline.dll" of the installation
// folder (main-key value "PATH"). Each call finds the export and runs it on a thread of
// its own; without the library or the export nothing happens and FALSE is given.
#include "mailui/composer/extras/OnlineLogin.h"

#include <QString>

class QWidget;

// The service's control panel, owned by no window.
BOOL OnlineShowControlPanel(OnlineLogin& login);
// The list of tracked messages. The library is given no owner window: the parent is the
// caller's window, which the list does not belong to.
BOOL OnlineShowTrackedEmails(OnlineLogin& login, QWidget* parent);

// Hands a sent message to the library's "AddEmailToTrack" on the calling thread; the
// record's texts go with it (the library frees them). Without the library or the export
// the texts are freed here and FALSE is given.
BOOL OnlineAddEmailToTrack(TRACK_EMAIL_INFO* track);

// The library's path.
QString OnlineLibraryPath();
