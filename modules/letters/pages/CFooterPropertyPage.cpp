/*
 * A margin page that asserts, in debug builds, that its section is the bottom one.
 */
#include "modules/letters/pages/CFooterPropertyPage.h"

CFooterPropertyPage::CFooterPropertyPage(SectionTemplate& section, QWidget* parent)
    : CMarginPropertyPage(section, parent)
{
    Q_ASSERT(section.GetPlace() == SectionTemplate::Place::Bottom);
}
