/*
 * Keeps one process-wide pointer to the windows, atomic and not owned.
 */
#include "online/IOnlineUi.h"

#include <atomic>

namespace {
std::atomic<IOnlineUi*> g_installed{nullptr};
}

void IOnlineUi::Install(IOnlineUi* ui)
{
    g_installed = ui;
}

IOnlineUi* IOnlineUi::Installed()
{
    return g_installed;
}
