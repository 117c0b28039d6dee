#pragma once
// Saving one extracted attachment where the user chooses.
#include <QString>

class QWidget;

// Asks for the target (the last attachment folder and the part's name proposed; an
// existing file is replaced only when the user confirms) and copies the part's file there
// with CopyFileWithRetry (Retry and Cancel). Nothing happens when the user cancels.
void SaveAttachmentAs(const QString& path, const QString& fileName, QWidget* parent);
