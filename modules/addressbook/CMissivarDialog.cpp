#include "modules/addressbook/CMissivarDialog.h"

#include "foundation/HostLanguageText.h"
#include "platform/WindowMessages.h"

CMissivarDialog::CMissivarDialog(QWidget* owner)
    : QDialog(owner)
{
}

int CMissivarDialog::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CMissivarDialog::showEvent(QShowEvent* event)
{
    if (!m_translated) {
        m_translated = true;
        HostLanguageText::TranslateWindow(static_cast<QWidget*>(this));
    }
    QDialog::showEvent(event);
}
