#pragma once
// The settings pages' notices that the user can silence: an "INFO" box with the language
// line's text and the check box "Don't show me this message again.", bound to a value of
// the Confirmations key; once it is ticked the notice no longer shows. With autoCloseSeconds
// above 1 the box closes itself with OK after that long.
#include <QString>

void ShowConfirmableNotice(int textLine, const QString& confirmationValue, int autoCloseSeconds = 0);
