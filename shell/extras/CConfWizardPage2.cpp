/*
 * Gives the second page its texts with both Back and Next; its own button opens the plug-in
 * settings.
 */
#include "shell/extras/CConfWizardPage2.h"

#include "settings/SettingsWindow.h"

CConfWizardPage2::CConfWizardPage2(QWidget* parent)
    : ConfWizardPage(QStringLiteral("$1752 Many features come as optional plug-ins."),
                     QStringLiteral("$1754 Configure plugins of Calvoro"), 287, 20, 16, PSWIZB_BACK | PSWIZB_NEXT, parent)
{
}

void CConfWizardPage2::OnButton()
{
    OpenSettingsWindow(SETTINGS_PLUGINS, window());
}
