// The backup program: backs the user's settings and data up into a CV_CONFIG folder and
// restores them from one; "1" makes the automatic backup without any window.
#include "backup/CBackUpApp.h"
#include "foundation/controls/GuiDialogPresenter.h"
#include "platform/DialogService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BackUp"));
    GuiDialogPresenter presenter;
    DialogService::SetPresenter(&presenter);
    const int result = CBackUpApp(QApplication::arguments().mid(1)).InitInstance();
    DialogService::SetPresenter(nullptr);
    return result;
}
