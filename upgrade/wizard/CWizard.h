#pragma once
// Upgrade's window: a resizable sheet in wizard style (no tabs; Back, Next, Finish and
// Cancel below the pages) with a Configuration button at the bottom left. A background run
// keeps it off the screen and out of the taskbar while its pages press their own buttons;
// a tray icon then shows the progress, and a click on it brings the wizard to the screen.
#include "foundation/controls/CResizableSheet.h"
#include "platform/WindowHandle.h"

#include <QPointer>

class CTrackLookButton;
class QPushButton;
class QSystemTrayIcon;

namespace LiveUpdate {

class CConfigureDialog;
class CLiveUpdatePage;

class CWizard : public CResizableSheet {
    Q_OBJECT
public:
    // The wizard buttons a page asks for, as a set.
    static constexpr DWORD PSWIZB_BACK = 1;
    static constexpr DWORD PSWIZB_NEXT = 2;
    static constexpr DWORD PSWIZB_FINISH = 4;
    // The buttons a page presses.
    static constexpr int PSBTN_BACK = 0;
    static constexpr int PSBTN_NEXT = 1;
    static constexpr int PSBTN_FINISH = 2;
    static constexpr int PSBTN_CANCEL = 5;
    static constexpr int ID_WIZFINISH = 0x3025;
    static constexpr int TRAY_ICON_ID = 1;
    static constexpr int CONFIGURATION_BUTTON_ID = 101;

    explicit CWizard(CConfigureDialog& configuration, QWidget* parent = nullptr);
    ~CWizard() override;

    void AddWizardPage(CLiveUpdatePage* page);

    // Runs until a page or a button ends the wizard: ID_WIZFINISH or IDCANCEL. A background
    // run stays off the screen.
    int DoModal() override;

    // The buttons the sheet offers: a set of PSWIZB_*, 0 for none. Finish takes Next's place.
    void SetWizardButtons(DWORD buttons);
    // Asked for after the pages' own work, as a press of the user would be.
    void PostWizardButtons(DWORD buttons);
    void PressButton(int button);
    void PostPressButton(int button);
    DWORD WizardButtons() const { return m_buttons; }

    // The tray icon of a background run: the program's icon with the tooltip "Live-update
    // of Calvoro", shown until the wizard comes to the screen or closes.
    void AddTrayIcon();
    QSystemTrayIcon* TrayIcon() const;
    // A background run comes to the screen at its stored placement and goes on as a
    // wizard run.
    void ShowWizardWindow();
    // The tray icon was clicked (left) or asked for its menu (right).
    void OnTrayLeftButton();
    void OnTrayRightButton();
    // The choices of the tray menu, by command.
    enum TrayCommand : UINT { ID_RESTORE = 1, ID_EXIT = 2, ID_HIDE_MENU = 3, ID_PROGRESS = 4 };
    void OnTrayCommand(UINT command);

    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* FinishButton() const { return m_finish; }
    QPushButton* CancelButton() const { return m_cancel; }
    CTrackLookButton* ConfigurationButton() const { return m_configuration; }
    CLiveUpdatePage* ActiveWizardPage() const;
    HWND GetSafeHwnd() const { return m_window.Handle(); }

protected:
    void OnInitDialog() override;
    void OnCancel() override;

private:
    void OnBack();
    void OnNext();
    void OnFinish();
    void OnConfiguration();
    void RemoveTrayIcon();

    CConfigureDialog& m_configureDialog;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_finish;
    QPushButton* m_cancel;
    CTrackLookButton* m_configuration;
    DWORD m_buttons = PSWIZB_NEXT;
    QPointer<QSystemTrayIcon> m_tray;
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) { return LRESULT(0); }};
};

} // namespace LiveUpdate
