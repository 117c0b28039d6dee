#include "shell/moduleclients/ModuleRepairDialogs.h"

#include "foundation/CLang.h"
#include "platform/DialogService.h"

namespace {
QString Line(int id)
{
    return QString::fromUtf16(GetLangText(id));
}
} // namespace

BOOL ModuleRepairDialogs::AskOpenModuleHelp()
{
    // No caption of its own: the presenter shows the application's title.
    return DialogService::MessageBox(Line(1472), QString(), MB_ICONWARNING | MB_YESNO) == IDYES ? TRUE : FALSE;
}

int ModuleRepairDialogs::AskAboutAdminRights(HWND /*owner*/)
{
    // The dialog service owns its boxes by the main window.
    const int answer = DialogService::MessageBox(Line(445), Line(46), MB_ICONWARNING | MB_ABORTRETRYIGNORE);
    return answer == IDRETRY || answer == IDIGNORE ? answer : IDABORT;
}
