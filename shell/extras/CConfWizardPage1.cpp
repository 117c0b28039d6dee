/*
 * Gives the first page its texts and a lone Next button; its own button opens the e-mail account
 * settings.
 */
#include "shell/extras/CConfWizardPage1.h"

#include "settings/SettingsWindow.h"

CConfWizardPage1::CConfWizardPage1(QWidget* parent)
    : ConfWizardPage(QStringLiteral("$1751 Set up your e-mail accounts first."), QStringLiteral("$98 Add new e-mail account"),
                     8002, 20, 20, PSWIZB_NEXT, parent)
{
}

void CConfWizardPage1::OnButton()
{
    OpenSettingsWindow(SETTINGS_EMAIL_ACCOUNTS, window());
}
