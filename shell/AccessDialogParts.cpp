#include "shell/AccessDialogParts.h"

#include "foundation/CResizableDialog.h"
#include "foundation/controls/CTrackLookButton.h"

#include <QDialogButtonBox>
#include <QLineEdit>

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
    auto* ok = new CTrackLookButton(QStringLiteral("$50 OK"));
    ok->SetIcon(CTrackLookButton::ICON_OK, 20, 10);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &CResizableDialog::accept);
    if (withCancel) {
        auto* cancel = new CTrackLookButton(QStringLiteral("$51 Cancel"));
        cancel->SetIcon(CTrackLookButton::ICON_CANCEL, 20, 16);
        buttons->addButton(cancel, QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("2"));
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &CResizableDialog::reject);
    }
    return buttons;
}
