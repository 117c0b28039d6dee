#pragma once
// What the settings window needs of the loaded plug-ins: how many there are, and the
// configuration dialog a plug-in creates for the window to show as its page. The dialog is
// a window of the plug-in; the settings window talks to it only through its handle
// (WM_COMMAND IDOK to apply, WM_CLOSE before destroying it).
#include "platform/WinTypes.h"

class QWidget;

struct PluginConfigurationDialog {
    QWidget* window = nullptr; // null when the plug-in has no configuration dialog
    HWND handle = 0;
};

class IPluginConfigurationSource {
public:
    virtual ~IPluginConfigurationSource() = default;
    virtual int GetCount() const = 0;
    // The configuration dialog of plug-in index, created with parent as its parent.
    virtual PluginConfigurationDialog GetConfigurationDialog(int index, QWidget* parent) = 0;
};
