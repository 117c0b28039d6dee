/*
 * Builds the three-page wizard, hands the control-panel callback on to the last page and lets the
 * shown page set its buttons after each page change. DoModal runs it and turns the dialog's result
 * into IDOK or IDCANCEL.
 */
#include "shell/extras/CConfWizard.h"

#include "foundation/LangLine.h"
#include "shell/extras/CConfWizardPage1.h"
#include "shell/extras/CConfWizardPage2.h"
#include "shell/extras/CConfWizardPage3.h"
#include "platform/WindowMessages.h"

namespace {
constexpr int kLangCaption = 1750;
}

CConfWizard::CConfWizard(std::function<void()> showControlPanel, QWidget* parent)
    : QWizard(parent)
{
    setObjectName(QStringLiteral("CConfWizard"));
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoDefaultButton);
    addPage(new CConfWizardPage1(this));
    addPage(new CConfWizardPage2(this));
    addPage(new CConfWizardPage3(std::move(showControlPanel), this));
    setWindowTitle(LangLine(kLangCaption));
    // After the wizard's own update of its buttons, the page sets them as it wants.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        // When no page is current, page(id) is null and the cast gives null too, so nothing is
        // called.
        if (auto* page = qobject_cast<ConfWizardPage*>(this->page(id)))
            page->OnSetActive();
    });
}

int CConfWizard::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
