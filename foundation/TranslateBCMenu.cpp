/*
 * Hands the menu to the language object, ignoring the third argument.
 */
#include "foundation/TranslateBCMenu.h"

#include "foundation/BCMenu.h"
#include "foundation/CLang.h"

BOOL TranslateBCMenu(CLang* lang, BCMenu* menu, BOOL)
{
    if (!lang || !menu)
        return FALSE;
    return lang->TranslateMenu(menu, TRUE);
}
