#pragma once
// The top section's page.
#include "modules/letters/pages/CMarginPropertyPage.h"

class CHeaderPropertyPage : public CMarginPropertyPage {
    Q_OBJECT
public:
    // section is the template's top section.
    explicit CHeaderPropertyPage(SectionTemplate& section, QWidget* parent = nullptr);
};
