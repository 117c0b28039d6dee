#pragma once
// Translates the text references ("$<line> fallback") of a menu's items, keeping the part
// of a text from its TAB on when the translation has none. Qt menus keep one text per
// item, so the plain pass (top level only) and the full pass (sub-menus too) set the same
// texts; a second pass over translated texts leaves them as they are.
#include "platform/WinTypes.h"

class BCMenu;
class CLang;

BOOL TranslateBCMenu(CLang* lang, BCMenu* menu, BOOL plainModify);
