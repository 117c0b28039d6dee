#include "shell/AccessDialogParts.h"

#include "foundation/CResizableDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* AddAccessEntryField(CResizableDialog* dialog, bool hidden)
{
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("1009"));
    if (hidden)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

QDialogButtonBox* AddAccessButtons(CResizableDialog* dialog, bool withCancel)
{
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("$50 OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &CResizableDialog::accept);
    if (withCancel) {
        QPushButton* cancel = buttons->addButton(QStringLiteral("$51 Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("2"));
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &CResizableDialog::reject);
    }
    return buttons;
}
