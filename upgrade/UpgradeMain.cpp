// The live-update program "Upgrade": the whole command line is one argument text.
#include "upgrade/CUpdateApp.h"

#include "foundation/controls/GuiDialogPresenter.h"
#include "platform/DialogService.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Upgrade"));
    GuiDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    {
        LiveUpdate::CUpdateApp app;
        app.InitInstance(arguments.join(u' '));
    }
    DialogService::SetPresenter(nullptr);
    return 0;
}
