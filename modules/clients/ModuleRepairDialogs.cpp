#include "modules/clients/ModuleRepairDialogs.h"

#include "foundation/CLang.h"
#include "platform/DialogService.h"
#include "foundation/LangLine.h"

BOOL ModuleRepairDialogs::AskOpenModuleHelp()
{
    // No caption of its own: the presenter shows the application's title.
    return DialogService::MessageBox(LangLine(1472), QString(), MB_ICONWARNING | MB_YESNO) == IDYES ? TRUE : FALSE;
}

int ModuleRepairDialogs::AskAboutAdminRights(HWND /*owner*/)
{
    // The dialog service owns its boxes by the main window.
    const int answer = DialogService::MessageBox(LangLine(445), LangLine(46), MB_ICONWARNING | MB_ABORTRETRYIGNORE);
    return answer == IDRETRY || answer == IDIGNORE ? answer : IDABORT;
}
