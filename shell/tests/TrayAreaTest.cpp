// The tray: the main menu follows the TrayMenu key, a queued balloon appears at the tray and
// closes after its time-out, the marker is found in one picture of the screen, and a
// simulated day of icon refreshes keeps the number of live icons constant.
#include "foundation/BalloonQueue.h"
#include "foundation/BCTitleMenu.h"
#include "foundation/RegistryAccess.h"
#include "foundation/SystemColors.h"
#include "testsupport/EventLoopWait.h"
#include "testsupport/DialogTestSupport.h"
#include "platform/Clock.h"
#include "platform/WindowHandle.h"
#include "foundation/CBalloonWindow.h"
#include "shell/CTrayArea.h"
#include "shell/INewMailCounts.h"
#include "shell/ITrayOwner.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

namespace {
// A tray owner whose answers come from public fields, so a test can change a state between two
// menus. ShowFromTray and HideWindow write the same flag that IsWindowShown reads, while pause and
// command calls are kept in order for comparison.
class Owner : public ITrayOwner {
public:
    HWND OwnerWindow() const override { return m_window.Handle(); }
    bool IsWindowShown() const override { return shown; }
    bool IsLocked() const override { return false; }
    bool IsAboutPageHidden() const override { return aboutHidden; }
    bool IsMailCheckRunning() const override { return checkRunning; }
    void ShowFromTray() override { shown = true; }
    void HideWindow() override { shown = false; }
    void SetBackgroundPaused(bool paused) override { pausedCalls.push_back(paused); }
    void OnTrayCommand(UINT id) override { commands.push_back(id); }
    void RunBackgroundLaunches() override {}
    void StartOnlineReadPoll() override {}

    bool shown = false;
    bool aboutHidden = false;
    bool checkRunning = false;
    std::vector<bool> pausedCalls;
    std::vector<UINT> commands;

private:
    // The procedure answers 0 to every message. The handle lives as long as the Owner, so the
    // tests declare the Owner before the tray that uses it.
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }};
};

// Fixed new-mail figures: slot 0 has 7 messages, slot 4 has 12 and the others none. Since they
// stay the same between ticks, a change in the number of live icons cannot come from changing
// mail.
class Counts : public INewMailCounts {
public:
    int SlotMessages(int slot, bool) override { return slot == 0 ? 7 : slot == 4 ? 12 : 0; }
    bool IsSlotChecking(int) override { return false; }
    COLORREF SlotBackground(int slot) override { return slot == 0 ? RGB(200, 0, 0) : RGB(0, 0, 200); }
    COLORREF SlotText(int) override { return RGB(255, 255, 255); }
};

// Makes BuildMenu callable from the tests, so the finished actions can be read without opening the
// menu.
class TitleProbe : public BCTitleMenu {
public:
    using BCTitleMenu::BCTitleMenu;
    using BCTitleMenu::BuildMenu;
};

// Lets the tray fill a fresh menu, builds it, and returns the command ids in display order. A
// separator is returned as 0, the same value that stands for one in the stored list.
std::vector<UINT> MenuCommands(CTrayArea& tray)
{
    TitleProbe menu(QString(), QString(), 3, 20);
    tray.BuildTrayMenu(menu);
    menu.BuildMenu();
    std::vector<UINT> ids;
    for (QAction* action : menu.actions())
        ids.push_back(action->isSeparator() ? 0 : BCMenu::CommandOf(action));
    return ids;
}

class Tray : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        // Static, so it is made once, after the first Prepare, and outlives the trays the tests
        // create.
        static CIcon first;
    }
    // The clock is shared by the whole program, so a time set by one test must not reach the next.
    // This also runs when an ASSERT ends the test body early.
    void TearDown() override { Clock::UseSystemTime(); }
};
} // namespace

TEST_F(Tray, MainMenuFollowsTrayMenuKey)
{
    Owner owner;
    CTrayArea tray(owner, QStringLiteral("Calvoro 5.2"));
    // The part of the menu that does not depend on the key. The stored list is expected right
    // after its last separator.
    const std::vector<UINT> fixed{CTrayArea::ID_RESTORE, CTrayArea::ID_HIDE, 0, CTrayArea::ID_LOCK, CTrayArea::ID_PAUSE, 0};
    const auto with = [&](std::vector<UINT> tail) {
        std::vector<UINT> all = fixed;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // Without the key: the defaults.
    EXPECT_EQ(MenuCommands(tray), with({32780, 32779, 32774, 32783, 0, 32771}));

    const QString key = QString::fromUtf16(CALVORO_MAIN_KEY) + QStringLiteral("\\TrayMenu");
    const auto keyName = Wide(key);
    // The first menu stored the defaults; the list below replaces them.
    DeleteRegKey(HKEY_CURRENT_USER, keyName);
    // The defaults fill positions 0 to 5 and the new list only 0 to 4. Without the deletion the
    // old 5_ID would survive and add a second 32771.
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, keyName));
    int i = 0;
    // Written as 0_ID to 4_ID. The unknown 12345 at position 3 is dropped without ending the list,
    // so 32771 at position 4 still shows. The temporary string behind utf16() lives until the call
    // returns, which keeps the pointer valid.
    for (UINT id : {32782u, 0u, 33028u, 12345u, 32771u})
        WriteRegString(reinterpret_cast<LPCWSTR>(QStringLiteral("%1_ID").arg(i++).utf16()), QString::number(id),
                       keyName, HKEY_CURRENT_USER);
    EXPECT_EQ(MenuCommands(tray), with({32782, 0, 33028, 32771}));

    // Grey states: restore while shown, check-now while a check runs.
    owner.shown = true;
    owner.checkRunning = true;
    // A new menu is needed because the grey states are set while the menu is being built. The key
    // still holds the list stored above, which is why the check-now command can be found below.
    TitleProbe menu(QString(), QString(), 3, 20);
    tray.BuildTrayMenu(menu);
    menu.BuildMenu();
    EXPECT_FALSE(menu.FindCommand(CTrayArea::ID_RESTORE)->isEnabled());
    EXPECT_TRUE(menu.FindCommand(CTrayArea::ID_HIDE)->isEnabled());
    EXPECT_FALSE(menu.FindCommand(CTrayArea::ID_CHECK_NOW)->isEnabled());

    // Choices: pause toggles and tells the owner; the rest go to the owner.
    tray.HandleTrayCommand(CTrayArea::ID_PAUSE);
    EXPECT_TRUE(tray.IsPaused());
    tray.HandleTrayCommand(CTrayArea::ID_EXIT);
    EXPECT_EQ(owner.pausedCalls, std::vector<bool>{true});
    // Only the exit command is here, which shows that pause reaches the owner through
    // SetBackgroundPaused and not through OnTrayCommand as well.
    EXPECT_EQ(owner.commands, std::vector<UINT>{CTrayArea::ID_EXIT});
    DeleteRegKey(HKEY_CURRENT_USER, keyName);
}

TEST_F(Tray, QueuedBalloonAppearsAtTheTrayAndClosesAfterItsTimeOut)
{
    Owner owner;
    CTrayArea tray(owner, QStringLiteral("Calvoro 5.2"));
    tray.AddMainTrayIcon();
    // The queue lives outside the tray object, so entries left by earlier code could otherwise be
    // shown in place of this one.
    ClearBalloonQueue();
    QueueBalloon(QStringLiteral("E-mail checker"), QStringLiteral("2 new messages"), 1, nullptr, 300, 32516, 0x1C00, 0,
                 QString());
    tray.ShowQueuedBalloon(); // the first tick only sets the queue time
    EXPECT_EQ(tray.LastBalloon(), nullptr);
    // While a check runs a new-mail balloon waits.
    Clock::SetNow(Clock::NowMs() + 2000);
    // The clock is already 2000 ms past the first tick, so only the running check can hold the
    // balloon back. Clearing the flag at the same clock time then lets it appear.
    owner.checkRunning = true;
    tray.ShowQueuedBalloon();
    EXPECT_EQ(tray.LastBalloon(), nullptr);
    owner.checkRunning = false;
    tray.ShowQueuedBalloon();
    // The QPointer turns null when the window is destroyed, and the last line of the test waits
    // for exactly that.
    QPointer<CBalloonWindow> balloon = tray.LastBalloon();
    ASSERT_TRUE(balloon);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->Title(), QStringLiteral("E-mail checker"));
    // Placed at the estimate at the screen corner: offscreen there is no tray geometry.
    const QRect corner = tray.Position().GetTrayRect();
    EXPECT_LE(balloon->geometry().right(), corner.right());
    // The balloon's lower edge may lie at most 40 pixels above the top of the corner rectangle:
    // with a top of 700, a bottom of 660 passes and 659 fails.
    EXPECT_GE(balloon->geometry().bottom() + 40, corner.top());
    DialogTest::SaveScreenshot(balloon, QStringLiteral("balloon"));
    EXPECT_TRUE(RunEventsUntil([&] { return !balloon; }, 5000)) << "the balloon did not close after its time-out";
}

TEST(TrayIconPosition, MarkerIsFoundInOnePictureOfTheScreen)
{
    // Draws a black run on row 12, starting at x = 50 on light grey. On request it adds nearly
    // black runs two rows above and two rows below, which the marker needs in order to be
    // recognised.
    const auto strip = [](int runLength, bool darkAboveBelow) {
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 200, 200));
        for (int x = 50; x < 50 + runLength; ++x) {
            image.setPixelColor(x, 12, Qt::black);
            if (darkAboveBelow) {
                image.setPixelColor(x, 10, QColor(10, 10, 10));
                image.setPixelColor(x, 14, QColor(10, 10, 10));
            }
        }
        return image;
    };
    const auto found = CTrayIconPosition::FindMarker(strip(9, true), QRect(0, 0, 200, 30));
    ASSERT_TRUE(found);
    // The ninth black pixel completes the run at x = 58. The reported point lies 5 to the left of
    // it and one row below the run, at (53, 13).
    EXPECT_EQ(*found, QPoint(50 + 8 - 5, 13));
    // One pixel short of nine is no marker, and neither is a longer run without its dark rows. A
    // null picture gives no result even with a valid rectangle.
    EXPECT_FALSE(CTrayIconPosition::FindMarker(strip(8, true), QRect(0, 0, 200, 30)));
    EXPECT_FALSE(CTrayIconPosition::FindMarker(strip(20, false), QRect(0, 0, 200, 30)));
    EXPECT_FALSE(CTrayIconPosition::FindMarker(QImage(), QRect(0, 0, 10, 10)));
    // The period runs to the next full minute plus 300 ms: at second 59 that is 1000 + 300, at
    // second 0 it is 60000 + 300.
    EXPECT_EQ(CTrayArea::MainIconTimerPeriod(59), 1300u);
    EXPECT_EQ(CTrayArea::MainIconTimerPeriod(0), 60300u);
}

TEST_F(Tray, SimulatedDayOfIconRefreshesKeepsLiveIconsConstant)
{
    Owner owner;
    Counts counts;
    CTrayArea tray(owner, QStringLiteral("Calvoro 5.2"));
    tray.SetNewMailCounts(&counts);
    tray.AddMainTrayIcon();
    tray.ShowNewMailIcon();
    Clock::SetNow(1765000000000LL);
    // Taken once both icons are up, so each later refresh has to release as many icons as it
    // creates.
    const int live = CountLiveIcons();
    // The product is 86,400,000, which still fits an int, and dividing by the 2500 ms step gives
    // 34560 ticks.
    constexpr int kTicks = 24 * 3600 * 1000 / 2500;
    ASSERT_EQ(kTicks, 34560);
    for (int tick = 0; tick < kTicks; ++tick) {
        Clock::Advance(2500);
        tray.OnTimer(CTrayArea::NEW_MAIL_TIMER);
        // 24 ticks of 2.5 seconds make one minute, so the main icon is refreshed once per
        // simulated minute, beginning with tick 0.
        if (tick % 24 == 0)
            tray.OnTimer(CTrayArea::MAIN_ICON_TIMER);
        // Checked on every tick and fatal, so the run stops at the first refresh that changes the
        // count and names its tick.
        ASSERT_EQ(CountLiveIcons(), live) << "tick " << tick;
    }
    EXPECT_TRUE(tray.IsNewMailIconShown());
}
