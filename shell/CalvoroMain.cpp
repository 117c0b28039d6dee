// The main program: the application object runs the start-up, the main loop and the
// tidy-up; the dialog service shows its boxes with the suite's own windows.
#include "mail/filters/WhiteListAddressBook.h"
#include "platform/DialogService.h"
#include "platform/Messaging.h"
#include "shell/CPropertyAPPLICATION.h"
#include "shell/CQuillonApp.h"
#include "mailui/serverops/MailDialogPresenter.h"
#include "shell/SessionEndNotifier.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvoro"));
    QApplication::setQuitOnLastWindowClosed(false);
    MailDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    // The end of the session shuts the program down as its exit command does; before the
    // main window exists it also closes a start-up box that waits for an answer.
    SessionEndNotifier sessionEnd([] {
        if (const HWND window = CPropertyAPPLICATION::MainWindowHandle()) {
            PostMessage(window, WM_QUERYENDSESSION, 0, 0);
        } else {
            DialogService::SetClosing(true);
            PostQuitMessage(0);
        }
    });
    // The white list counts the contacts of the user's address book through its module.
    WhiteListAddressBook addressBook;
    SetWhiteListAddressBook(&addressBook);
    int exitCode = 0;
    {
        CQuillonApp theApp(QApplication::arguments().mid(1));
        theApp.InitInstance();
        exitCode = theApp.EndsAtOnce() ? theApp.EarlyExitCode() : theApp.ExitInstance();
    }
    SetWhiteListAddressBook(nullptr);
    DialogService::SetPresenter(nullptr);
    return exitCode;
}
