/*
 * Turns timer ticks and icon clicks into tray pictures, tooltips, menu commands and balloons.
 * Ticks arrive in OnTimer, which redraws an icon, shows a queued balloon or calls the owner, and
 * gives some timers a new period. Clicks become mouse-message codes for OnMainIconNotify; a menu
 * choice goes on to HandleTrayCommand, which passes what it doesn't handle to the owner. The
 * pause, connection and shutdown flags are kept here and read again at each refresh of the main
 * icon, so a change of flag shows at the next refresh.
 */
#include "shell/CTrayArea.h"

#include "foundation/BalloonQueue.h"
#include "shell/extras/MakerAddresses.h"
#include "foundation/BCTitleMenu.h"
#include "foundation/CLang.h"
#include "foundation/CountIcons.h"
#include "foundation/RegistryAccess.h"
#include "foundation/SystemColors.h"
#include "foundation/Utilities.h"
#include "platform/Clock.h"
#include "platform/Messaging.h"
#include "settings/general/TrayMenuItems.h"
#include "foundation/CBalloonWindow.h"
#include "shell/INewMailCounts.h"
#include "shell/ITrayOwner.h"
#include "platform/WideText.h"
#include "foundation/LangLine.h"

#include <QCursor>
#include <QPixmap>

namespace {
constexpr LPARAM kLeftButtonDown = 513;
constexpr LPARAM kLeftDoubleClick = 515;
constexpr LPARAM kRightButtonDown = 516;
constexpr UINT kBalloonPeriodMs = 2000;
constexpr UINT kBackgroundFirstMs = 20000;
constexpr UINT kBackgroundPeriodMs = 43200000;
constexpr UINT kMainIconFirstMs = 100;
constexpr UINT kNewMailPeriodMs = 2500;
constexpr UINT kOnlineFirstMs = 10000;
constexpr UINT kOnlinePeriodMs = 90000;
constexpr int kMaxTipChars = 127;
constexpr int kTipWithWeekdayChars = 64;
constexpr UINT kRoundPauseIcon = 196;

QPixmap MenuBitmap(UINT id)
{
    return QPixmap(QStringLiteral(":/calvoro/BITMAP/%1").arg(id));
}

int MainKeyInt(LPCWSTR name, int defaultValue)
{
    return ReadRegInt(name, defaultValue, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
}
} // namespace

CTrayArea::CTrayArea(ITrayOwner& owner, const QString& windowTitle)
    : m_owner(owner)
    , m_title(windowTitle)
{
    // Queued: a command chosen here may hide the icon or end the program, which must not
    // destroy the tray's own widget while it is still delivering the click.
    connect(&m_mainIcon, &QSystemTrayIcon::activated, this, &CTrayArea::OnActivated, Qt::QueuedConnection);
    // Only a single click counts here. It is posted to the owner's window, so the owner handles it
    // from its message loop and not inside this signal.
    connect(&m_newMailIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            PostMessage(m_owner.OwnerWindow(), 0x400, 0, kLeftButtonDown);
    });
}

CTrayArea::~CTrayArea()
{
    StopTimers();
    // A balloon still counting down its time is a window of its own; it goes with the area.
    delete m_lastBalloon;
}

void CTrayArea::SetTrayImage(QSystemTrayIcon& icon, HICON image)
{
    icon.setIcon(QIcon(QPixmap::fromImage(GetIconImage(image))));
}

HICON CTrayArea::GetMainTrayIconImage(BOOL paused)
{
    // Without the date, one of three fixed pictures is used, and paused wins over a lost
    // connection. With the date, the connection picks the base picture and the pause is passed
    // along separately, so both can show.
    if (MainKeyInt(u"_DONT_SHOW_TODAY_ON_TRAYICON", 0) != 0) {
        m_mainImage.SetIcon(LoadIconResource(paused ? 195 : m_connectionLost ? 207 : 219));
    } else {
        const int day = QDateTime::fromMSecsSinceEpoch(Clock::NowMs()).date().day();
        m_mainImage.SetIcon(MakeCountIcon(m_connectionLost ? 8042 : 8041, RGB(0, 0, 0), day, paused));
    }
    return m_mainImage.GetIcon();
}

void CTrayArea::AddMainTrayIcon()
{
    SetTrayImage(m_mainIcon, GetMainTrayIconImage(FALSE));
    // A placeholder until timer 7 first ticks, 100 ms after StartTimers, and sets the real tip.
    m_mainIcon.setToolTip(QStringLiteral("Loading..."));
    m_mainIcon.show();
    m_position.SetIconInfo(m_owner.OwnerWindow(), 1, &m_mainIcon);
}

void CTrayArea::UpdateMainTrayIcon(BOOL readd)
{
    // Hiding first makes the show() at the end add the icon anew. That show() runs in either case,
    // so any call, a tick of timer 7 included, also brings back an icon that DeleteMainTrayIcon
    // hid.
    if (readd)
        m_mainIcon.hide();
    SetTrayImage(m_mainIcon, GetMainTrayIconImage(m_paused));
    if (m_shuttingDown)
        m_mainIcon.setToolTip(QStringLiteral("Shutting down..."));
    else if (m_connectionLost)
        m_mainIcon.setToolTip(LangLine(511).left(kMaxTipChars));
    else
        m_mainIcon.setToolTip(BuildMainTrayTip(m_title, QDateTime::fromMSecsSinceEpoch(Clock::NowMs())));
    m_mainIcon.show();
}

void CTrayArea::DeleteMainTrayIcon()
{
    m_mainIcon.hide();
}

void CTrayArea::SetShuttingDown()
{
    // The flag keeps the text in place: without it the next tick of timer 7 would put the date tip
    // back.
    m_shuttingDown = true;
    m_mainIcon.setToolTip(QStringLiteral("Shutting down..."));
}

QString CTrayArea::BuildMainTrayTip(const QString& title, const QDateTime& when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const QString month = GetMonthName(date.month());
    // Qt counts Monday as 1 to Sunday as 7; the name lookup gets Sunday as 1 to Saturday as 7.
    // Sunday: 7 % 7 + 1 = 1; Saturday: 6 % 7 + 1 = 7.
    const QString weekday = GetWeekdayName(date.dayOfWeek() % 7 + 1, TRUE, 0);
    const QString clock = FormatTimeOfDay(time.hour(), time.minute(), time.second(), FALSE, FALSE);
    QString tip = QStringLiteral("%1\n%2 %3, %4 [%5]\n%6")
                      .arg(title, month)
                      .arg(date.day())
                      .arg(date.year())
                      .arg(weekday, clock);
    // A tip of 64 characters keeps its weekday, one of 65 is rebuilt without it. If a long title
    // still takes it past 127, the cut falls at the end, so the clock goes first.
    if (tip.size() > kTipWithWeekdayChars)
        tip = QStringLiteral("%1\n%2 %3, %4\n%5").arg(title, month).arg(date.day()).arg(date.year()).arg(clock);
    return tip.left(kMaxTipChars);
}

UINT CTrayArea::MainIconTimerPeriod(int secondOfMinute)
{
    // At second 0 this gives 60300 ms, at 45 it gives 15300 and at 59 it gives 1300. The clamp
    // keeps the result in that range, so it can't go below zero. Milliseconds already gone in the
    // current second aren't counted, so the tick can come up to a second later.
    return static_cast<UINT>(60300 - 1000 * std::clamp(secondOfMinute, 0, 59));
}

void CTrayArea::ArmTimer(UINT_PTR id, UINT periodMs)
{
    std::unique_ptr<QTimer>& timer = m_timers[id];
    // The timer is created and connected once per id; later calls only restart it. Connecting
    // again would run OnTimer twice for each tick.
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(static_cast<int>(periodMs));
}

void CTrayArea::StartTimers()
{
    // These are first delays. OnTimer moves the background, main icon and online timers to their
    // later periods, while the balloon and new-mail timers keep theirs.
    ArmTimer(BALLOON_TIMER, kBalloonPeriodMs);
    ArmTimer(BACKGROUND_TIMER, kBackgroundFirstMs);
    ArmTimer(MAIN_ICON_TIMER, kMainIconFirstMs);
    ArmTimer(NEW_MAIL_TIMER, kNewMailPeriodMs);
    ArmTimer(ONLINE_TIMER, kOnlineFirstMs);
}

void CTrayArea::StopTimers()
{
    for (auto& [id, timer] : m_timers)
        timer->stop();
}

int CTrayArea::TimerInterval(UINT_PTR id) const
{
    const auto found = m_timers.find(id);
    return found != m_timers.end() && found->second->isActive() ? found->second->interval() : 0;
}

BOOL CTrayArea::OnTimer(UINT_PTR id)
{
    switch (id) {
    case BALLOON_TIMER:
        ShowQueuedBalloon();
        return TRUE;
    case BACKGROUND_TIMER:
        // Re-armed before the launches, so the time they take doesn't delay the next round, 12
        // hours on.
        ArmTimer(BACKGROUND_TIMER, kBackgroundPeriodMs);
        m_owner.RunBackgroundLaunches();
        return TRUE;
    case MAIN_ICON_TIMER:
        // Ticks 0, 10, 20 and so on take the icon out and add it again, about every ten minutes;
        // the others only refresh it.
        UpdateMainTrayIcon(m_mainIconTicks % 10 == 0);
        ++m_mainIconTicks;
        // The period is worked out afresh from the clock at each tick, so delays don't add up and
        // the date changes soon after midnight.
        ArmTimer(MAIN_ICON_TIMER, MainIconTimerPeriod(QDateTime::fromMSecsSinceEpoch(Clock::NowMs()).time().second()));
        return TRUE;
    case NEW_MAIL_TIMER:
        if (m_newMailShown)
            UpdateNewMailIcon();
        return TRUE;
    case ONLINE_TIMER:
        if (m_onlineFirstTick) {
            m_onlineFirstTick = false;
            ArmTimer(ONLINE_TIMER, kOnlinePeriodMs);
        }
        // The timer runs on while paused and only the poll is skipped, so polling resumes at the
        // next tick after the pause ends.
        if (!m_paused)
            m_owner.StartOnlineReadPoll();
        return TRUE;
    default:
        return FALSE;
    }
}

void CTrayArea::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        OnMainIconNotify(kLeftButtonDown);
        break;
    case QSystemTrayIcon::DoubleClick:
        OnMainIconNotify(kLeftDoubleClick);
        break;
    case QSystemTrayIcon::Context:
        OnMainIconNotify(kRightButtonDown);
        break;
    default:
        break;
    }
}

LRESULT CTrayArea::OnMainIconNotify(LPARAM event)
{
    if (event == kLeftButtonDown)
        m_owner.ShowFromTray();
    else if (event == kLeftDoubleClick && m_owner.IsWindowShown())
        m_owner.HideWindow();
    else if (event == kRightButtonDown)
        OnTrayMenu();
    return 1;
}

void CTrayArea::BuildTrayMenu(BCTitleMenu& menu) const
{
    const bool shown = m_owner.IsWindowShown();
    menu.AppendBitmapItemW(shown ? MF_GRAYED : MF_STRING, ID_RESTORE, LangLine(55), MenuBitmap(304));
    menu.AppendBitmapItemW(shown ? MF_STRING : MF_GRAYED, ID_HIDE, LangLine(56), MenuBitmap(305));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(m_owner.IsLocked() ? MF_GRAYED : MF_STRING, ID_LOCK, LangLine(297));
    // Both entries carry the same id, because the command toggles the state; only text and picture
    // tell which way it goes.
    if (m_paused)
        menu.AppendBitmapItemW(MF_STRING, ID_PAUSE, LangLine(322), MenuBitmap(313));
    else
        menu.AppendBitmapItemW(MF_STRING, ID_PAUSE, LangLine(321), MenuBitmap(306));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());

    AppendTrayMenuItems(menu, MenuBitmap(305), m_owner.IsMailCheckRunning(), m_owner.IsAboutPageHidden());
}

void CTrayArea::OnTrayMenu()
{
    BCTitleMenu menu(QStringLiteral("MenuColapseMainAPP"), QString::fromUtf16(CALVORO_MAIN_KEY), 3,
                     BCManagedMenu::HideAfterDaysSetting());
    menu.SetTitle(m_title);
    BuildTrayMenu(menu);
    const QPoint at = QCursor::pos();
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message; 0
    // means the menu was closed without a choice.
    const UINT id = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x(), at.y(),
                                        m_owner.OwnerWindow());
    if (id != 0)
        HandleTrayCommand(id);
}

void CTrayArea::HandleTrayCommand(UINT id)
{
    switch (id) {
    case ID_RESTORE:
        m_owner.ShowFromTray();
        break;
    case ID_HIDE:
        m_owner.HideWindow();
        break;
    case ID_PAUSE:
        // The flag flips before the redraw, which reads it to choose the picture.
        m_paused = !m_paused;
        UpdateMainTrayIcon(FALSE);
        m_owner.SetBackgroundPaused(m_paused);
        break;
    case ID_TELL_FRIENDS:
        TellFriends();
        break;
    default:
        m_owner.OnTrayCommand(id);
        break;
    }
}

void CTrayArea::TellFriends()
{
    OpenUrl(Wide(TellFriendMailto()), m_owner.OwnerWindow(), 1);
}

void CTrayArea::ShowNewMailIcon()
{
    m_newMailShown = true;
    // Both cycle positions go back to -1, so the round starts at the lowest slot that has
    // messages.
    m_cycle[0] = m_cycle[1] = -1;
    UpdateNewMailIcon();
    m_newMailIcon.show();
}

void CTrayArea::DeleteNewMailIcon()
{
    m_newMailShown = false;
    m_newMailIcon.hide();
}

void CTrayArea::UpdateNewMailIcon()
{
    if (!m_counts)
        return;
    const bool onlyNew = MainKeyInt(u"_Setup_Email_TRAY_ICON_SHOW_ONLY_NEW", 1) != 0;
    // Each counting mode has its own position. With mail in slots 0 and 3, successive calls select
    // 0, then 3, then the pause picture, then 0 again.
    int& position = m_cycle[onlyNew ? 1 : 0];
    int next = -1;
    bool any = false;
    for (int slot = 0; slot < INewMailCounts::SLOTS; ++slot) {
        if (m_counts->SlotMessages(slot, onlyNew) > 0) {
            // Set for slots at or before the position too, which tells "no mail at all" from "no
            // further slot in this round".
            any = true;
            if (slot > position) {
                next = slot;
                break;
            }
        }
    }
    if (!any) {
        // During a mail check the icon stays with its last picture, as messages may still come in.
        if (!m_owner.IsMailCheckRunning())
            DeleteNewMailIcon();
        return;
    }
    // At the end of a round next is -1; storing it selects the pause picture now and restarts the
    // round at the next call.
    position = next;
    if (next < 0) {
        m_newMailImage.SetIcon(LoadIconResource(kRoundPauseIcon));
    } else {
        m_newMailImage.SetIcon(MakeNumberIcon(m_counts->SlotBackground(next), m_counts->SlotText(next),
                                              m_counts->SlotMessages(next, onlyNew)));
        // The tray keeps its previous picture while this account is being checked. The position
        // has already moved on, so the next tick tries the following slot.
        if (m_counts->IsSlotChecking(next))
            return;
    }
    SetTrayImage(m_newMailIcon, m_newMailImage.GetIcon());
}

void CTrayArea::ShowQueuedBalloon()
{
    const int64_t now = Clock::NowSeconds();
    // The first call only notes the time, so no balloon appears before a later tick.
    if (!m_balloonTime) {
        m_balloonTime = now;
        return;
    }
    if (now <= *m_balloonTime)
        return;
    // Taken from the queue only once the wait is over; until then requests stay queued. When none
    // is handed out the time stays as it is, and the next tick asks again.
    const std::unique_ptr<CBalloonThreadInfo> request = TakeQueuedBalloon(m_owner.IsMailCheckRunning());
    if (!request)
        return;
    // With now at 100 and a timeout of 5000 ms this stores 105, and the check above lets the next
    // balloon through from 106.
    m_balloonTime = now + request->timeoutMs / 1000;
    POINT anchor{request->x, request->y};
    // A request at 0,0 counts as having no place of its own and goes to the main icon.
    if (anchor.x == 0 && anchor.y == 0)
        anchor = LocateMainIcon();
    m_lastBalloon = CBalloonWindow::Launch(*request, QPoint(anchor.x, anchor.y));
}

POINT CTrayArea::LocateMainIcon()
{
    POINT anchor{0, 0};
    m_position.GetTrayIconPosition(&anchor, 0, 0);
    SetTrayImage(m_mainIcon, GetMainTrayIconImage(FALSE));
    return anchor;
}

CBalloonWindow* CTrayArea::LastBalloon() const
{
    // Null once the window is destroyed, because the QPointer clears itself.
    return m_lastBalloon;
}
