#pragma once
// The page of the main window that hosts one plug-in library: it loads the library, binds
// its exports by name and forwards the page's life to them. A plug-in that never covers the
// page leaves two texts visible that tell the user it failed to load.
#include "foundation/controls/CResizablePage.h"
#include "plugins/host/PluginExports.h"
#include "platform/WindowHandle.h"

#include <QString>

class QFrame;
class QLabel;

class CPluginPP : public CResizablePage {
    Q_OBJECT
public:
    // The frame that marks the area given to the plug-in, and the two failure texts.
    static constexpr int ID_PLUGIN_AREA = 1385;
    static constexpr int ID_FAILURE_TEXT = 1029;
    static constexpr int ID_FAILURE_ADVICE = 1030;
    // The program's icon, shown for a plug-in without one.
    static constexpr UINT PROGRAM_ICON = 199;

    // Loads dllPath and binds the plug-in's first eleven exports; an empty path gives an
    // empty page. A listing-only page is made to read the name and icon: its destruction
    // does not call the plug-in's exit export.
    explicit CPluginPP(const QString& dllPath, bool listingOnly = false);
    // The plug-in's exit export (unless listing only), then the library is unloaded.
    ~CPluginPP() override;

    bool IsLoaded() const { return m_module != nullptr; }
    HWND Handle() const { return m_window.Handle(); }
    QString GetDllPath() const { return m_dllPath; }
    int PageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }

    // The plug-in's icon; the program's icon for a plug-in without one. Owned by whoever
    // made it: the caller does not destroy it.
    HICON GetPluginIcon() const;
    // Its own name; "" when it gives none.
    QString GetPluginName() const;
    // Its name from the language file (the short name with "Setup_plugins_show_small_names"),
    // with " v1.5" for a version unless "Setup_plugins_dont_show_ver" is set.
    QString GetPluginDisplayName() const;
    // The display name, else its own name, else "???".
    QString GetTabCaption() const;
    QString GetConfigurationCaption() const;
    // The handle of its settings dialog; 0 without one.
    HWND GetConfigurationDialog() const;
    // OnParentDialogCreated, the first time only.
    void CallParentDialogCreated(HWND sheet);

    void StartBackgroundActivity() const;
    void PauseBackgroundActivity() const;
    void ResumeBackgroundActivity() const;

    // FALSE at once for a library that did not load; the page's window is set up on its
    // first activation.
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    // Negative coordinates (the collection's notice that the main window moved) pass the
    // client area's screen position to the plug-in.
    void OnMove(int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BindPluginExports(const QString& dllPath);
    void OnInitDialog();
    QPoint ClientScreenPosition() const;

    QString m_dllPath;
    void* m_module = nullptr;
    int m_pageIndex = -1;
    bool m_parentCreated = false;
    bool m_listingOnly = false;
    bool m_initialised = false;
    QFrame* m_area = nullptr;
    QLabel* m_failureText = nullptr;
    QLabel* m_failureAdvice = nullptr;

    OnGetYourNamePPFn m_getName = nullptr;
    OnGetYourIconPPFn m_getIcon = nullptr;
    OnStartYourBackgroundActivityPPFn m_start = nullptr;
    OnResumeAllBackgroundActivityPPFn m_resume = nullptr;
    OnPauseAllBackgroundActivityPPFn m_pause = nullptr;
    OnExitPPFn m_exit = nullptr;
    OnGetYourName_LineInTxtFileFn m_nameLine = nullptr;
    OnGetYourShortName_LineInTxtFileFn m_shortNameLine = nullptr;
    OnGetYour_VersionFn m_version = nullptr;
    OnParentDialogCreatedFn m_parentCreatedFn = nullptr;
    OnGetConfigurationDlgFn m_configuration = nullptr;
    CreatePPFn m_create = nullptr;
    OnMovePPFn m_move = nullptr;
    OnSetActivatePPFn m_setActive = nullptr;
    OnKillActivatePPFn m_killActive = nullptr;
    OnSizePPFn m_size = nullptr;

    // Last, so that it is destroyed first.
    WindowHandle m_window;
};
