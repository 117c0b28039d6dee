// The live-update program "Upgrade": the whole command line is one argument text.
#include "upgrade/CUpdateApp.h"
#include "upgrade/wizard/UpdateWizard.h"

#include "foundation/controls/GuiDialogPresenter.h"
#include "platform/DialogService.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    // The finish page's HTML view shares its drawing contexts only when told before the
    // application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Upgrade"));
    GuiDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    {
        LiveUpdate::CUpdateApp app(&LiveUpdate::UpdateWizard::RunFor);
        app.InitInstance(arguments.join(u' '));
    }
    DialogService::SetPresenter(nullptr);
    return 0;
}
