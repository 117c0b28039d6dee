/*
 * Puts the sheet's pages in place by call order and starts the plug-ins' background work only
 * after the last page.
 */
#include "shell/MainSheetPages.h"

#include "plugins/host/CPluginCollection.h"
#include "shell/CPropertyAPPLICATION.h"

void AddMainSheetPages(CPropertyAPPLICATION& sheet, CPluginCollection& plugins, QWidget* aboutPage)
{
    plugins.AddFirstPage(&sheet);
    if (aboutPage != nullptr)
        sheet.AddPage(aboutPage);
    plugins.AddOtherPages(&sheet);
    plugins.StartBackgroundActivity();
}
