// The character's announcement of new mail on the settable clock: at most one a minute,
// none while the e-mail page shows, and the character goes once it has hidden.
#include "foundation/CAgentCharacter.h"
#include "foundation/CLang.h"
#include "foundation/CMsAgent.h"
#include "foundation/CMsAgentSink.h"
#include "foundation/HostMessages.h"
#include "testsupport/DialogTestSupport.h"
#include "platform/Clock.h"
#include "platform/WindowHandle.h"
#include "shell/AgentMailAnnouncer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// The main window's part: completions go back to the announcer.
class AnnouncingWindow {
public:
    AnnouncingWindow()
        : m_announcer(std::make_unique<AgentMailAnnouncer>(m_window.Handle()))
        , announcer(*m_announcer)
    {
    }
    ~AnnouncingWindow() { m_announcer.reset(); }

private:
    // Made before the announcer, which needs its handle.
    WindowHandle m_window {[this](UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_AGENT_REQUEST_DONE)
            announcer.OnRequestDone(long(wParam), reinterpret_cast<MSAGENT_REQUEST_DONE*>(lParam), emailPageVisible);
        return LRESULT(0);
    }};
    std::unique_ptr<AgentMailAnnouncer> m_announcer;

public:
    AgentMailAnnouncer& announcer;
    bool emailPageVisible = false;
};

// Lets the character's frames run while its clock moves on; gives the balloon texts seen.
std::set<QString> RunCharacterUntilGone(AnnouncingWindow& window)
{
    std::set<QString> balloons;
    for (int step = 0; step < 600 && window.announcer.Agent(); ++step) {
        if (CAgentCharacter* character = window.announcer.Agent()->Character())
            balloons.insert(character->BalloonText());
        Clock::Advance(250);
        QElapsedTimer frame;
        frame.start();
        while (frame.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return balloons;
}

class AgentMailAnnouncerTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    }
    void TearDown() override { Clock::UseSystemTime(); }
};

TEST_F(AgentMailAnnouncerTest, AtMostOnceAMinuteThenHidesAndGoes)
{
    // Minute 3 and second 5: the congratulating gesture, the first opening and the "more
    // mail" line.
    const int64_t start = QDateTime(QDate(2024, 3, 5), QTime(10, 3, 5)).toMSecsSinceEpoch();
    Clock::SetNow(start);
    AnnouncingWindow window;
    AgentMailAnnouncer& announcer = window.announcer;

    announcer.Announce(true);
    EXPECT_EQ(announcer.Agent(), nullptr) << "the e-mail page shows the mail already";

    announcer.Announce(false);
    ASSERT_NE(announcer.Agent(), nullptr);
    ASSERT_TRUE(announcer.Agent()->HasCharacter());
    announcer.Agent()->Character()->SetSpeechOutput(false);
    const long first = announcer.AnnounceRequest();
    EXPECT_GT(first, 0);

    for (int64_t later : {30000, 59000}) {
        Clock::SetNow(start + later);
        announcer.Announce(false);
        EXPECT_EQ(announcer.AnnounceRequest(), first) << later << " ms later";
    }
    Clock::SetNow(start + 60000);
    announcer.Announce(true);
    EXPECT_EQ(announcer.AnnounceRequest(), first) << "not while the e-mail page shows";
    announcer.Announce(false);
    EXPECT_GT(announcer.AnnounceRequest(), first);

    const std::set<QString> balloons = RunCharacterUntilGone(window);
    EXPECT_EQ(announcer.Agent(), nullptr) << "the character hides after the last announcement and goes";
    EXPECT_EQ(announcer.AnnounceRequest(), -1);
    EXPECT_TRUE(balloons.count(QStringLiteral("Excuse me!")));
    EXPECT_TRUE(balloons.count(QStringLiteral("More mail is waiting for you...")) ||
                balloons.count(QStringLiteral("New messages have just arrived for you.")));
}

TEST_F(AgentMailAnnouncerTest, OpeningTheEmailPageSendsTheCharacterAwayForGood)
{
    Clock::SetNow(QDateTime(QDate(2024, 3, 5), QTime(10, 4, 2)).toMSecsSinceEpoch());
    AnnouncingWindow window;
    window.announcer.Announce(false);
    ASSERT_NE(window.announcer.Agent(), nullptr);
    window.announcer.Agent()->Character()->SetSpeechOutput(false);
    // The user opens the e-mail page: at the next completion the character stops and hides.
    window.emailPageVisible = true;
    const std::set<QString> balloons = RunCharacterUntilGone(window);
    EXPECT_EQ(window.announcer.Agent(), nullptr);
    EXPECT_FALSE(balloons.count(QStringLiteral("You have new mail!")));

    // The next announcement, a minute on, has a character that shows.
    Clock::Advance(60000);
    window.emailPageVisible = false;
    window.announcer.Announce(false);
    ASSERT_NE(window.announcer.Agent(), nullptr);
    window.announcer.Agent()->Character()->SetSpeechOutput(false);
    EXPECT_TRUE(window.announcer.Agent()->IsVisible());
    RunCharacterUntilGone(window);
    EXPECT_EQ(window.announcer.Agent(), nullptr);
}
} // namespace
