#pragma once
// What repairing a module asks of the user. By default the boxes go through the dialog
// service with the language file's texts (ModuleRepairDialogs): without a presenter
// nothing is shown, the help page is not opened and a helper without administrator rights
// is given up.
#include "platform/WindowMessages.h"

class IModuleRepairUi {
public:
    virtual ~IModuleRepairUi() = default;
    // Language line 1472 in a Yes/No warning box; TRUE for Yes.
    virtual BOOL AskOpenModuleHelp() = 0;
    // Language line 445 with caption line 46 in an Abort/Retry/Ignore warning box, owned by
    // owner: IDABORT, IDRETRY or IDIGNORE.
    virtual int AskAboutAdminRights(HWND owner) = 0;
};

// Replaces the process-wide UI; the caller keeps it alive while it is set. NULL returns to
// the default.
void SetModuleRepairUi(IModuleRepairUi* ui);
IModuleRepairUi* ModuleRepairUi();
