/*
 * Ties translation, one-time set-up and placement to showing and hiding. The first show runs the
 * set-up, and going from visible to hidden saves the placement. Qt's accept and reject are routed
 * through OnOK and OnCancel, which end the dialog with IDOK or IDCANCEL.
 */
#include "foundation/CResizableDialog.h"

#include "foundation/CLang.h"
#include "foundation/CResizableState.h"
#include "foundation/RegistryAccess.h"
#include "platform/WideText.h"

#include <QLayout>

CResizableDialog::CResizableDialog(QWidget* parent)
    : QDialog(parent)
{
    setSizeGripEnabled(true);
}

void CResizableDialog::EnablePlacement(const QString& valueName, const QString& subKey, HKEY root)
{
    m_placementValue = valueName;
    m_placementKey = subKey.isEmpty() ? QString::fromUtf16(CALVORO_MAIN_KEY) : subKey;
    m_placementRoot = root;
}

int CResizableDialog::DoModal()
{
    return exec();
}

void CResizableDialog::EndDialog(int result)
{
    done(result);
}

void CResizableDialog::accept()
{
    OnOK();
}

void CResizableDialog::reject()
{
    OnCancel();
}

void CResizableDialog::OnOK()
{
    // done is called directly: accept would lead back to OnOK without end.
    done(IDOK);
}

void CResizableDialog::OnCancel()
{
    done(IDCANCEL);
}

void CResizableDialog::OnInitDialog()
{
}

void CResizableDialog::InitialiseOnce()
{
    // Set before the calls below, so that a show from inside OnInitDialog does not start the
    // set-up again.
    m_initialised = true;
    GetAppLang().TranslateWindow(this);
    OnInitDialog();
    if (m_placementValue.isEmpty())
        return;
    // The layout sets the smallest size; a stored size below it is raised to it.
    if (layout() != nullptr)
        layout()->activate();
    CResizableState(this).RestorePlacement(Wide(m_placementValue),
                                           Wide(m_placementKey),
                                           m_placementRoot);
}

void CResizableDialog::setVisible(bool visible)
{
    if (visible && !m_initialised)
        InitialiseOnce();
    // Saved before the base class hides the window, while isVisible still tells a real hide from a
    // repeated one.
    if (!visible && isVisible() && !m_placementValue.isEmpty())
        CResizableState(this).SavePlacement(Wide(m_placementValue),
                                            Wide(m_placementKey),
                                            m_placementRoot);
    QDialog::setVisible(visible);
}
