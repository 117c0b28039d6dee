#pragma once
// The calendar's alarm window: it is never opened by itself. When alarms fall due an
// animated icon appears in the notification area with a balloon (and the character speaks,
// when the user wants that); the user opens the window from the icon and acknowledges,
// snoozes or edits the record of each due alarm. Records that ask for it have their due
// alarms handed to the main program, which mails them to the user's mobile device.
#include "plugins/calendar/plugin/DueAlarms.h"

#include "platform/WindowHandle.h"

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <memory>
#include <vector>

class BCTitleMenu;
class CAlarmEvent;
class CListCtrlExtra;
class CMsAgent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSystemTrayIcon;

class CAlarmDlg : public QDialog {
public:
    enum ControlId {
        idList = 1123,
        idTitle = 3047,
        idNote = 3048,
        idDue = 3049,
        idAcknowledge = 3051,
        idEdit = 3052,
        idSnooze = 3053,
        idSnoozeValue = 3054,
        idSnoozeUnit = 3055,
        idAcknowledgeAll = 3056,
        idSnoozeSpin = 1124,
    };
    // The tray menu's commands.
    enum TrayCommand { ID_RESTORE = 1, ID_HIDE = 2, ID_ACKNOWLEDGE_ALL = 3 };
    static constexpr UINT WM_TRAY_NOTIFY = 0x800A;
    static constexpr UINT WM_AGENT_NOTIFY = WM_USER + 3;
    static constexpr int ANIMATION_MS = 500;
    static constexpr int BALLOON_MS = 10000;
    static constexpr int kMaxSnooze = 9999;

    // The unit (0 minutes, 1 hours, 2 days) and the time in minutes last used for a snooze.
    static int s_nSnoozeType;
    static DWORD s_dwDefaultSnoozeTime;

    // answerWindow gets the main program's answers to forwardings.
    explicit CAlarmDlg(HWND answerWindow, QWidget* parent = nullptr);
    ~CAlarmDlg() override;

    HWND Handle() const { return m_window.Handle(); }

    // The timer's entry: collects the due alarms, forwards, rebuilds the list when the rows
    // changed, and shows the tray icon while there are rows.
    void Refresh();

    // The rows' records that the store still holds (null for one it lost).
    int RowCount() const { return int(m_rows.size()); }
    const DueAlarmRow& Row(int index) const { return m_rows[size_t(index)]; }
    CAlarmEvent* RowRecord(int index) const;
    int SelectedRow() const;
    void SelectRow(int row);

    // The commands, as the buttons and the tray menu run them.
    void Acknowledge();
    void AcknowledgeAll();
    void Snooze();
    void Edit();
    // The tray icon's mouse message (WM_LBUTTONDOWN, WM_RBUTTONDOWN).
    void OnTrayNotify(UINT mouseMessage);
    void RunTrayCommand(UINT command);
    // Builds the tray menu into a menu of the caller.
    void BuildTrayMenu(BCTitleMenu& menu) const;
    QString TrayMenuTitle() const;
    void MinimizeToTray();
    void RestoreFromTray();

    QSystemTrayIcon* TrayIcon() const { return m_tray.get(); }
    QString BalloonText() const { return m_balloonText; }
    int BalloonCount() const { return m_nBalloons; }
    CListCtrlExtra* List() const { return m_list; }
    QLineEdit* SnoozeValue() const { return m_snoozeValue; }
    QComboBox* SnoozeUnit() const { return m_snoozeUnit; }
    CMsAgent* Agent() const { return m_agent.get(); }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RebuildList();
    void UpdateDetails();
    void ForwardRows();
    void ShowTrayIcon(bool rowsChanged);
    void RemoveTrayIcon();
    void AnimateTray();
    void Announce();
    void OnAgentNotify(long requestId, LPARAM record);
    // The main program lets the user go on (it may ask for the access password).
    bool HostAllows() const;
    // Saves every layer and re-arms the main window's timer, which refreshes this window.
    void SaveAndRearm();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_answerWindow;
    std::vector<DueAlarmRow> m_rows;
    CListCtrlExtra* m_list;
    QLabel* m_title;
    QLabel* m_note;
    QLabel* m_due;
    QPushButton* m_acknowledge;
    QPushButton* m_edit;
    QPushButton* m_snooze;
    QLineEdit* m_snoozeValue;
    QComboBox* m_snoozeUnit;
    QPushButton* m_acknowledgeAll;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QTimer m_animation;
    bool m_animationPhase = false;
    QIcon m_warningIcon;
    QIcon m_alarmIcon;
    QString m_balloonText;
    int m_nBalloons = 0;
    std::unique_ptr<CMsAgent> m_agent;
    long m_speakRequest = -1;
    long m_hideRequest = -1;
    WindowHandle m_window{[this](UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); }};
};
