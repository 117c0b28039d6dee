#pragma once
// The plug-ins page of the settings window: the plug-ins installed in the user's plug-ins
// folder and those the live-update list offers; downloads a plug-in (signed by the
// publisher, checked before it reaches the plug-ins folder), switches installed ones on and
// off in the running program, deletes them and shows their information pages.
#include "settings/CSetupModalPage.h"
#include "plugins/setup/PluginEntry.h"

#include <vector>

class CListCtrlExtra;
class QPushButton;

class CSetupPlugins : public CSetupModalPage {
    Q_OBJECT
public:
    static constexpr UINT TEMPLATE_ID = 200;
    static constexpr int ID_SERVER_LIST = 1201;
    static constexpr int ID_LOCAL_LIST = 1198;
    static constexpr int ID_DOWNLOAD_LIST = 1054;
    static constexpr int ID_DOWNLOAD_PLUGIN = 1202;
    static constexpr int ID_DEVELOPERS = 1363;
    static constexpr int ID_SERVER_INFO = 1362;
    static constexpr int ID_ENABLE = 1199;
    static constexpr int ID_DELETE = 1141;
    static constexpr int ID_LOCAL_INFO = 1361;
    // Where the live-update list files plug-ins.
    static constexpr const char* PLUGINS_PATH = "\\plugins\\";

    explicit CSetupPlugins(QWidget* parent = nullptr);

    // Hands the page to the settings window.
    static void Register();

    // The maker's addresses: main-key values with built-in defaults below the update site.
    static QString DefaultServer();
    static QString InfoPagesAddress();
    static QString DevelopersPage();
    // TRUE for a bare file name that ends in ".dll".
    static BOOL IsPluginFileName(const QString& name);
    // The plug-ins a live-update list offers.
    static std::vector<PluginEntry> ReadServerEntries(const QString& listPath);

    BOOL ApplyOnOk() override { return FALSE; }

    const std::vector<PluginEntry>& LocalEntries() const { return m_local; }
    const std::vector<PluginEntry>& ServerEntries() const { return m_server; }
    CListCtrlExtra* LocalList() const { return m_localList; }
    CListCtrlExtra* ServerList() const { return m_serverList; }

    void FillLocalList();
    void DownloadList();
    void DownloadSelectedPlugin();
    void ToggleSelectedPlugin();
    void DeleteSelectedPlugin();
    void ShowInfoPage(bool server);
    void OnServerRowClicked();

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupList(CListCtrlExtra* list, const QString& layoutValue);
    void FitColumns();
    // The entry of the list's selected row; null with no row selected.
    PluginEntry* Selected(CListCtrlExtra* list, std::vector<PluginEntry>& entries) const;
    int SelectedRow(CListCtrlExtra* list) const;
    // Loads the downloaded file only after its signature checked out; FALSE after telling
    // the user.
    BOOL VerifyDownload(const QString& url, const QString& file);
    void ShowInUseBox();

    CListCtrlExtra* m_serverList = nullptr;
    CListCtrlExtra* m_localList = nullptr;
    QPushButton* m_downloadList = nullptr;
    QPushButton* m_downloadPlugin = nullptr;
    std::vector<PluginEntry> m_local;
    std::vector<PluginEntry> m_server;
    bool m_selectedServerInstalled = false;
};
