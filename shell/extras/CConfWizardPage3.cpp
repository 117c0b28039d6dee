/*
 * Keeps the callback for the service's control panel and runs it when the last page's button is
 * pressed.
 */
#include "shell/extras/CConfWizardPage3.h"

#include "foundation/controls/CTrackLookButton.h"
#include "mail/accounts/ApplicationServices.h"

#include <QFileInfo>

CConfWizardPage3::CConfWizardPage3(std::function<void()> showControlPanel, QWidget* parent)
    : ConfWizardPage(QStringLiteral("$1753 Calvoro has its own online service."),
                     QStringLiteral("$1755 Configure your CVOnline service account"), 8047, 15, 16,
                     PSWIZB_BACK | PSWIZB_FINISH, parent)
    , m_showControlPanel(std::move(showControlPanel))
{
    // Decided once, as the page is built. The file name is appended directly, so GetAppDirectory()
    // must end in a separator.
    Button()->setEnabled(m_showControlPanel && QFileInfo::exists(GetAppDirectory() + QStringLiteral("CVOnline.dll")));
}

void CConfWizardPage3::OnButton()
{
    if (m_showControlPanel)
        m_showControlPanel();
}
