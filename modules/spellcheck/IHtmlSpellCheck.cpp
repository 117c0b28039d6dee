/*
 * Keeps one module-wide pointer to the HTML check; installing replaces it without deleting.
 */
#include "modules/spellcheck/IHtmlSpellCheck.h"

namespace {
IHtmlSpellCheck* g_installed = nullptr;
}

void IHtmlSpellCheck::Install(IHtmlSpellCheck* check)
{
    g_installed = check;
}

IHtmlSpellCheck* IHtmlSpellCheck::Installed()
{
    return g_installed;
}
