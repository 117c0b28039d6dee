#pragma once
// The small pictures beside the letter composer's menu commands: the desktop style's own
// picture where it has one for the command, else the command's mark drawn in the menu's
// text colour (a bold B for Bold, a pilcrow for a paragraph).
#include <QIcon>

// The picture for a command of the editing menu, the Save menu or the recent-files menu
// (kRecentFileIcon); an empty icon for a command without one.
constexpr int kRecentFileIcon = -1;
QIcon LetterMenuIcon(int command);
