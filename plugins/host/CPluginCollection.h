#pragma once
// The plug-in pages of the main window in load order (the calendar first), one object for
// the program. The main window adds the pages and passes its life events on; the plug-in
// settings page loads and unloads plug-ins while the program runs.
#include "foundation/IconHandle.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class CPluginPP;
class CResizableSheet;

class CPluginCollection {
public:
    static constexpr const char16_t* PLUGINS_KEY = u"Software\\VelmoHarnellSoft\\Calvoro\\PluginsToLoad";
    static constexpr const char* CALENDAR_FILE = "Calendar.dll";

    CPluginCollection() = default;
    ~CPluginCollection();
    CPluginCollection(const CPluginCollection&) = delete;
    CPluginCollection& operator=(const CPluginCollection&) = delete;

    // Where the calendar is taken from: the program's own folder unless set.
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }

    // The calendar, then every file of folder matching mask that has a value of its name
    // under PluginsToLoad; a plug-in that ended the program while it loaded last time is
    // offered for skipping first. The number of enabled files tried (failed loads counted,
    // the calendar not); 0 with nothing loaded when the key cannot be created.
    int LoadPlugins(const QString& folder, const QString& mask);
    // Loads one plug-in; with addNow and a known sheet its tab is added at once (a plug-in
    // enabled while the program runs).
    BOOL LoadPlugin(const QString& dllPath, BOOL addNow);
    // The first plug-in at the front of the sheet; the others at its end.
    void AddFirstPage(CResizableSheet* sheet);
    void AddOtherPages(CResizableSheet* sheet);
    // Removes the first page of that library (paths compared in lower case) from the sheet
    // and the list; the last entry of the list takes its place.
    BOOL UnloadPlugin(const QString& dllPath);
    void UnloadAll();

    // Each plug-in's tab gets its caption and icon.
    void UpdateTabs();
    void NotifyParentCreated(HWND sheet);
    void StartBackgroundActivity();
    void PauseBackgroundActivity();
    void ResumeBackgroundActivity();
    void NotifyMoved();
    // The page with that index in the sheet is shown or left; FALSE when no plug-in page has it.
    BOOL SetActivePage(int pageIndex);
    BOOL KillActivePage(int pageIndex);

    int GetCount() const { return int(m_pages.size()); }
    CPluginPP* GetPage(int index) const;
    QString GetErrorText() const { return m_errorText; }

private:
    CPluginPP* PageWithIndex(int pageIndex) const;
    // In list order, skipping pages the sheet has already deleted.
    void ForEachPage(const std::function<void(CPluginPP&)>& action) const;
    void SetTab(const CPluginPP* page);

    std::vector<QPointer<CPluginPP>> m_pages;
    CResizableSheet* m_sheet = nullptr;
    QString m_programFolder;
    QString m_errorText;
};

// The program's one collection.
CPluginCollection& ThePluginCollection();
