// Managed menus: unused commands fold away behind the chevron row and come back with it,
// the usage string, the bounded day threshold, separators and the title row.
#include "foundation/BCManagedMenu.h"
#include "foundation/BCTitleMenu.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/DialogTestSupport.h"
#include "platform/Clock.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <deque>

namespace {
const QString kValue = QStringLiteral("MenuColapseTest");
const QString kKey = QString::fromUtf16(CALVORO_MAIN_KEY);
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// Makes BuildMenu callable from the tests, so that folding can be checked without popping the menu
// up.
class ProbeMenu : public BCManagedMenu {
public:
    using BCManagedMenu::BCManagedMenu;
    using BCManagedMenu::BuildMenu;
};

// The commands now in the menu, in order; separators as 0, the chevron row as 60000.
std::vector<UINT> Shown(const QMenu& menu)
{
    std::vector<UINT> ids;
    for (QAction* action : menu.actions())
        ids.push_back(action->isSeparator() ? 0 : BCMenu::CommandOf(action));
    return ids;
}

// A usage string for commands 1..n: the listed ones used `recent` days ago, the rest `old`.
QString Usage(int n, const std::vector<int>& recentIds, double recent, double old)
{
    // The time is a number of days, so subtracting 3 means three days ago. Each record comes out
    // 27 characters long: the bar, ten digits of command, the equals sign and fifteen characters
    // of time. Two tests cut the string by that length.
    const double now = COleDateTime::GetCurrentTime();
    QString usage;
    for (int id = 1; id <= n; ++id) {
        const bool isRecent = std::find(recentIds.begin(), recentIds.end(), id) != recentIds.end();
        usage += QString::asprintf("|%010d=%015f", id, now - (isRecent ? recent : old));
    }
    return usage;
}

// Freezes the clock for each test. Ages in days are then exact, and a time recorded by the menu
// can be compared as text with one formatted later in the test.
class ManagedMenu : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        Clock::SetNow(1765000000000LL);
    }
    void TearDown() override { Clock::UseSystemTime(); }

    static void SaveUsage(const QString& usage)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(WriteRegString(Wide(kValue), usage, CALVORO_MAIN_KEY,
                                   HKEY_CURRENT_USER));
    }
    // Reads the value named by kValue, spelled out again here, so the two names must change
    // together.
    static QString SavedUsage() { return GetRegString(u"MenuColapseTest", CALVORO_MAIN_KEY, HKEY_CURRENT_USER); }
};

// Plays the user: each time a menu pops up, records what it shows and chooses the next
// command of the script.
class ScriptedUser : public QObject {
public:
    // The filter sits on the application, so it sees a menu that TrackPopupMenu shows without
    // being attached to that menu.
    explicit ScriptedUser(std::deque<UINT> choices) : m_choices(std::move(choices)) { qApp->installEventFilter(this); }
    ~ScriptedUser() override { qApp->removeEventFilter(this); }
    std::vector<std::vector<UINT>> seen;

protected:
    // Takes one choice from the script for each Show event of a BCMenu. The filter runs before the
    // menu has handled the event, so the recording and the choice wait in a zero timer until the
    // event loop runs again. Choosing the chevron row makes the menu show again, which takes the
    // next choice. Once the script is empty, menus are left alone.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = dynamic_cast<BCMenu*>(watched);
        if (menu && event->type() == QEvent::Show && !m_choices.empty()) {
            const UINT id = m_choices.front();
            m_choices.pop_front();
            // With the menu as context object, the timer call is dropped if the menu is destroyed
            // first.
            QTimer::singleShot(0, menu, [this, menu, id] {
                seen.push_back(Shown(*menu));
                // A command that is folded away or unknown closes the menu instead, so that
                // TrackPopupMenu can still return.
                if (QAction* action = menu->FindCommand(id))
                    action->trigger();
                else
                    menu->close();
            });
        }
        // False passes the event on, as the menu still has to handle its own Show.
        return false;
    }

private:
    std::deque<UINT> m_choices;
};
} // namespace

TEST_F(ManagedMenu, FoldsUnusedCommandsAndRaisesTheThresholdToTheMinimum)
{
    // 8 commands, 2 used within the 20 days; command 5 used 22.5 days ago, the rest 40.
    QString usage = Usage(8, {2, 7}, 3, 40);
    // 27 is the length of one whole record, so this swaps command 5's record and leaves its
    // neighbours intact.
    usage.replace(usage.indexOf(QStringLiteral("|0000000005=")), 27,
                  QString::asprintf("|%010d=%015f", 5, double(COleDateTime::GetCurrentTime()) - 22.5));
    SaveUsage(usage);
    // At least 3 commands are to show, and those used within 20 days. Only 2 and 7 meet the 20
    // days, so the threshold rises until a third one fits: 23 is the first whole number of days
    // that covers 22.5.
    ProbeMenu menu(kValue, kKey, 3, 20);
    for (UINT id = 1; id <= 8; ++id)
        menu.AppendItemW(MF_STRING, id, QStringLiteral("Command %1").arg(id));
    menu.BuildMenu();
    // The rows keep the order in which they were appended, not the order of use, so 5 stands
    // between 2 and 7.
    EXPECT_EQ(Shown(menu), (std::vector<UINT>{2, 5, 7, BCManagedMenu::EXPAND_ITEM_ID}));
    EXPECT_EQ(menu.DayThreshold(), 23);
    EXPECT_TRUE(menu.HasHidden());
}

TEST_F(ManagedMenu, ChevronsShowEverythingAndTheChoiceIsRecorded)
{
    // Commands 4 to 6 were used 25 days ago, past the threshold of 20, and the three recent ones
    // already make up the minimum, so the threshold stays where it is.
    SaveUsage(Usage(6, {1, 2, 3}, 1, 25));
    ProbeMenu menu(kValue, kKey, 3, 20);
    for (UINT id = 1; id <= 6; ++id)
        menu.AppendItemW(MF_STRING, id, QStringLiteral("Command %1").arg(id));

    // Two choices for a single TrackPopupMenu call: the chevron row shows the menu a second time,
    // and only the 5 chosen there is returned.
    ScriptedUser user({BCManagedMenu::EXPAND_ITEM_ID, 5});
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, 0), 5u);
    ASSERT_EQ(user.seen.size(), 2u);
    EXPECT_EQ(user.seen[0], (std::vector<UINT>{1, 2, 3, BCManagedMenu::EXPAND_ITEM_ID}));
    EXPECT_EQ(user.seen[1], (std::vector<UINT>{1, 2, 3, 4, 5, 6}));

    // Command 5 is now recorded as used, so it shows the next time; 4 and 6 stay folded.
    const QString saved = SavedUsage();
    // The full time can be compared because the frozen clock has not moved since the command was
    // chosen.
    EXPECT_TRUE(saved.contains(QString::asprintf("|%010d=%015f", 5, double(COleDateTime::GetCurrentTime()))))
        << saved.toStdString();
    ProbeMenu next(kValue, kKey, 3, 20);
    for (UINT id = 1; id <= 6; ++id)
        next.AppendItemW(MF_STRING, id, QStringLiteral("Command %1").arg(id));
    next.BuildMenu();
    EXPECT_EQ(Shown(next), (std::vector<UINT>{1, 2, 3, 5, BCManagedMenu::EXPAND_ITEM_ID}));

    // Thirty days on, only what is needed for the minimum shows.
    Clock::Advance(30 * kDayMs);
    ProbeMenu later(kValue, kKey, 3, 20);
    for (UINT id = 1; id <= 6; ++id)
        later.AppendItemW(MF_STRING, id, QStringLiteral("Command %1").arg(id));
    later.BuildMenu();
    // By now 5 was used 30 days ago, 1 to 3 were used 31 days ago, and 4 and 6 55 days ago. A
    // threshold of 30 would show only command 5, and 31 lets in three more at once. The minimum is
    // therefore no upper limit: four commands show.
    EXPECT_EQ(Shown(later), (std::vector<UINT>{1, 2, 3, 5, BCManagedMenu::EXPAND_ITEM_ID}));
    EXPECT_EQ(later.DayThreshold(), 31);
}

TEST_F(ManagedMenu, DamagedUsageCannotRunTheThresholdAway)
{
    // Two records lie absurdly far in the past, one is no number, one is good, and command 5 has
    // no record at all. Raising the threshold until enough commands fit must still end.
    QString usage;
    usage += QStringLiteral("|0000000001=-99999999999999");
    usage += QStringLiteral("|0000000002=-99999999999999");
    usage += QStringLiteral("|0000000003=nonsense-number");
    usage += QString::asprintf("|%010d=%015f", 4, double(COleDateTime::GetCurrentTime()));
    SaveUsage(usage);
    // The starting threshold may be bad as well: an ordinary one, a negative one and one far above
    // the limit.
    for (int days : {20, -5, 2000000000}) {
        SCOPED_TRACE(days);
        ProbeMenu menu(kValue, kKey, 3, days);
        for (UINT id = 1; id <= 5; ++id)
            menu.AppendItemW(MF_STRING, id, QStringLiteral("Command %1").arg(id));
        menu.BuildMenu();
        EXPECT_LE(menu.DayThreshold(), BCManagedMenu::MAX_DAYS + 1);
        const std::vector<UINT> shown = Shown(menu);
        // Counts commands only; the chevron row, 60000 in this list, falls outside 1 to 5.
        EXPECT_GE(std::count_if(shown.begin(), shown.end(), [](UINT id) { return id >= 1 && id <= 5; }), 3);
    }
    // The largest DWORD, which would be -1 as a signed number, must come back as the upper limit.
    WriteRegDword(u"Tweak_hide_menu_itmes_after_days", 0xFFFFFFFF, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    EXPECT_EQ(BCManagedMenu::HideAfterDaysSetting(), BCManagedMenu::MAX_DAYS);
}

TEST_F(ManagedMenu, SeparatorsSmallMenusAndState)
{
    SaveUsage(QString());
    ProbeMenu menu(kValue, kKey, 3, 20);
    // Separators at the top and bottom and a doubled one in the middle: of the four, only one
    // between commands 1 and 2 is left after BuildMenu.
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(MF_STRING, 1, QStringLiteral("One"));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    menu.AppendItemW(MF_STRING | MF_CHECKED, 2, QStringLiteral("Two"));
    menu.AppendItemW(MF_STRING, 3, QStringLiteral("Three"));
    menu.AppendItemW(MF_SEPARATOR, 0, QString());
    // Both calls return the state before the change, MF_CHECKED here and 0 for an enabled item, or
    // -1 for a command the menu does not have. The changes are made before BuildMenu and must
    // survive it.
    EXPECT_EQ(menu.CheckMenuItem(2, MF_UNCHECKED), int(MF_CHECKED));
    EXPECT_EQ(menu.EnableMenuItem(3, MF_GRAYED), 0);
    EXPECT_EQ(menu.EnableMenuItem(99, MF_GRAYED), -1);
    menu.BuildMenu();
    EXPECT_EQ(Shown(menu), (std::vector<UINT>{1, 0, 2, 3}));
    EXPECT_FALSE(menu.FindCommand(2)->isChecked());
    EXPECT_FALSE(menu.FindCommand(3)->isEnabled());

    // No more commands than the minimum: everything shows, however old.
    SaveUsage(Usage(3, {}, 0, 400));
    ProbeMenu small(kValue, kKey, 3, 20);
    for (UINT id = 1; id <= 3; ++id)
        small.AppendItemW(MF_STRING, id, QStringLiteral("Command %1").arg(id));
    small.BuildMenu();
    EXPECT_EQ(Shown(small), (std::vector<UINT>{1, 2, 3}));
}

TEST_F(ManagedMenu, TitleRowStaysOnTopAndChevronCounts)
{
    // The second string loses its first 81 characters, the records of commands 1 to 3, so that 4
    // and 5 follow with 90 days. Command 1 is 1 day old, 2 and 3 are 60. The minimum of three
    // brings 2 and 3 back, while 4 and 5 stay behind the chevron row.
    SaveUsage(Usage(3, {1}, 1, 60) + Usage(5, {}, 90, 90).mid(3 * 27));
    BCTitleMenu menu(kValue, kKey, 3, 20);
    menu.SetTitle(QStringLiteral("Calvoro 5.2"));
    for (UINT id = 1; id <= 5; ++id)
        menu.AppendItemW(MF_STRING, id, QStringLiteral("Command %1").arg(id));
    ScriptedUser user({1});
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 5, 5, 0), 1u);
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].front(), 0u); // the title row
    EXPECT_EQ(user.seen[0].back(), BCManagedMenu::EXPAND_ITEM_ID);
    EXPECT_FALSE(menu.actions().front()->isEnabled());
    DialogTest::SaveScreenshot(&menu, QStringLiteral("title_menu"));

    // The count does not follow the width evenly: from 100 to 300 it goes from 4 to 6, from 300 to
    // 600 from 6 to 11.
    for (const auto& [width, count] : std::initializer_list<std::pair<int, int>>{{29, 2}, {100, 4}, {300, 6}, {150, 5}, {600, 11}})
        EXPECT_EQ(BCManagedMenu::ChevronCount(width), count) << width;
}
