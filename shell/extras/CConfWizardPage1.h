#pragma once
// The wizard's first page: set up the e-mail accounts (settings category 6).
#include "shell/extras/ConfWizardPage.h"

class CConfWizardPage1 : public ConfWizardPage {
    Q_OBJECT
public:
    explicit CConfWizardPage1(QWidget* parent = nullptr);

protected:
    void OnButton() override;
};
