/*
 * Asks for the new password a second time and compares it with the first entry, kept as a copy.
 * The result is only the dialog's return code; storing the password is left to the caller.
 */
#include "shell/CAskForPasswordAgain.h"

#include "platform/DialogService.h"
#include "shell/AccessDialogParts.h"
#include "foundation/LangLine.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kLangDifferent = 303;
constexpr int kLangWarning = 46;
} // namespace

CAskForPasswordAgain::CAskForPasswordAgain(const QString& firstEntry, QWidget* parent)
    : CResizableDialog(parent)
    , m_firstEntry(firstEntry)
{
    setWindowTitle(QStringLiteral("$302 Please enter your password once again (to confirm):"));
    m_password = AddAccessEntryField(this, true);
    // No Cancel button is made here.
    QDialogButtonBox* buttons = AddAccessButtons(this, false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void CAskForPasswordAgain::OnInitDialog()
{
    FitWindowTitle(this);
}

void CAskForPasswordAgain::OnOK()
{
    if (m_password->text() == m_firstEntry) {
        EndDialog(IDOK);
        return;
    }
    DialogService::MessageBox(LangLine(kLangDifferent), LangLine(kLangWarning), MB_OK | MB_ICONWARNING);
    // One attempt only: after a mismatch the dialog closes, so the caller has to start again from
    // the first entry.
    EndDialog(IDCANCEL);
}
