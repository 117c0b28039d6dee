/*
 * Adds to the margin page only a debug-build check for Left.
 */
#include "modules/letters/pages/CLMarginPropertyPage.h"

CLMarginPropertyPage::CLMarginPropertyPage(SectionTemplate& section, QWidget* parent)
    : CMarginPropertyPage(section, parent)
{
    Q_ASSERT(section.GetPlace() == SectionTemplate::Place::Left);
}
