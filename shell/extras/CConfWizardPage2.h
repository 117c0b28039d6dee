#pragma once
// The wizard's second page: try the optional plug-ins (settings category 12).
#include "shell/extras/ConfWizardPage.h"

class CConfWizardPage2 : public ConfWizardPage {
    Q_OBJECT
public:
    explicit CConfWizardPage2(QWidget* parent = nullptr);

protected:
    void OnButton() override;
};
