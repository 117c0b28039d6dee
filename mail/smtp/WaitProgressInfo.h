#pragma once
// The record that WM_WAIT_PROGRESS carries in wParam to a status window: the text to show
// and the bar position (0 to 100). The window's answer is non-zero when the user cancelled.
#include <QString>

struct WAIT_PROGRESS_INFO {
    QString text;
    int percent = 0;
};
