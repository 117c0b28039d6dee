/*
 * Builds the row as a child of the dialog, which deletes it along with itself; the caller still
 * has to place it in a layout. The roles, not the names, trigger accepted and rejected.
 */
#include "filterui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("$50 &OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("IDOK"));
    buttons->addButton(QStringLiteral("$51 &Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("IDCANCEL"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
