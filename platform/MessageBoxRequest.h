#pragma once
// One message box as the dialog service asks for it: text, caption, MB_ buttons and icon,
// and the suite box's extras: centred text, a "don't show again" check box bound to a
// registry value, and a countdown that closes the box with its OK (Yes) button.
#include "platform/WindowMessages.h"

#include <QString>

struct MessageBoxRequest {
    QString text;
    // Null: the application's name.
    QString caption;
    UINT type = MB_OK;
    bool centered = false;
    // The check box: its text, and the value under HKEY_CURRENT_USER\dontShowKey that it
    // writes when clicked. No value name, no binding. A stored answer skips the box (the
    // answer is then IDOK or IDYES).
    QString dontShowText;
    QString dontShowKey;
    QString dontShowValue;
    // The value means "show" (ticking the box writes 0) rather than "don't show".
    bool dontShowInverted = false;
    // Above 1: the box closes by itself after this many seconds as if OK (Yes) was pressed.
    int autoCloseSeconds = 0;
    // A link below the text: its text and the address it opens.
    QString linkText;
    QString linkTarget;
};
