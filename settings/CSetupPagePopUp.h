#pragma once
// The settings window: the task pane of categories on the left, and on the right one
// settings page at a time under a strip of tabs when the category has more than one page.
// Opened modally at one of the categories 0..13; the user switches tabs or jumps to another
// category through the task pane. Enter applies the page that has an Apply button (and
// closes the window on the others), Esc closes the window and drops unapplied changes.
//
// While the account or auto-responder pages have been shown, mail checks pause until the
// window closes; closing after the account list was reloaded tells the e-mail page to
// rebuild its account tabs.
#include "foundation/CResizableDialog.h"
#include "platform/Variant.h"
#include "settings/CSetupModalPage.h"
#include "settings/IPluginConfigurationSource.h"

#include <QPointer>
#include <QTimer>

class CWndDirectUI;
class QTabBar;
class QVBoxLayout;

class CSetupPagePopUp : public CResizableDialog {
    Q_OBJECT
public:
    // A plug-in's configuration dialog shown as the page of the plug-in category.
    class CSetupPluginWrapper : public CSetupModalPage {
    public:
        CSetupPluginWrapper();
        ~CSetupPluginWrapper() override;
        // Takes the plug-in's dialog in as the page's content.
        void Attach(const PluginConfigurationDialog& dialog);
        // Asks the plug-in's dialog to close (WM_CLOSE) and destroys it.
        void CloseAndDestroy();
        // Confirms the plug-in's dialog (WM_COMMAND IDOK); TRUE.
        BOOL ApplyOnOk() override;
        HWND PluginHandle() const { return m_dialog.handle; }

    private:
        PluginConfigurationDialog m_dialog;
    };

    static constexpr int TIMER_PAGE = 1;
    static constexpr int TIMER_MS = 200;
    // The high word of the account-tab request: the tab to show after the rebuild.
    static constexpr DWORD REQUEST_NEXT_TAB = 1;
    static constexpr DWORD REQUEST_PREVIOUS_TAB = 2;

    // extra is honoured by the accounts category: a VT_I4 names the tab to open (account
    // index + 1; 0 is the add-account tab). Nothing is built before the window opens.
    CSetupPagePopUp(int category, QWidget* parent = nullptr, const VARIANT* extra = nullptr);
    ~CSetupPagePopUp() override;

    int Category() const { return m_nCategory; }
    CSetupModalPage* HostedPage() const { return m_pHostedPage; }
    bool IsPluginPage() const { return m_bPluginPage; }
    QTabBar* TabControl() const { return m_tabs; }
    CWndDirectUI* TaskPane() const { return m_taskPane; }
    QWidget* PageFrame() const { return m_frame; }
    // The word the account pages write to ask for their tabs to be rebuilt.
    DWORD* AccountTabRequest() { return &m_nAccountTabRequest; }
    // Whether this window paused the mail checks.
    bool PausedMailChecks() const { return m_pausedChecks; }

    void OnTimer(int id);
    bool IsTimerActive() const { return m_timer.isActive(); }
    // A task-pane or menu command.
    void OnCommand(UINT command);
    void ShowPluginConfiguration(int index);

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildTaskPane();
    void ShowCategory();
    void CreatePage(int tab);
    void PlaceHostedPage();
    // askToSave: the page is replaced while the window stays (the page may ask whether to
    // save); otherwise the window is closing and unapplied changes go with it.
    void DestroyHostedPage(bool askToSave);
    void RebuildAccountTabs(int tab);
    void CreateAccountPage(int tab);
    void OnTabChanged(int tab);
    void InsertTab(const QString& caption);
    void PauseMailChecks();

    int m_nCategory = 0;
    QPointer<CSetupModalPage> m_pHostedPage;
    bool m_bPluginPage = false;
    DWORD m_nAccountTabRequest = 0;
    const VARIANT* m_pExtra = nullptr;
    bool m_pausedChecks = false;
    bool m_buildingTabs = false;
    QTabBar* m_tabs = nullptr;
    CWndDirectUI* m_taskPane = nullptr;
    QWidget* m_frame = nullptr;
    QVBoxLayout* m_frameLayout = nullptr;
    QVBoxLayout* m_pageColumn = nullptr;
    QTimer m_timer;
};
