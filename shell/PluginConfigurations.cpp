/*
 * Answers from the plug-in collection as it stands at each call. An index without a page, or a
 * handle that leads to no widget, gives an empty result, which the caller has to expect.
 */
#include "shell/PluginConfigurations.h"

#include "platform/Messaging.h"
#include "plugins/host/CPluginCollection.h"
#include "plugins/host/CPluginPP.h"

#include <QWidget>

int PluginConfigurations::GetCount() const
{
    return ThePluginCollection().GetCount();
}

PluginConfigurationDialog PluginConfigurations::GetConfigurationDialog(int index, QWidget* parent)
{
    // The plug-in makes its dialog without a parent; the settings window places it.
    (void)parent;
    const CPluginPP* page = ThePluginCollection().GetPage(index);
    if (page == nullptr)
        return {};
    const HWND handle = page->GetConfigurationDialog();
    // The cast gives null for an object that is not a widget.
    auto* window = qobject_cast<QWidget*>(WindowObject(handle));
    return window != nullptr ? PluginConfigurationDialog{window, handle} : PluginConfigurationDialog{};
}
