#pragma once
// Copying an attachment out of the reader's folder, with an error box that offers to try
// again.
#include "platform/WindowMessages.h"

#include <QString>

class QWidget;

// Copies source over target through a temporary file in the target's folder, so that a
// failed copy leaves an existing target as it was. On failure a box parented to parent
// shows the target path, the error code and its text, with buttons (MB_RETRYCANCEL or
// MB_ABORTRETRYIGNORE); Retry copies again. Returns 1 after a successful copy, otherwise
// the button that ended the box (IDCANCEL, IDABORT, IDIGNORE). A wait cursor shows
// during the copy.
int CopyFileWithRetry(const QString& source, const QString& target, QWidget* parent, UINT buttons);
