#pragma once
// The left section's page.
#include "modules/letters/pages/CMarginPropertyPage.h"

class CLMarginPropertyPage : public CMarginPropertyPage {
    Q_OBJECT
public:
    // section is the template's left section.
    explicit CLMarginPropertyPage(SectionTemplate& section, QWidget* parent = nullptr);
};
