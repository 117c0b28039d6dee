#include "upgrade/wizard/UpdateWizard.h"

#include "upgrade/wizard/CFinishPage.h"
#include "upgrade/wizard/CUpdatePage.h"
#include "upgrade/wizard/CWelcomePage.h"

namespace LiveUpdate {

UpdateWizard::UpdateWizard(CUpdateApp& app)
    : m_sheet(std::make_unique<CWizard>(m_configuration))
    , m_welcome(new CWelcomePage(app))
    , m_update(new CUpdatePage(app))
    , m_finish(new CFinishPage(app))
{
    m_sheet->AddWizardPage(m_welcome);
    m_sheet->AddWizardPage(m_update);
    m_sheet->AddWizardPage(m_finish);
}

UpdateWizard::~UpdateWizard()
{
    // The dialog may have been given the sheet as its parent; it goes before the sheet.
    m_configuration.setParent(nullptr);
}

int UpdateWizard::Run()
{
    return m_sheet->DoModal();
}

void UpdateWizard::RunFor(CUpdateApp& app)
{
    UpdateWizard(app).Run();
}

} // namespace LiveUpdate
