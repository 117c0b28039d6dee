// The user's part of the main tray menu: what the tray shows for a stored list (defaults
// while none is stored, damaged entries left out), and the page that edits the list, read
// back through the tray itself.
#include "foundation/BCTitleMenu.h"
#include "foundation/LangLine.h"
#include "platform/WideText.h"
#include "platform/WindowHandle.h"
#include "settings/general/CSetupOgolneTray.h"
#include "settings/general/TrayMenuItems.h"
#include "shell/CTrayArea.h"
#include "shell/ITrayOwner.h"
#include "shell/tests/GeneralSettingsFixture.h"
#include "shell/tests/RecordingPrograms.h"
#include "testsupport/DialogTestSupport.h"

#include <QAction>
#include <QFile>
#include <QListWidget>

namespace {
// A menu with fixed construction values whose BuildMenu can be called from the tests.
class MenuProbe : public BCTitleMenu {
public:
    MenuProbe()
        : BCTitleMenu(QString(), QString(), 3, 20)
    {
    }
    using BCTitleMenu::BuildMenu;
};

// Answers no to every question and ignores every call, so no entry of the stored list turns grey
// because of the owner's state.
class Owner : public ITrayOwner {
public:
    HWND OwnerWindow() const override { return m_window.Handle(); }
    bool IsWindowShown() const override { return false; }
    bool IsLocked() const override { return false; }
    bool IsAboutPageHidden() const override { return false; }
    bool IsMailCheckRunning() const override { return false; }
    void ShowFromTray() override {}
    void HideWindow() override {}
    void SetBackgroundPaused(bool) override {}
    void OnTrayCommand(UINT) override {}
    void RunBackgroundLaunches() override {}
    void StartOnlineReadPoll() override {}

private:
    WindowHandle m_window{[](UINT, WPARAM, LPARAM) -> LRESULT { return 0; }};
};

// One menu line as the tests compare it: the command id, or 0 for a separator, and whether it can
// be chosen. A failed comparison prints a disabled line as, for example, "32774 grey".
struct Entry {
    UINT id;
    bool enabled;
    friend bool operator==(const Entry&, const Entry&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << e.id << (e.enabled ? "" : " grey"); }
};

// Builds the menu first and then reads its actions in display order.
std::vector<Entry> Entries(MenuProbe& menu)
{
    menu.BuildMenu();
    std::vector<Entry> entries;
    for (QAction* action : menu.actions())
        entries.push_back({action->isSeparator() ? 0 : BCMenu::CommandOf(action), action->isEnabled()});
    return entries;
}

// Shows the stored list alone, without the tray's fixed entries above it. Each call uses a new
// menu and reads the key again, so it sees what StoreList has just written. When the key is
// missing, the call also stores the defaults.
std::vector<Entry> Appended(bool checkRunning = false, bool aboutHidden = false)
{
    MenuProbe menu;
    AppendTrayMenuItems(menu, QPixmap(), checkRunning, aboutHidden);
    return Entries(menu);
}

std::vector<Entry> Enabled(std::initializer_list<UINT> ids)
{
    std::vector<Entry> entries;
    for (UINT id : ids)
        entries.push_back({id, true});
    return entries;
}

// Replaces the whole key, so no value of a longer earlier list survives. An empty list still
// leaves the key in place, which is different from having no key. A failed ASSERT here leaves only
// this function and not the calling test.
void StoreList(const QStringList& values)
{
    DeleteRegKey(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str());
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str()));
    for (int position = 0; position < values.size(); ++position) {
        // A null string leaves its position out and makes a gap, while an empty but non-null one
        // is stored as an empty value. The cases below depend on this difference, so isEmpty would
        // not do.
        if (!values[position].isNull()) {
            ASSERT_TRUE(WriteRegString(Wide(QStringLiteral("%1_ID").arg(position)), values[position],
                                       TrayMenu::KeyName().c_str(), HKEY_CURRENT_USER));
        }
    }
}

// Reads positions from 0 and stops at the first missing one, as the menu does, so values behind a
// gap are not returned.
QStringList StoredList()
{
    QStringList values;
    for (int position = 0; position < TrayMenu::MAX_POSITIONS; ++position) {
        QString value;
        if (!ReadRegString(Wide(QStringLiteral("%1_ID").arg(position)), value, TrayMenu::KeyName().c_str(),
                           HKEY_CURRENT_USER))
            break;
        values << value;
    }
    return values;
}

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The default list as it is stored, in decimal text. The "0" at position 4 is the separator.
const QStringList kDefaultValues{QStringLiteral("32780"), QStringLiteral("32779"), QStringLiteral("32774"),
                                 QStringLiteral("32783"), QStringLiteral("0"),     QStringLiteral("32771")};
} // namespace

TEST_F(GeneralSettings, TrayMenuShowsTheStoredListAndLeavesDamagedEntriesOut)
{
    // Only a missing key brings the defaults. The last case below keeps the key but stores nothing
    // in it, and then no entries are shown.
    DeleteRegKey(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str());
    EXPECT_EQ(Appended(), Enabled({32780, 32779, 32774, 32783, 0, 32771}));
    EXPECT_EQ(StoredList(), kDefaultValues) << "the defaults are stored with the first menu";

    const QString none; // a position that is not stored
    // Fills positions 0 to 100, one more than the menu reads, so 100 entries remain.
    const QStringList hundredAndOne(101, QStringLiteral("32771"));
    // In the first case 99 is skipped, but the gap at position 2 ends the reading, so 32771 behind
    // it stays hidden. In the second, "33028x" is dropped because the whole text must be a number,
    // while reading goes on to the valid 33028.
    const struct {
        const char* name;
        QStringList stored;
        std::vector<Entry> shown;
    } cases[] = {
        {"unknown id skipped, reading stops at the first gap",
         {QStringLiteral("32782"), QStringLiteral("99"), none, QStringLiteral("32771")},
         Enabled({32782})},
        {"empty value is a separator, a value that is no number is left out",
         {QStringLiteral("32782"), QString(""), QStringLiteral("abc"), QStringLiteral("33028x"), QStringLiteral("33028")},
         Enabled({32782, 0, 33028})},
        {"nothing past position 99", hundredAndOne, std::vector<Entry>(100, Entry{32771, true})},
        {"a stored empty list", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreList(c.stored);
        EXPECT_EQ(Appended(), c.shown);
    }

    StoreList({QStringLiteral("32774"), QStringLiteral("32782"), QStringLiteral("32783")});
    // With both flags set, 32774 and 32782 turn grey but keep their places, and 32783 is affected
    // by neither.
    EXPECT_EQ(Appended(true, true), (std::vector<Entry>{{32774, false}, {32782, false}, {32783, true}}));
    MenuProbe menu;
    AppendTrayMenuItems(menu, QPixmap(), false, false);
    menu.BuildMenu();
    // The mnemonic mark is removed, so the comparison does not depend on which letter carries it.
    EXPECT_EQ(menu.FindCommand(32783)->text().remove(u'&'), QStringLiteral("Customize this menu"));
}

TEST_F(GeneralSettings, TrayMenuPageEditsTheListTheTrayShowsNextTime)
{
    const QString beeps = InstallRecordingTools();
    // The setting and the old record are cleared first, so the two lines counted below come from
    // this test's own clicks.
    DeleteMain(u"BEEP_STOP");
    QFile::remove(beeps);
    DeleteRegKey(HKEY_CURRENT_USER, TrayMenu::KeyName().c_str());
    Appended(); // the first tray menu stores the defaults
    // Expected texts are taken from the same language table as the page's, so the test does not
    // depend on the wording.
    const QString separator = LangLine(911);
    const QString checkNow = LangLine(903);
    const QString reader = LangLine(137);

    CSetupOgolneTray page;
    page.resize(560, 420);
    page.show();
    QListWidget* available = page.AvailableList();
    QListWidget* current = page.CurrentList();
    EXPECT_EQ(Texts(current), (QStringList{LangLine(475), LangLine(430), LangLine(57), LangLine(906), separator,
                                           LangLine(22)}));
    EXPECT_EQ(Texts(available), (QStringList{separator, checkNow, reader}));

    // The ends of the list only beep, as does a button with nothing selected.
    const auto click = [&](int id) {
        // Posted events are run after the click, so work the page has put off is finished before
        // the next check.
        Find<QAbstractButton>(&page, id)->click();
        SettingsTest::RunPosted();
    };
    current->setCurrentRow(0);
    click(CSetupOgolneTray::ID_UP);
    current->setCurrentRow(5);
    click(CSetupOgolneTray::ID_DOWN);
    // One line for Up on the first row and one for Down on the last. The order stays as it was,
    // and Apply stays disabled because nothing has changed.
    EXPECT_EQ(WaitForRecordedLines(beeps, 2).size(), 2);
    EXPECT_EQ(current->item(0)->text(), LangLine(475));
    EXPECT_FALSE(Find<QAbstractButton>(&page, CSetupOgolneTray::ID_APPLY)->isEnabled());

    // Separators as often as wanted, the other entries once; a removed separator does not
    // come back to the available list.
    for (int row : {0, 1, 0, 1}) {
        // Row 0 is the separator, which stays available after being added. Row 1 is first the
        // check-now entry, and once that has left the list, the reader entry moves up to row 1.
        available->setCurrentRow(row);
        click(CSetupOgolneTray::ID_ADD);
    }
    EXPECT_EQ(Texts(available), QStringList{separator});
    // Row 4 is the default separator. The two added ones stand further down and are kept.
    current->setCurrentRow(4);
    click(CSetupOgolneTray::ID_REMOVE);
    current->setCurrentRow(0);
    click(CSetupOgolneTray::ID_REMOVE);
    EXPECT_EQ(Texts(available), (QStringList{separator, LangLine(475)}));
    // After the two removals row 3 holds LangLine(22), stored as 32771. It moves above 32783 and
    // the selection goes with it, so a further click would move the same entry again.
    current->setCurrentRow(3);
    click(CSetupOgolneTray::ID_UP);
    EXPECT_EQ(current->currentRow(), 2);
    DialogTest::SaveScreenshot(&page, QStringLiteral("settings_tray_menu"));
    Apply(&page);
    EXPECT_EQ(StoredList(), (QStringList{QStringLiteral("32779"), QStringLiteral("32774"), QStringLiteral("32771"),
                                         QStringLiteral("32783"), QStringLiteral("0"), QStringLiteral("32782"),
                                         QStringLiteral("0"), QStringLiteral("33028")}));
    // The tray knows nothing of the page: the edited list reaches it only through the stored key.
    Owner owner;
    CTrayArea tray(owner, QStringLiteral("Calvoro"));
    MenuProbe menu;
    tray.BuildTrayMenu(menu);
    std::vector<Entry> entries = Entries(menu);
    // Needed before end() - 8, which would point before the first element of a shorter list. The
    // last eight are compared because the tray's fixed entries come first.
    ASSERT_GE(entries.size(), 8u);
    EXPECT_EQ(std::vector<Entry>(entries.end() - 8, entries.end()),
              Enabled({32779, 32774, 32771, 32783, 0, 32782, 0, 33028}));

    // Default settings are stored at once.
    click(CSetupOgolneTray::ID_DEFAULTS);
    // Read without calling Apply, so the button itself must have written the values. That is also
    // why Apply is disabled afterwards.
    EXPECT_EQ(StoredList(), kDefaultValues);
    EXPECT_EQ(Texts(available), (QStringList{separator, checkNow, reader}));
    EXPECT_FALSE(Find<QAbstractButton>(&page, CSetupOgolneTray::ID_APPLY)->isEnabled());
}
