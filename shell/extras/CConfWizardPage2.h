#pragma once
// The wizard's second page: try the optional plug-ins (settings category 12).
#include "shell/extras/ConfWizardPage.h"

class CConfWizardPage2 : public ConfWizardPage {
    Q_OBJECT
public:
    static constexpr int PLUGINS_CATEGORY = 12;
    explicit CConfWizardPage2(QWidget* parent = nullptr);

protected:
    void OnButton() override;
};
