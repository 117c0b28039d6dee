/*
 * Adds to the margin page only a debug-build check for Right.
 */
#include "modules/letters/pages/CRMarginPropertyPage.h"

CRMarginPropertyPage::CRMarginPropertyPage(SectionTemplate& section, QWidget* parent)
    : CMarginPropertyPage(section, parent)
{
    Q_ASSERT(section.GetPlace() == SectionTemplate::Place::Right);
}
