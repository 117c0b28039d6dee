/*
 * Keeps the process-wide repair UI in one atomic pointer, read once per call, with shared default
 * dialogs behind null.
 */
#include "modules/clients/IModuleRepairUi.h"

#include "modules/clients/ModuleRepairDialogs.h"

#include <atomic>

namespace {
std::atomic<IModuleRepairUi*> g_ui{nullptr};
}

void SetModuleRepairUi(IModuleRepairUi* ui)
{
    g_ui = ui;
}

IModuleRepairUi* ModuleRepairUi()
{
    static ModuleRepairDialogs dialogs;
    IModuleRepairUi* ui = g_ui;
    return ui ? ui : &dialogs;
}
