#pragma once
// The user's part of the main tray menu. It is stored under the TrayMenu sub-key of the
// main key as one text value per position ("0_ID", "1_ID", ...) holding a command id in
// decimal; reading stops at the first missing position and never goes past 99. An empty
// value is a separator; a value that is no number, or a number this menu does not know,
// is left out.
#include "platform/WinTypes.h"

#include <QPixmap>
#include <QString>

#include <string>
#include <vector>

class BCManagedMenu;

namespace TrayMenu {
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_EXIT = 32771;
constexpr UINT ID_ABOUT = 32774;
constexpr UINT ID_MAIL_AUTHOR = 32779;
constexpr UINT ID_TELL_FRIENDS = 32780;
constexpr UINT ID_CHECK_NOW = 32782;
constexpr UINT ID_CUSTOMIZE = 32783;
constexpr UINT ID_EXTERNAL_READER = 33028;
constexpr int MAX_POSITIONS = 100;

// HKEY_CURRENT_USER sub-key of the stored list.
const std::u16string& KeyName();
bool IsKnownCommand(UINT id);
// The command's text in the menu and on the customisation page ("Separator" for the
// separator); empty for an unknown id.
QString TextOfCommand(UINT id);
// The stored ids in order, unknown ones left out; empty when the key is missing.
std::vector<UINT> ReadCommands();
// Replaces the stored list with these ids. FALSE when the key could not be rewritten.
BOOL WriteCommands(const std::vector<UINT>& ids);
} // namespace TrayMenu

// Appends the stored entries to the menu, each hideable by the managed menu. While the key
// is missing it is created with the default list first (and any stale positions from 6 on
// are removed). The exit entry carries exitBitmap; "Check for new mail now" is grey while a
// mail check runs and "About Calvoro" while the About page is hidden.
void AppendTrayMenuItems(BCManagedMenu& menu, const QPixmap& exitBitmap, bool mailCheckRunning, bool aboutPageHidden);
