/*
 * Holds the repair UI in one atomic, non-owning pointer, null until set.
 */
#include "shell/IModuleRepairUi.h"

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
    return g_ui;
}
