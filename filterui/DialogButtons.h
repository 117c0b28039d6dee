#pragma once
// The OK and Cancel row that the filter dialogs share, wired to the dialog's accept and
// reject; the buttons carry the object names IDOK and IDCANCEL.
#include <QDialogButtonBox>

class QDialog;

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);
