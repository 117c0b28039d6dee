#pragma once
// Opening the reader from the three places that show messages: the e-mail page (a message
// of an account's server list), the local folders window (a row of a folder) and a stored
// message file (found by the search, or named on the command line).
#include "platform/WinTypes.h"

#include <QString>

class CEmailFolderCache;
class QWidget;

struct ReaderOutcome {
    bool answered = false; // a reply or forward was started: the row needs a refresh
    bool deleted = false;  // the message was deleted on the server: the list needs a reload
};

// The message at index of the account's list; Previous and Next ask opener.
ReaderOutcome ReadServerMessage(QWidget* parent, HWND opener, int account, int index);
// The row of the folder's index, opened from the folders window (parent); true when the
// reader changed the row's flags (the window then saves the index).
bool ReadFolderMessage(QWidget* parent, CEmailFolderCache& folder, int row, bool ownSent);
// A stored message file: as a folder message (from the search) or without any account
// context (from the command line). False when the file cannot be read.
bool ReadStoredMessageFile(QWidget* parent, const QString& path, bool fromFolder);
