#pragma once
// The main window's pages in their order: the first plug-in (the calendar) before the
// e-mail page, the About page (null while hidden), then the other plug-ins; after that the
// plug-ins start their background work.
class CPluginCollection;
class CPropertyAPPLICATION;
class QWidget;

void AddMainSheetPages(CPropertyAPPLICATION& sheet, CPluginCollection& plugins, QWidget* aboutPage);
