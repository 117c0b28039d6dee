#pragma once
// The one way for any thread to show a dialog. Widgets live on the GUI thread only: a
// worker's call waits until the GUI thread has shown the dialog and has the answer, and
// keeps answering messages sent to the worker meanwhile. On the GUI thread the presenter is
// called at once. Without a presenter nothing is shown: a box answers 0, a password prompt
// FALSE, a progress window gets id 0 and is never cancelled. Once the program closes
// (SetClosing), every call answers at once as without a presenter, except that progress
// reports a cancel, and a worker still waiting for an open box is answered 0 at once.
#include "platform/DialogPresenter.h"

class DialogService {
public:
    // On the GUI thread: installs the presenter, or removes it with null. The presenter
    // must outlive its installation.
    static void SetPresenter(IDialogPresenter* presenter);
    // On the GUI thread, when shut-down begins: the presenter closes what it has open (as
    // cancelled) and nothing more is shown until SetClosing(false).
    static void SetClosing(bool closing);
    static bool IsClosing();

    static int MessageBox(const QString& text, const QString& caption, UINT type);
    static int MessageBox(const MessageBoxRequest& request);
    static bool AskPassword(const QString& prompt, const QString& caption, QString& password);
    static int OpenProgress(const QString& caption, const QString& text);
    static bool UpdateProgress(int id, const QString& text, int percent);
    static void CloseProgress(int id);
};
