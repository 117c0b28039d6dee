#pragma once
// The controls the access-password dialogs share: the entry field (control 1009) and the
// OK (1) and Cancel (2) buttons wired to the dialog.
class CResizableDialog;
class QDialogButtonBox;
class QLineEdit;
class QString;
class QWidget;

QLineEdit* AddAccessEntryField(CResizableDialog* dialog, bool hidden);
QDialogButtonBox* AddAccessButtons(CResizableDialog* dialog, bool withCancel);
// The desktop shows a window's title followed by the program's name (unless the title
// already ends with it) and cuts what does not fit: widens the dialog's layout so that the
// whole title fits beside the title bar's buttons. Call once, after the title is final.
void FitWindowTitle(CResizableDialog* dialog);
// The title as the desktop shows it.
QString DisplayedWindowTitle(const QWidget* window);
// The width a window needs for its displayed title.
int TitleBarWidth(const QWidget* window);
