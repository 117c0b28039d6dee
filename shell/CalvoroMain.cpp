// The main program: the application object runs the start-up, the main loop and the
// tidy-up; the dialog service shows its boxes with the suite's own windows.
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "shell/GuiDialogPresenter.h"
#include "shell/SessionEndNotifier.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvoro"));
    QApplication::setQuitOnLastWindowClosed(false);
    GuiDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // The end of the session shuts the program down as its exit command does, without asking.
    SessionEndNotifier sessionEnd([] {
        if (const HWND window = CPropertyAPPLICATION::MainWindowHandle())
            PostMessage(window, WM_QUERYENDSESSION, 0, 0);
        else
            PostQuitMessage(0);
    });
    int exitCode = 0;
    {
        CQuillonApp theApp(QApplication::arguments().mid(1));
        theApp.InitInstance();
        if (!theApp.EndsAtOnce())
            exitCode = theApp.ExitInstance();
    }
    DialogService::SetPresenter(nullptr);
    return exitCode;
}
