#pragma once
// Opens the settings window at a category, modal, by asking the main window (the handle it
// publishes in the main-key value "HWND") with WM_OPEN_SETTINGS. Returns when the settings
// close; FALSE when no main window is published.
#include "platform/WinTypes.h"

BOOL OpenSettingsCategory(int category);
