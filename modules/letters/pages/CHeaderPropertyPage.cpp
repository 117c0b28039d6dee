/*
 * Adds to the margin page only a debug-build check for Top.
 */
#include "modules/letters/pages/CHeaderPropertyPage.h"

CHeaderPropertyPage::CHeaderPropertyPage(SectionTemplate& section, QWidget* parent)
    : CMarginPropertyPage(section, parent)
{
    Q_ASSERT(section.GetPlace() == SectionTemplate::Place::Top);
}
