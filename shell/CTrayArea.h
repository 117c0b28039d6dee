#pragma once
// The program's life in the notification area: the main icon (today's date, crossed out
// while paused), the new-mail icon cycling through the accounts' counts, the main icon's
// menu with the user's entries from the TrayMenu key, the balloons from the balloon queue,
// and the timers 1, 5, 7, 9 and 10 that keep them current.
#include "foundation/CIcon.h"
#include "foundation/CTrayIconPosition.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

class BCTitleMenu;
class CBalloonWindow;
class INewMailCounts;
class ITrayOwner;

class CTrayArea : public QObject {
public:
    static constexpr UINT_PTR BALLOON_TIMER = 1;
    static constexpr UINT_PTR BACKGROUND_TIMER = 5;
    static constexpr UINT_PTR MAIN_ICON_TIMER = 7;
    static constexpr UINT_PTR NEW_MAIL_TIMER = 9;
    static constexpr UINT_PTR ONLINE_TIMER = 10;

    static constexpr UINT ID_EXIT = 32771;
    static constexpr UINT ID_HIDE = 32772;
    static constexpr UINT ID_RESTORE = 32773;
    static constexpr UINT ID_ABOUT = 32774;
    static constexpr UINT ID_LOCK = 32776;
    static constexpr UINT ID_PAUSE = 32777;
    static constexpr UINT ID_MAIL_AUTHOR = 32779;
    static constexpr UINT ID_TELL_FRIENDS = 32780;
    static constexpr UINT ID_CHECK_NOW = 32782;
    static constexpr UINT ID_CUSTOMIZE = 32783;
    static constexpr UINT ID_EXTERNAL_READER = 33028;

    CTrayArea(ITrayOwner& owner, const QString& windowTitle);
    ~CTrayArea() override;

    void SetNewMailCounts(INewMailCounts* counts) { m_counts = counts; }

    void AddMainTrayIcon();
    void UpdateMainTrayIcon(BOOL readd);
    void DeleteMainTrayIcon();
    // The main icon's picture, kept in the tray's holder.
    HICON GetMainTrayIconImage(BOOL paused);
    void SetConnectionLost(bool lost) { m_connectionLost = lost; }
    // From now on the main icon's tooltip says "Shutting down...".
    void SetShuttingDown();
    bool IsPaused() const { return m_paused; }

    // Arms timers 1, 5, 7, 9 and 10 (ids as the tray's settings and logs know them).
    void StartTimers();
    void StopTimers();
    // What a tick of one of those timers does; FALSE for ids that are not the tray's.
    BOOL OnTimer(UINT_PTR id);
    // The interval the timer runs with; 0 when it is stopped.
    int TimerInterval(UINT_PTR id) const;

    // The main icon's callback (513 left button, 515 double-click, 516 right button).
    LRESULT OnMainIconNotify(LPARAM event);
    void OnTrayMenu();
    // Fills the main icon's menu (after its title).
    void BuildTrayMenu(BCTitleMenu& menu) const;
    void HandleTrayCommand(UINT id);

    void ShowNewMailIcon();
    void DeleteNewMailIcon();
    bool IsNewMailIconShown() const { return m_newMailShown; }
    void UpdateNewMailIcon();
    // Timer 1: the next queued balloon, placed at the main icon.
    void ShowQueuedBalloon();
    // The main icon's place on the screen (found by the scan when the desktop does not
    // tell it); the icon's picture is put back afterwards.
    POINT LocateMainIcon();
    CBalloonWindow* LastBalloon() const;

    QSystemTrayIcon& MainIcon() { return m_mainIcon; }
    QSystemTrayIcon& NewMailIcon() { return m_newMailIcon; }
    CTrayIconPosition& Position() { return m_position; }

    static QString BuildMainTrayTip(const QString& title, const QDateTime& when);
    // Timer 7 fires about 0.3 s after each full minute.
    static UINT MainIconTimerPeriod(int secondOfMinute);

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    // (Re)starts a timer of the tray with a new period.
    void ArmTimer(UINT_PTR id, UINT periodMs);
    void SetTrayImage(QSystemTrayIcon& icon, HICON image);
    void TellFriends();

    ITrayOwner& m_owner;
    QString m_title;
    INewMailCounts* m_counts = nullptr;
    QSystemTrayIcon m_mainIcon;
    QSystemTrayIcon m_newMailIcon;
    CIcon m_mainImage;
    CIcon m_newMailImage;
    CTrayIconPosition m_position;
    bool m_paused = false;
    bool m_connectionLost = false;
    bool m_shuttingDown = false;
    bool m_newMailShown = false;
    bool m_onlineFirstTick = true;
    int m_mainIconTicks = 0;
    int m_cycle[2] = {-1, -1};
    std::optional<int64_t> m_balloonTime;
    QPointer<CBalloonWindow> m_lastBalloon;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
};
