#pragma once
// The settings window's view of the loaded plug-ins: the configuration dialog of each, found
// through the handle the plug-in gives.
#include "settings/IPluginConfigurationSource.h"

class PluginConfigurations : public IPluginConfigurationSource {
public:
    int GetCount() const override;
    PluginConfigurationDialog GetConfigurationDialog(int index, QWidget* parent) override;
};
