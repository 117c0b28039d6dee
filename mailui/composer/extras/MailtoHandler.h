#pragma once
// The program as the desktop's handler of mailto links. The handler is the desktop entry
// "calvoro-mailto.desktop" in the user's applications folder, whose Exec line runs the
// start-up program `Launch` of the installation folder (main-key value "PATH") with the
// link; the desktop's default for x-scheme-handler/mailto is asked and set with xdg-mime.
// The handler that was the default before is kept in "CV_BACKUP" of the key
// "Software\Classes\mailto\shell\open\command" so that it can be given the role back.
#include "platform/WinTypes.h"

#include <QString>

// TRUE when the desktop's mailto default is our entry and the entry runs this
// installation's `Launch` exactly; FALSE when either differs or cannot be asked.
BOOL IsDefaultMailtoHandler();
// Enable: makes the entry the default (keeping the former default in "CV_BACKUP") and
// deletes "_Setup_Email_dont_check_for_cv_def_sender"; nothing changes when it already is.
// Disable: while the entry is the default, gives the role back to the kept handler, when
// there is one; a handler another program set since stays. Writes
// "_Setup_Email_dont_check_for_cv_def_sender" = "1" in any case. Nothing is done when the
// entry or the backup key cannot be written or xdg-mime fails.
void SetDefaultMailtoHandler(BOOL enable);

// The Exec line of the desktop's current mailto handler (whatever program it is); FALSE
// when there is none or its entry cannot be read.
BOOL ReadDefaultMailtoCommand(QString& command);

// The entry's file name and its path under $XDG_DATA_HOME/applications.
QString MailtoDesktopEntryName();
QString MailtoDesktopEntryPath();
// The Exec line of the entry for this installation: `Launch` of the installation folder
// (quoted when its path holds more than letters, digits and "/._+,@:-") and the link.
QString MailtoHandlerCommand();
