// The elevated helper. Boxes are shown where there is a screen to show them on; without
// one (a helper started where no desktop session is) their texts go to standard error.
#include "install/admin/CCalvoroAdminApp.h"

#include "foundation/controls/GuiDialogPresenter.h"
#include "platform/DialogService.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {
bool HasScreen()
{
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QCoreApplication> application;
    if (HasScreen() || std::getenv("QT_QPA_PLATFORM"))
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    GuiDialogPresenter presenter;
    if (HasScreen())
        DialogService::SetPresenter(&presenter);
    const int result = CCalvoroAdminApp().InitInstance(QCoreApplication::arguments());
    DialogService::SetPresenter(nullptr);
    return result;
}
