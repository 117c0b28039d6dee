#pragma once
// The bottom section's page.
#include "modules/letters/pages/CMarginPropertyPage.h"

class CFooterPropertyPage : public CMarginPropertyPage {
    Q_OBJECT
public:
    // section is the template's bottom section.
    explicit CFooterPropertyPage(SectionTemplate& section, QWidget* parent = nullptr);
};
