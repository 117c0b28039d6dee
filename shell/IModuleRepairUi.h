#pragma once
// What repairing a module asks of the user. The main program supplies it from its dialog
// service and language file; without one nothing is shown, the help page is not opened
// and a helper without administrator rights is given up.
#include "platform/WinTypes.h"

constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;

class IModuleRepairUi {
public:
    virtual ~IModuleRepairUi() = default;
    // Language line 1472 in a Yes/No warning box; TRUE for Yes.
    virtual BOOL AskOpenModuleHelp() = 0;
    // Language line 445 with caption line 46 in an Abort/Retry/Ignore warning box, owned by
    // owner: IDABORT, IDRETRY or IDIGNORE.
    virtual int AskAboutAdminRights(HWND owner) = 0;
};

// The process-wide UI; the caller keeps it alive while it is set. NULL removes it.
void SetModuleRepairUi(IModuleRepairUi* ui);
IModuleRepairUi* ModuleRepairUi();
