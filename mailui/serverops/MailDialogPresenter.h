#pragma once
// The program's dialog presenter: the suite's boxes and progress windows, and the
// account password prompt (CEmailPasswordPromptDlg) for whichever thread asks.
#include "foundation/controls/GuiDialogPresenter.h"

class MailDialogPresenter : public GuiDialogPresenter {
public:
    bool AskPassword(const QString& prompt, const QString& caption, QString& password) override;
};
