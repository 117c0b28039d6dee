#pragma once
// Removing a user folder from the mail store: with moveToTrash its messages go to
// "CV_trash" first through the store's move (unique names there, both indexes in step),
// and the folder is removed only when every message moved. Only a "USER_" folder directly
// inside the mail root is ever removed.
#include "platform/WindowHandle.h"

#include <QString>

// TRUE when the folder is gone.
BOOL RemoveUserFolder(const QString& folder, BOOL moveToTrash, HWND parent);
