#pragma once
// Announcing the new mail of an account after a check: the e-mail page is told, the
// account's sound plays, the reader may start, a balloon lists the unread messages, the
// tray's new-mail icon shows the counts, the character is asked to announce, and a box
// may tell the user. Runs on the worker thread; windows are reached by posted messages.
#include "platform/WinTypes.h"

#include <QString>

// Marks every record of the account's list that was not announced yet and records it in
// "__notified_messages.log"; gives how many were marked.
int MarkNotified(int account);
void NotifyNewMail(HWND mainWindow, int account);

// The balloon's text: the heading, then one line per unread message of all lists with the
// sender names padded to one column and each line cut to 450 pixels.
QString BuildNewMailBalloonText();
// Its time-out: 13 seconds and 20 ms per character.
int NewMailBalloonTimeout(const QString& text);
// "New: n\nAll: n[\nSpam: n]", at most 128 characters.
QString BuildNewMailTooltip();
