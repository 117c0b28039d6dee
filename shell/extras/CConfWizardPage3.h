#pragma once
// The wizard's last page: an account with the online service. Its button opens the
// service's control panel; it is off while the service library ("CVOnline.dll" in the
// program's folder) is missing or no one can open the panel.
#include "shell/extras/ConfWizardPage.h"

#include <functional>

class CConfWizardPage3 : public ConfWizardPage {
    Q_OBJECT
public:
    CConfWizardPage3(std::function<void()> showControlPanel, QWidget* parent = nullptr);

protected:
    void OnButton() override;

private:
    std::function<void()> m_showControlPanel;
};
