#pragma once
// The picture strips of the program's toolbars: for each button, in order, the command it
// stands for and its 16 x 16 picture (drawn from the desktop style's icons). Menus and the
// settings task pane find a command's picture by its position in the strip.
#include "platform/WinTypes.h"

#include <QPixmap>

#include <vector>

class QStyle;

struct ToolbarButton {
    UINT command = 0; // 0 for a separator, which has no picture
    QPixmap picture;
};

// The settings toolbar.
constexpr UINT TOOLBAR_SETTINGS = 372;

// The buttons of toolbar id, separators included; empty for a toolbar the program does not
// have.
std::vector<ToolbarButton> LoadToolbar(UINT id, const QStyle* style);
// The position of the picture of command in the toolbar's picture list (separators take
// none), or -1.
int ToolbarCommandToIndex(const std::vector<ToolbarButton>& toolbar, UINT command);
