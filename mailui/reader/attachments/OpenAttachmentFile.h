#pragma once
// Opening an extracted attachment with the desktop's application for it.
#include <QString>

class QWidget;

// The launch warning for a program file ("binnary_attachment_launch_warning" under the
// Confirmations key silences it): true when the user confirms or has silenced it.
bool ConfirmAttachmentLaunch();

// Opens path: an executable name (IsExecutableFileName) asks the launch warning first and
// stops there unless confirmed; then the desktop's application for the file type opens it,
// and when there is none the "Open with" chooser (COpenWithDialog) lets the user pick one.
// True when an application was started.
bool OpenAttachmentFile(const QString& path, QWidget* parent);
