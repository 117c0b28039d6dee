#include "settings/SettingsWindow.h"

#include "mail/accounts/EMAILDATA.h"
#include "mail/worker/IMailCheckWorker.h"
#include "platform/Variant.h"
#include "settings/CSetupPagePopUp.h"

#include <memory>

namespace {
IMailCheckWorker* g_worker = nullptr;
IPluginConfigurationSource* g_pluginSource = nullptr;
} // namespace

int OpenSettingsWindow(int category, QWidget* parent, int accountIndex)
{
    if (category < 0 || category >= SETTINGS_CATEGORY_COUNT)
        return -1;
    VARIANT extra{};
    extra.vt = VT_I4;
    // The accounts category counts its tabs from the add-account tab.
    extra.lVal = category == SETTINGS_EMAIL_ACCOUNTS ? accountIndex + 1 : accountIndex;
    const bool withAccount =
        (category == SETTINGS_EMAIL_ACCOUNTS || category == SETTINGS_EVENT_REMINDERS) && accountIndex >= 0;
    // The window is deleted before the caller goes on: closing it resumes mail checks and
    // tells the e-mail page about reloaded accounts.
    auto window = std::make_unique<CSetupPagePopUp>(category, parent, withAccount ? &extra : nullptr);
    return window->DoModal();
}

void SetSettingsMailCheckWorker(IMailCheckWorker* worker)
{
    g_worker = worker;
}

void StopMailCheck()
{
    if (g_worker != nullptr && TheEmailData().bCheckRunning.load() != 0)
        g_worker->Cancel();
}

void SetPluginConfigurationSource(IPluginConfigurationSource* source)
{
    g_pluginSource = source;
}

IPluginConfigurationSource* GetPluginConfigurationSource()
{
    return g_pluginSource;
}
