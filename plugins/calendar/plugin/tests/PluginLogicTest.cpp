// The calendar plug-in's arithmetic: the splitter bars' clamping and the panes they leave,
// the alarm timer's waits, the main program's version as the plug-in reads it (the test
// runs again under a German locale), the forwarded text and the spans of the alarm
// information.
#include "plugins/calendar/plugin/AlarmForwarding.h"
#include "plugins/calendar/plugin/AlarmTimerInterval.h"
#include "plugins/calendar/plugin/CEventAlarmPropDlg.h"
#include "plugins/calendar/plugin/CSplitter.h"
#include "plugins/calendar/plugin/CTestPluginApp.h"
#include "plugins/calendar/plugin/HostVersion.h"

#include "plugins/calendar/tests/LanguageHost.h"

#include "plugins/calendar/CAlarmEvent.h"
#include "plugins/calendar/CalendarValues.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {
// Checks calculations by calling them directly, without opening the calendar's main window. Most
// tests run a table of cases, and SCOPED_TRACE names the row that fails. Times are DATE values,
// which count days, so a second is 1/86400. The version test is the one that works on shared
// state: it rewrites a value under HKEY_CURRENT_USER for each row and then starts the plug-in's
// background activity. The forwarded text needs a language host, which its fixture sets up first.
constexpr double kSecond = 1.0 / 86400.0;

TEST(Splitter, ClampsThePosition)
{
    // The total includes the bar. Position 500 of 800 leaves 800 - 500 - 5 = 295 for the second
    // pane: under its minimum of 400 but not under half of it, so the bar goes back to 800 - 5 -
    // 400 = 395. Position 600 leaves 195, under 200, so the pane vanishes and the bar stops at
    // 795.
    struct Case {
        const char* name;
        int position;
        int total;
        int firstMinimum;
        int secondMinimum;
        int expected;
    };
    // Bar width 5 throughout.
    const Case cases[] = {
        {"inside both minimums", 300, 800, 180, 400, 300},
        {"second pane below its minimum", 500, 800, 180, 400, 395},
        {"second pane below half its minimum vanishes", 600, 800, 180, 400, 795},
        {"exactly half the second minimum left keeps it", 595, 800, 180, 400, 395},
        {"first pane below its minimum", 120, 800, 180, 400, 180},
        {"first pane below half its minimum vanishes", 89, 800, 180, 400, 0},
        {"exactly half the first minimum is raised", 90, 800, 180, 400, 180},
        {"negative position", -40, 800, 0, 0, 0},
        {"narrow window: right column keeps its minimum", 200, 500, 180, 400, 95},
        {"narrow window: left column under 90 collapses", 200, 480, 180, 400, 0},
        {"no minimums", 37, 100, 0, 0, 37},
        {"odd minimums halve downwards", 4, 100, 7, 9, 7},
        {"under the halved odd minimum", 3, 100, 7, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second pane's minimum wins in a narrow window. With a total of 500 the first pane
        // gets 500 - 5 - 400 = 95 and is not raised to 180, as that would take the space back;
        // with 480 it would get 75, under half of 180, and collapses to 0. For an odd minimum of 7
        // the turning point lies between 3 and 4.
        EXPECT_EQ(CSplitter::Clamp(c.position, c.total, 5, c.firstMinimum, c.secondMinimum), c.expected);
    }
}

TEST(Splitter, LaysOutTheTreeAndDrags)
{
    // The numbers are the first pane's minimum, the second pane's minimum and the wanted position.
    CSplitter top(CSplitter::vertical, 180, 400, 200);
    // Set before the children are created, which take over the width.
    top.SetBarWidth(5);
    CSplitter* left = top.CreateFirst(CSplitter::horizontal, 200, 64, 150);
    CSplitter* right = top.CreateSecond(CSplitter::horizontal, 64, 250, 100);
    EXPECT_EQ(left->BarWidth(), 5);
    // Setting the area of the top splitter lays out the whole tree. Of the 800 pixels, 200 go to
    // the left pane and 5 to the bar, which leaves 595 for the right one.
    top.SetArea(QRect(5, 5, 800, 600));
    EXPECT_EQ(top.FirstPane(), QRect(5, 5, 200, 600));
    EXPECT_EQ(top.Bar(), QRect(205, 5, 5, 600));
    EXPECT_EQ(top.SecondPane(), QRect(210, 5, 595, 600));
    // The left column's navigator is raised to its minimum.
    EXPECT_EQ(left->Position(), 200);
    EXPECT_EQ(left->FirstPane(), QRect(5, 5, 200, 200));
    // The right column's bar sits at 5 + 100, so the lower pane starts at 110 and keeps 600 - 100
    // - 5 = 495 pixels.
    EXPECT_EQ(right->SecondPane(), QRect(210, 110, 595, 495));

    // Dragging the right column's bar down until the view would be under half its minimum.
    CSplitter* bar = top.BarAt(QPoint(400, 107));
    ASSERT_EQ(bar, right);
    bar->BeginDrag(QPoint(400, 107));
    // 100 + 400 = 500 would leave the view 95 pixels, under half of its 250, so the bar goes to
    // the end at 600 - 5 = 595.
    EXPECT_TRUE(bar->DragTo(QPoint(400, 107 + 400)));
    EXPECT_EQ(right->Position(), 595);
    EXPECT_TRUE(right->SecondPane().isEmpty());
    // The distance counts from where the drag began, not from the last move: 100 + 50 = 150,
    // although the bar stood at 595.
    EXPECT_TRUE(bar->DragTo(QPoint(400, 107 + 50)));
    EXPECT_EQ(right->Position(), 150);
    bar->EndDrag();
    // Once the drag has ended, a further move reports no change.
    EXPECT_FALSE(bar->DragTo(QPoint(400, 300)));
    EXPECT_EQ(top.BarAt(QPoint(50, 50)), nullptr);
}

TEST(AlarmTimer, Intervals)
{
    const DATE now = 45000.5;
    // A next alarm of 0 means that there is none.
    struct Case {
        const char* name;
        bool dragging;
        bool paused;
        DATE next;
        int expectedMs;
    };
    const Case cases[] = {
        {"no alarm anywhere", false, false, 0, 1000000},
        {"alarm in 0.4 s", false, false, now + 0.4 * kSecond, 2000},
        {"alarm passed already", false, false, now - 30 * kSecond, 2000},
        {"alarm in 10.5 s", false, false, now + 10.5 * kSecond, 11000},
        {"alarm in 30 days", false, false, now + 30, 60000},
        {"alarm in 30 years", false, false, now + 30 * 365, 60000},
        {"paused", false, true, now + 10 * kSecond, 15000},
        {"dragging", true, false, now + 10 * kSecond, 1000},
        {"dragging while paused", true, true, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dragging goes before pausing, and pausing before the next alarm. 30 days are
        // 2,592,000,000 ms, more than a 32-bit int holds, so the far rows also catch a wait that
        // is narrowed before it is capped at 60000.
        EXPECT_EQ(AlarmTimerInterval::ForTick(c.dragging, c.paused, now, c.next), c.expectedMs);
    }
}

TEST(HostVersionCheck, ReadsTheNumberWithAPointInAnyLocale)
{
    // The whole program runs once more under a German locale (see the declaration).
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    SCOPED_TRACE(numeric);
    struct Case {
        const char* stored;
        bool write;
        bool supported;
    };
    // A comma is refused even where the locale uses it as the decimal sign, and 10.0 must be
    // compared as a number, since as text it sorts before 4.9.
    const Case cases[] = {
        {"5.2", true, true}, {"4.9", true, true}, {"4.8", true, false}, {"", false, false},
        {"abc", true, false}, {" 4.9 ", true, true}, {"4,9", true, false}, {"10.0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
        CRegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS));
        // Removes what the row before wrote, so that a row with write set to false finds no value
        // at all.
        key.DeleteValue(u"CURRENT_VERSION");
        if (c.write) {
            ASSERT_TRUE(WriteRegString(u"CURRENT_VERSION", QString::fromLatin1(c.stored), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        }
        EXPECT_EQ(IsHostVersionSupported(), c.supported);
    }
    EXPECT_DOUBLE_EQ(ParseHostVersion(QStringLiteral("4.9")), 4.9);

    // Starting the plug-in leaves the process's locale as the host set it.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    CTestPluginApp::Instance().StartBackgroundActivity();
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    EXPECT_TRUE(CRegistryKey().Open(HKEY_CURRENT_USER, CALENDAR_KEY, KEY_QUERY_VALUE));
}

class ForwardedText : public testing::Test {
protected:
    // A function-local static is made once and lives until the process ends, so later suites can
    // still use it.
    static void SetUpTestSuite() { static LanguageHost host; }
};

TEST_F(ForwardedText, AllDayTimedAndCutNote)
{
    CAlarmEvent timed;
    timed.m_strTitle = QStringLiteral("Dentist");
    // A limit of 0 means no limit, and an empty note leaves out the Notes line.
    EXPECT_EQ(AlarmForwarding::MessageText(timed, QStringLiteral("4 March 2024 09:00"), 0),
              QStringLiteral("\r\nTitle: Dentist\r\nDate and time: 4 March 2024 09:00"));

    CAlarmEvent allDay;
    allDay.m_strTitle = QStringLiteral("Holiday");
    allDay.m_bEventLastsAllDay = TRUE;
    allDay.m_strNote = QStringLiteral("Pack the bags");
    EXPECT_EQ(AlarmForwarding::MessageText(allDay, QStringLiteral("4 March 2024"), 0),
              QStringLiteral("\r\nTitle: Holiday\r\nDate and time: 4 March 2024 (All Day)\r\nNotes: Pack the bags"));

    // 80 characters before the note and a limit of 100: 20 characters of the note.
    CAlarmEvent noted;
    // The fixed parts take 35 characters, so a title of 45 brings the text before the note to 80.
    const QString prefix = QStringLiteral("\r\nTitle: \r\nDate and time: \r\nNotes: ");
    noted.m_strTitle = QString(80 - prefix.size(), QLatin1Char('t'));
    noted.m_strNote = QString(50, QLatin1Char('n'));
    const QString text = AlarmForwarding::MessageText(noted, QString(), 100);
    EXPECT_EQ(text.size(), 100);
    EXPECT_TRUE(text.endsWith(QStringLiteral("Notes: ") + QString(20, QLatin1Char('n'))));
    // A limit already used up by the text before the note sends none of it.
    EXPECT_TRUE(AlarmForwarding::MessageText(noted, QString(), 50).endsWith(QStringLiteral("Notes: ")));
}

TEST(AlarmInformation, SpanTexts)
{
    EXPECT_EQ(CEventAlarmPropDlg::FormatSpan(0), QStringLiteral("00:00:00"));
    // Hours run on past 24, as there is no field for days.
    EXPECT_EQ(CEventAlarmPropDlg::FormatSpan(1.5), QStringLiteral("36:00:00"));
    EXPECT_EQ(CEventAlarmPropDlg::FormatSpan(-(3661 * kSecond)), QStringLiteral("-01:01:01"));
}
} // namespace
