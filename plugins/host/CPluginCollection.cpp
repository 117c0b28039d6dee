/*
 * Loads plug-in libraries as pages, places them in the main window's sheet and passes the window's
 * events on to them. Loading normally comes first, while no sheet is known; AddFirstPage and
 * AddOtherPages then remember the sheet and give the pages their sheet indexes, on which tab
 * captions, activation and unloading depend. The list position and the sheet index of a page are
 * separate numbers and can drift apart after an unload. The list holds guarded pointers, so an
 * entry turns null when its page is deleted elsewhere, and the code that walks the list has to
 * allow for that.
 */
#include "plugins/host/CPluginCollection.h"

#include "foundation/controls/CResizableSheet.h"
#include "platform/DialogService.h"
#include "platform/Registry.h"
#include "plugins/host/CPluginPP.h"
#include "plugins/host/PluginCrashGuard.h"
#include "plugins/host/PluginsToLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
// PluginsToLoad opened with full access, created when missing; null when neither works.
HKEY OpenPluginsKey()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CPluginCollection::PLUGINS_KEY, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
        return key;
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, CPluginCollection::PLUGINS_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &created, nullptr) != ERROR_SUCCESS)
        return nullptr;
    // The handle from creating the key is closed and the key opened afresh, so on either path the
    // caller gets one handle, which it must close.
    RegCloseKey(created);
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CPluginCollection::PLUGINS_KEY, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
        return key;
    return nullptr;
}
} // namespace

CPluginCollection::~CPluginCollection()
{
    UnloadAll();
}

int CPluginCollection::LoadPlugins(const QString& folder, const QString& mask)
{
    HKEY key = OpenPluginsKey();
    // Without the key not even the calendar is loaded, and the message stays available through
    // GetErrorText.
    if (key == nullptr) {
        m_errorText = QStringLiteral("I can't create PLUGIN registry key !");
        DialogService::MessageBox(m_errorText, QStringLiteral("FATAL ERROR"), MB_OK | MB_ICONERROR);
        return 0;
    }
    const QString programFolder =
        m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    // The calendar needs no value under the key and is loaded before the others, which puts it at
    // the front of the list for AddFirstPage. If it fails to load, the next plug-in that loads
    // takes that place.
    LoadPlugin(programFolder + QLatin1Char('/') + QLatin1String(CALENDAR_FILE), FALSE);

    int count = 0;
    const QFileInfoList files = QDir(folder).entryInfoList({mask}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!HasPluginsValue(name))
            continue;
        // Counting comes before the question and the load: with three enabled files, one skipped
        // and one failing, the result is still 3.
        ++count;
        const QString path = file.absoluteFilePath();
        // A plug-in that ended the program while it loaded is offered for skipping; the
        // guard stays while this load runs, so a load that ends the program is known next time.
        if (IsLastFailedPlugin(path))
            std::fprintf(stderr, "calvoro: the plug-in %s ended the program while it loaded last time\n",
                         qPrintable(path));
        if (!AskSkipFailedPlugin(path))
            continue;
        SetLastFailedPlugin(path);
        LoadPlugin(path, FALSE);
        // The mark is cleared after a load that merely failed too, since the program survived it.
        ClearLastFailedPlugin(path);
    }
    RegCloseKey(key);
    return count;
}

BOOL CPluginCollection::LoadPlugin(const QString& dllPath, BOOL addNow)
{
    auto* page = new CPluginPP(dllPath);
    if (!page->IsLoaded()) {
        delete page;
        return FALSE;
    }
    // The page joins the list even when no sheet is known yet; it then gets its index later, from
    // AddFirstPage or AddOtherPages.
    m_pages.emplace_back(page);
    if (!addNow || m_sheet == nullptr)
        return TRUE;
    // The index has to be set before SetTab, which ignores pages with a negative one. Background
    // work is started here for this page alone, because the call for the whole collection may
    // already have run.
    page->SetPageIndex(m_sheet->AddPage(page));
    page->StartBackgroundActivity();
    SetTab(page);
    return TRUE;
}

void CPluginCollection::AddFirstPage(CResizableSheet* sheet)
{
    // The sheet is kept even when there is no page to insert, so that a plug-in loaded later with
    // addNow can still get its tab.
    m_sheet = sheet;
    if (m_pages.empty() || m_pages.front().isNull())
        return;
    CPluginPP* first = m_pages.front();
    // Inserting at 0 moves the sheet's other pages up by one, but no other stored index is
    // adjusted here, so this belongs before AddOtherPages.
    sheet->InsertPage(0, first);
    first->SetPageIndex(0);
}

void CPluginCollection::AddOtherPages(CResizableSheet* sheet)
{
    m_sheet = sheet;
    // Entry 0 is left to AddFirstPage.
    for (size_t i = 1; i < m_pages.size(); ++i)
        if (CPluginPP* page = m_pages[i])
            page->SetPageIndex(sheet->AddPage(page));
}

BOOL CPluginCollection::UnloadPlugin(const QString& dllPath)
{
    const QString wanted = dllPath.toLower();
    const auto found = std::find_if(m_pages.begin(), m_pages.end(), [&](const QPointer<CPluginPP>& page) {
        return page && page->GetDllPath().toLower() == wanted;
    });
    if (found == m_pages.end())
        return FALSE;
    CPluginPP* page = *found;
    // The index is read now because it is still needed after the page is deleted.
    const int removed = page->PageIndex();
    if (m_sheet != nullptr && removed >= 0)
        m_sheet->RemovePage(removed);
    // The page leaves the sheet before it is destroyed, and its slot in the list is then filled
    // from the end. Unloading B from A, B, C, D leaves A, D, C.
    delete page;
    *found = m_pages.back();
    m_pages.pop_back();
    // Pages behind the removed tab have moved down by one. With index 1 removed, 2 becomes 1 and 3
    // becomes 2, while 0 stays.
    if (removed >= 0)
        for (const QPointer<CPluginPP>& other : m_pages)
            if (other && other->PageIndex() > removed)
                other->SetPageIndex(other->PageIndex() - 1);
    return TRUE;
}

void CPluginCollection::UnloadAll()
{
    // The program is ending: the pages go without the others being shown in their place.
    std::optional<QSignalBlocker> quiet;
    // The blocker lives until the function returns, so the tab control stays silent through all
    // the deletions. The sheet must still exist here, unless an earlier call has already cleared
    // the pointer.
    if (m_sheet != nullptr)
        quiet.emplace(m_sheet->GetTabControl());
    m_sheet = nullptr;
    std::vector<QPointer<CPluginPP>> pages;
    // The list is emptied before the first delete, so code that runs while a page is destroyed
    // finds no half-deleted entries. A second call, such as the one from the destructor, has
    // nothing left to do.
    pages.swap(m_pages);
    for (const QPointer<CPluginPP>& page : pages)
        delete page.data();
}

void CPluginCollection::UpdateTabs()
{
    ForEachPage([this](CPluginPP& page) { SetTab(&page); });
}

void CPluginCollection::SetTab(const CPluginPP* page)
{
    if (m_sheet == nullptr || page->PageIndex() < 0)
        return;
    QTabWidget* tabs = m_sheet->GetTabControl();
    tabs->setTabText(page->PageIndex(), page->GetTabCaption());
    tabs->setTabIcon(page->PageIndex(), QIcon(QPixmap::fromImage(GetIconImage(page->GetPluginIcon()))));
}

void CPluginCollection::NotifyParentCreated(HWND sheet)
{
    ForEachPage([sheet](CPluginPP& page) { page.CallParentDialogCreated(sheet); });
}

void CPluginCollection::StartBackgroundActivity()
{
    ForEachPage([](CPluginPP& page) { page.StartBackgroundActivity(); });
}

void CPluginCollection::PauseBackgroundActivity()
{
    ForEachPage([](CPluginPP& page) { page.PauseBackgroundActivity(); });
}

void CPluginCollection::ResumeBackgroundActivity()
{
    ForEachPage([](CPluginPP& page) { page.ResumeBackgroundActivity(); });
}

void CPluginCollection::NotifyMoved()
{
    ForEachPage([](CPluginPP& page) { page.OnMove(-1, -1); });
}

BOOL CPluginCollection::SetActivePage(int pageIndex)
{
    // The number is the index in the sheet, not the position in the list that GetPage takes.
    CPluginPP* page = PageWithIndex(pageIndex);
    return page != nullptr ? page->OnSetActive() : FALSE;
}

BOOL CPluginCollection::KillActivePage(int pageIndex)
{
    CPluginPP* page = PageWithIndex(pageIndex);
    return page != nullptr ? page->OnKillActive() : FALSE;
}

CPluginPP* CPluginCollection::GetPage(int index) const
{
    // A valid position can still give null, when the page there has been deleted already.
    return index >= 0 && index < GetCount() ? m_pages[size_t(index)].data() : nullptr;
}

void CPluginCollection::ForEachPage(const std::function<void(CPluginPP&)>& action) const
{
    // The action must not load or unload plug-ins, as changing the list would invalidate this
    // loop.
    for (const QPointer<CPluginPP>& page : m_pages)
        if (page)
            action(*page);
}

CPluginPP* CPluginCollection::PageWithIndex(int pageIndex) const
{
    for (const QPointer<CPluginPP>& page : m_pages)
        if (page && page->PageIndex() == pageIndex)
            return page;
    return nullptr;
}

CPluginCollection& ThePluginCollection()
{
    // Created on the first call and destroyed at program exit, when its destructor unloads the
    // pages that are left.
    static CPluginCollection collection;
    return collection;
}
