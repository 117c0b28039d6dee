#pragma once
// The controls the access-password dialogs share: the entry field (control 1009) and the
// OK (1) and Cancel (2) buttons wired to the dialog.
class CResizableDialog;
class QDialogButtonBox;
class QLineEdit;

QLineEdit* AddAccessEntryField(CResizableDialog* dialog, bool hidden);
QDialogButtonBox* AddAccessButtons(CResizableDialog* dialog, bool withCancel);
