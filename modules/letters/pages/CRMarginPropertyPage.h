#pragma once
// The right section's page.
#include "modules/letters/pages/CMarginPropertyPage.h"

class CRMarginPropertyPage : public CMarginPropertyPage {
    Q_OBJECT
public:
    // section is the template's right section.
    explicit CRMarginPropertyPage(SectionTemplate& section, QWidget* parent = nullptr);
};
