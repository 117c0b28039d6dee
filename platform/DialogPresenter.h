#pragma once
// What the user interface shows on behalf of the dialog service: a message box, a password
// prompt and progress windows. The GUI installs one presenter (DialogService::SetPresenter);
// its operations always run on the GUI thread and may run a modal loop. Tests install a
// scripted presenter.
#include "platform/MessageBoxRequest.h"

#include <QString>

class IDialogPresenter {
public:
    virtual ~IDialogPresenter() = default;
    // Gives the button pressed (IDOK, IDYES...).
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    // TRUE with the entered password, FALSE when the user cancelled.
    virtual bool AskPassword(const QString& prompt, const QString& caption, QString& password) = 0;
    // A new progress window; gives its id (above 0).
    virtual int OpenProgress(const QString& caption, const QString& text) = 0;
    // percent 0 to 100; TRUE when the user has asked to cancel.
    virtual bool UpdateProgress(int id, const QString& text, int percent) = 0;
    virtual void CloseProgress(int id) = 0;
    // Shut-down: every box, prompt and progress window it has open closes as cancelled;
    // the boxes' and prompts' own calls return once the GUI thread gets back to them.
    virtual void CloseOpenDialogs() = 0;
};
