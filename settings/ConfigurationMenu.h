#pragma once
// The Configuration menu of the main window: the settings commands under "Common settings"
// and "E-mail checker settings", then event reminders and plug-ins. The settings window
// builds its task pane from the same menu, so both always list the same categories. Each
// item carries its command id as data.
#include "platform/WinTypes.h"

class QMenu;
class QWidget;

// The menu, its texts translated; owned by parent.
QMenu* CreateConfigurationMenu(QWidget* parent);
// The settings category that a settings command opens, or -1 for any other command.
int SettingsCategoryOfCommand(UINT command);
