#include "shell/extras/OpenSettingsCategory.h"

#include "foundation/HostMessages.h"
#include "foundation/RegistryAccess.h"
#include "platform/Messaging.h"

BOOL OpenSettingsCategory(int category)
{
    const HWND mainWindow = HWND(GetRegString(u"HWND", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).toUInt());
    if (mainWindow == 0 || !IsWindow(mainWindow))
        return FALSE;
    // No owner: the settings window stands on its own, as from the main menu.
    SendMessage(mainWindow, WM_OPEN_SETTINGS, 0, LPARAM(category));
    return TRUE;
}
