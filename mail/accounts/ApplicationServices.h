#pragma once
// Small services of the application shell that the mail engine, the mail user interface
// and the settings use: the activity log the e-mail page shows, the progress report of a
// mail check, reloading the account list and the program folder. Safe from any thread:
// windows are reached only by posted messages.
#include "platform/WinTypes.h"

#include <QString>

// Adds a line, newest first, with the time of day in front ("9:05:07  text\r\n"; an empty
// text adds an empty line). Past 7000 characters the log keeps its first 6000 and "[...]".
void AddActivityLogLine(LPCWSTR text);
QString GetActivityLogText();
// Empties the log (a new run starts with an empty one).
void ClearActivityLog();

// Reports the progress of a mail check to the e-mail page.
void NotifyMailProgress(int percent);

// The e-mail page's window, told of log and progress changes (0 while it has none).
void SetEmailPageWindow(HWND window);
HWND GetEmailPageWindow();

// Reloads the process's account list from the registry; with markChanged the
// accounts-reloaded flag is set for whoever shows the accounts.
void ReloadAccountList(BOOL markChanged);
BOOL AccountListWasReloaded();
void ClearAccountListReloaded();

// The folder of the running program with a trailing "/", found once.
QString GetAppDirectory();

// Set once the program has begun to shut down; workers stop at their next step.
void SetShuttingDown(BOOL shuttingDown);
BOOL IsShuttingDown();
