/*
 * Gets an account password through a modal prompt and changes the caller's string only when that
 * prompt was accepted.
 */
#include "mailui/serverops/MailDialogPresenter.h"

#include "mailui/serverops/CEmailPasswordPromptDlg.h"

bool MailDialogPresenter::AskPassword(const QString& prompt, const QString& caption, QString& password)
{
    QString typed;
    CEmailPasswordPromptDlg dialog(&typed, prompt);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    password = typed;
    return true;
}
