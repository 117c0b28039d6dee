#pragma once
// The module-repair questions as message boxes of the dialog service, in the user's
// language; safe from any thread.
#include "modules/clients/IModuleRepairUi.h"

class ModuleRepairDialogs : public IModuleRepairUi {
public:
    BOOL AskOpenModuleHelp() override;
    // IDABORT when no box could be shown.
    int AskAboutAdminRights(HWND owner) override;
};
