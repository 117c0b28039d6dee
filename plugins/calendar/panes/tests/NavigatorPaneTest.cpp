// The navigator clicked through as a user does: its two pages, the layers list's sorting,
// colours, icon zone and menu with scripted file, colour and import dialogs, "Go to Today",
// and the one-time import of older reminders. Every change is read back from the layer files.
#include "plugins/calendar/panes/tests/PaneTestSupport.h"

#include "plugins/calendar/panes/CCalendarView.h"
#include "plugins/calendar/panes/CWndTabCtrl.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/import/CImportDlg.h"
#include "plugins/calendar/import/COldCvReminder.h"

#include "foundation/RegistryAccess.h"
#include "platform/CArchive.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {
using namespace PaneTest;

// Drives a CCalendarView inside a SavingParent with synthesized clicks, keys and context menus,
// then checks the widgets, the CAlarmEventHolder singleton and the layer files. Tests get their
// pane from MakePane, which leaves the layers page in front. File, colour and import dialogs are
// replaced by callbacks in m_dialogs, handed over again with SetDialogs after a change. Menu
// commands and message box answers must be queued before the click or key that brings up the menu
// or box. The parent saves when the pane reports a change, so ReloadStore afterwards shows what
// reached the disk.
void WriteReminder(const QString& folder, const QString& title)
{
    // A failed ASSERT leaves only this helper; the calling test runs on, with the failure
    // recorded.
    ASSERT_TRUE(QDir().mkpath(folder));
    COldCvReminder reminder;
    reminder.m_strTitle = title;
    reminder.m_wYear = 2026;
    reminder.m_wMonth = 4;
    reminder.m_wDay = 2;
    // The file name is fixed, so a folder holds one reminder: a second call for the same folder
    // overwrites the first.
    QFile file(folder + QStringLiteral("/1.reminder"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    CArchive archive(&file, CArchive::store);
    reminder.Serialize(archive);
    // Whatever the archive still holds has to reach the file while it is open; both objects end
    // with this function.
    archive.Flush();
}

class Navigator : public PaneCase {
protected:
    void SetUp() override
    {
        // The base set-up resets the settings, so it comes first and the import flag is written on
        // top, in time for the pane a test makes later.
        PaneCase::SetUp();
        // The older program's reminders were imported already, unless a test says otherwise.
        WriteRegInt(u"ImportEventsOk", 1, CALENDAR_KEY, HKEY_CURRENT_USER);
    }
    // The parent owns the pane, so tests need not delete it. The parent is shown and events are
    // run before the page changes, so that clicks meet a laid-out widget. A test of the month page
    // has to switch back to tab 0 itself.
    CCalendarView* MakePane()
    {
        auto* pane = new CCalendarView(101, m_parent.get());
        pane->setGeometry(0, 0, 380, 420);
        pane->SetDialogs(m_dialogs);
        m_parent->show();
        QCoreApplication::processEvents();
        pane->Tabs()->setCurrentIndex(1);
        return pane;
    }
    // The layer of the row, by name.
    static int RowNamed(CCalendarView* pane, const QString& name)
    {
        // Gives -1 when no row has the name. RunFromMenu takes -1 as empty space, so a caller
        // should check the result before passing it on.
        return int(ColumnTexts(pane->Layers(), 0).indexOf(name));
    }
    // Clicks the middle of the heading, well away from its edges, where a press would grab the
    // resize handle. The column is the model's index, not its position on screen.
    void ClickHeader(CCalendarView* pane, int column)
    {
        QHeaderView* header = pane->Layers()->horizontalHeader();
        const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        UserClick(header->viewport(), point);
    }
    // The menu command on the row (-1: over empty space).
    void RunFromMenu(CCalendarView* pane, int row, UINT command)
    {
        CListCtrlExtra* list = pane->Layers();
        // The point for empty space is 5 pixels above the viewport's lower edge, so it holds only
        // while the rows end above it.
        const QPoint point = row >= 0 ? CellCentre(list, row, 1) : QPoint(40, list->viewport()->height() - 5);
        // The choice is made from a zero timer, so it must be armed first: the click is handled
        // synchronously and callers read the results as soon as it returns.
        OnNextMenu(command);
        RightClick(list, point);
    }

    CCalendarView::Dialogs m_dialogs;
};

TEST_F(Navigator, PagesHoldTheMonthWithItsButtonAndTheLayers)
{
    CCalendarView* pane = MakePane();
    pane->Tabs()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->Tabs()->tabText(0).toStdString(), "Calendar");
    EXPECT_EQ(pane->Tabs()->tabText(1).toStdString(), "Layers");
    EXPECT_EQ(pane->Tabs()->tabBar()->cursor().shape(), Qt::PointingHandCursor);
    QPushButton* today = pane->TodayButton();
    EXPECT_EQ(today->text().toStdString(), "Go to Today");
    // The product is cut to a whole number: a font height of 16 gives 28.8, so the button is 28
    // pixels high.
    EXPECT_EQ(today->height(), int(1.8 * today->fontMetrics().height()));
    EXPECT_TRUE(today->isVisible());
    EXPECT_FALSE(pane->Layers()->isVisible());
    // The button sits under the month, 3 pixels in from both sides.
    const QRect month = pane->MiniMonth()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A month at y 0 and
    // 200 high has its bottom at 199, and the button starts at 203.
    EXPECT_EQ(today->y(), month.bottom() + 1 + 3);
    EXPECT_EQ(today->x(), month.x() + 3);
    EXPECT_EQ(today->width(), month.width() - 6);
    SaveScreenshot(pane, QStringLiteral("navigator_month"));
    pane->Tabs()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(today->isVisible());
    EXPECT_TRUE(pane->Layers()->isVisible());
    SaveScreenshot(pane, QStringLiteral("navigator_layers"));
}

TEST_F(Navigator, SortsInClickOrderWithTheEarlierColumnBreakingTies)
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // Removes layer "A" from the base set-up, so that the list holds just the three layers below.
    store.Clear();
    for (const auto& [name, file] : {std::pair{"beta", "x.cal"}, std::pair{"Alpha", "z.cal"}, std::pair{"alpha", "y.cal"}})
        ASSERT_TRUE(store.NewLayer(StoreTest::InFolder(QString::fromLatin1(file)), QString::fromLatin1(name), TRUE, nullptr));
    CCalendarView* pane = MakePane();
    // Reads the paths in the order the rows stand and keeps the file names. All files share one
    // folder, so sorting by path is the same as sorting by these names.
    const auto files = [&] {
        QStringList names;
        for (const QString& path : ColumnTexts(pane->Layers(), 1))
            names.append(QFileInfo(path).fileName());
        return names.join(QLatin1Char(' ')).toStdString();
    };
    ClickHeader(pane, 1);
    EXPECT_EQ(files(), "x.cal y.cal z.cal");
    // A second click on the same heading turns the direction round.
    ClickHeader(pane, 1);
    EXPECT_EQ(files(), "z.cal y.cal x.cal");
    EXPECT_EQ(pane->SortDirection(), -1);
    ClickHeader(pane, 0);
    // "Alpha" and "alpha" are one name without case: the path decides, ascending again.
    EXPECT_EQ(files(), "y.cal z.cal x.cal");
    // The column clicked last stands last and is the main key: names (0) are compared first, and
    // paths (1) decide between equal names.
    EXPECT_EQ(pane->SortOrder(), (std::vector<int>{1, 0}));
}

TEST_F(Navigator, TextIsBlackOnLightLayersAndWhiteOnDarkOnes)
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    GUID dark{};
    ASSERT_TRUE(store.NewLayer(StoreTest::InFolder(QStringLiteral("dark.cal")), QStringLiteral("WWWWWW"), TRUE, &dark));
    store.GetLayer(0).m_clrLayerBkgnd = MakeColorRef(255, 255, 255);
    // Both rows carry the same wide letters, so the pixel counts differ only through the colours.
    store.GetLayer(0).m_strLayerName = QStringLiteral("WWWWWW");
    // The colours are set straight in the store, before the pane is made and filled.
    store.GetLayer(1).m_clrLayerBkgnd = MakeColorRef(0, 0, 128);
    CCalendarView* pane = MakePane();
    pane->RefillLayers();
    const QImage image = Render(pane->Layers()->viewport());
    const auto textPixels = [&](int row, auto test) {
        // Skips the first 26 pixels, where the icon zone lies, and trims the other edges, so that
        // only the name and its background are counted.
        const QRect cell = pane->Layers()->visualRect(pane->Layers()->model()->index(row, 0)).adjusted(5 + 21, 3, -5, -3);
        int found = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                found += test(QColor(image.pixel(x, y))) ? 1 : 0;
        return found;
    };
    // The background is white, so pixels this dark can only come from the text.
    EXPECT_GT(textPixels(0, [](QColor c) { return c.lightness() < 60; }), 10);
    // A saturated blue has a lightness near 127 and would slip past the count of dark pixels, so
    // it is ruled out separately.
    EXPECT_EQ(textPixels(0, [](QColor c) { return c.blue() > 200 && c.red() < 60; }), 0);
    // The dark blue background has no red or green at all, so pixels strong in both must belong to
    // light text.
    EXPECT_GT(textPixels(1, [](QColor c) { return c.red() > 200 && c.green() > 200; }), 10);
}

TEST_F(Navigator, RowCommandsAreGreyedOverEmptySpace)
{
    CCalendarView* pane = MakePane();
    std::map<UINT, bool> enabled;
    // Command 0 only looks: the menu is closed without a choice, so nothing in the store changes.
    OnNextMenu(0, [&](QMenu& menu) {
        for (UINT id : {1u, 2u, 3u, 4u, 5u, 6u, 7u})
            enabled[id] = FindInMenu(menu, id)->isEnabled();
    });
    RightClick(pane->Layers(), QPoint(40, pane->Layers()->viewport()->height() - 5));
    // Commands 1 to 3 need no row; 4 to 7 act on the row under the pointer and are grey without
    // one.
    EXPECT_EQ(enabled, (std::map<UINT, bool>{{1, true}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}, {7, false}}));
    // Over a row they are all there, "Show layer in calendar" checked.
    bool shownChecked = false;
    OnNextMenu(0, [&](QMenu& menu) {
        shownChecked = FindInMenu(menu, 7)->isChecked();
        // Overwrites the false left by the first menu, so the check below really depends on this
        // one.
        enabled[4] = FindInMenu(menu, 4)->isEnabled();
        SaveWithMenu(pane, menu, QStringLiteral("navigator_layer_menu"));
    });
    RightClick(pane->Layers(), CellCentre(pane->Layers(), 0, 1));
    EXPECT_TRUE(shownChecked);
    EXPECT_TRUE(enabled[4]);
}

TEST_F(Navigator, TheIconZoneTogglesTheLayerAndTheFileKeepsIt)
{
    CCalendarView* pane = MakePane();
    CListCtrlExtra* list = pane->Layers();
    // One height serves both clicks, since neither moves the row.
    const int rowY = CellCentre(list, 0, 0).y();
    const int viewportLeft = list->viewport()->x();
    // A click right of the zone only selects the row, which becomes the preferred layer.
    UserClick(list->viewport(), QPoint(40, rowY));
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 0);
    // The 12 is counted from the list's left edge while the click takes viewport coordinates, so
    // the viewport's offset is taken off: with the viewport at x 1 the click lands at 11.
    UserClick(list->viewport(), QPoint(12 - viewportLeft, rowY));
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    EXPECT_FALSE(CAlarmEventHolder::Instance().GetLayer(0).m_bUseLayer);
    // The notification made the parent save all layers, so the state read back here comes from the
    // file.
    ReloadStore();
    EXPECT_FALSE(CAlarmEventHolder::Instance().GetLayer(0).m_bUseLayer);
}

TEST_F(Navigator, NewLoadColourRenameShowAndUnloadReachTheFiles)
{
    CCalendarView* pane = MakePane();
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    const QString made = StoreTest::InFolder(QStringLiteral("Work.cal"));
    QString proposed;
    // The answer has no extension on purpose: the layer is expected in "Work.cal", so the pane
    // must add the suffix itself.
    m_dialogs.saveFile = [&](QWidget*, const QString& start, const QString& filter) {
        proposed = start;
        EXPECT_EQ(filter.toStdString(), "Calendars (*.cal);;All files (*.*)");
        return StoreTest::InFolder(QStringLiteral("Work"));
    };
    m_dialogs.chooseColour = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); };
    pane->SetDialogs(m_dialogs);

    RunFromMenu(pane, -1, CCalendarView::ID_NEW_LAYER);
    EXPECT_EQ(QFileInfo(proposed).fileName().toStdString(), "NewCalendar.cal");
    ASSERT_EQ(store.GetLayerCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(made));
    // The row number stays in use through the rename below, which changes the text in place
    // without moving the row.
    const int work = RowNamed(pane, QStringLiteral("Work"));
    ASSERT_GE(work, 0);

    RunFromMenu(pane, work, CCalendarView::ID_LAYER_COLOR);
    // The new layer starts out shown, so this one command hides it, as the file confirms further
    // down.
    RunFromMenu(pane, work, CCalendarView::ID_SHOW_LAYER);
    RunFromMenu(pane, work, CCalendarView::ID_RENAME);
    ASSERT_NE(pane->RenameEdit(), nullptr);
    pane->RenameEdit()->setText(QStringLiteral("Office"));
    SendKey(pane->RenameEdit(), Qt::Key_Return);
    EXPECT_EQ(pane->Layers()->GetItemText(work, 0).toStdString(), "Office");
    // A rename that is cancelled keeps the name.
    RunFromMenu(pane, work, CCalendarView::ID_RENAME);
    pane->RenameEdit()->setText(QStringLiteral("Never"));
    SendKey(pane->RenameEdit(), Qt::Key_Escape);
    // One each for the new layer, its colour, hiding it and the finished rename; the cancelled
    // rename reports nothing.
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 4);

    ReloadStore();
    GUID office{};
    // The store was emptied and filled again, so the layer is found anew by its path, then by its
    // id.
    ASSERT_TRUE(store.FindLayerByPath(made, &office));
    const CLayerInfo& read = store.GetLayer(store.FindLayerIndex(&office));
    EXPECT_EQ(read.m_strLayerName.toStdString(), "Office");
    EXPECT_EQ(read.m_clrLayerBkgnd, MakeColorRef(10, 20, 30));
    EXPECT_FALSE(read.m_bUseLayer);

    // Unloaded with the Delete key: the file stays; loaded again it is shown.
    pane->RefillLayers();
    // The refill may have put the rows in another order, so the earlier row number is not reused.
    const int row = RowNamed(pane, QStringLiteral("Office"));
    pane->Layers()->selectRow(row);
    SendKey(pane->Layers(), Qt::Key_Delete);
    EXPECT_EQ(store.GetLayerCount(), 1);
    EXPECT_EQ(pane->Layers()->GetItemCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(made));
    m_dialogs.openFile = [&](QWidget*, const QString& folder, const QString&) {
        EXPECT_EQ(folder, StoreTest::CalendarFolder());
        return made;
    };
    pane->SetDialogs(m_dialogs);
    RunFromMenu(pane, -1, CCalendarView::ID_LOAD_LAYER);
    ASSERT_EQ(store.GetLayerCount(), 2);
    // The layer was saved hidden, so loading it from the menu must switch it on. It stands at
    // index 1, behind "A".
    EXPECT_TRUE(store.GetLayer(1).m_bUseLayer);
    EXPECT_EQ(pane->Layers()->GetItemCount(), 2);
    // A file that does not load leaves the list as it was.
    m_dialogs.openFile = [](QWidget*, const QString&, const QString&) { return StoreTest::InFolder(QStringLiteral("none.cal")); };
    pane->SetDialogs(m_dialogs);
    // The failed load brings up a message box, which needs its answer queued beforehand.
    m_boxes.AnswerNextBox(IDOK);
    RunFromMenu(pane, -1, CCalendarView::ID_LOAD_LAYER);
    EXPECT_EQ(pane->Layers()->GetItemCount(), 2);
    EXPECT_EQ(store.GetLayerCount(), 2);
}

TEST_F(Navigator, NewLayerAsksBeforeReplacingAFile)
{
    CCalendarView* pane = MakePane();
    const QString existing = StoreTest::InFolder(QStringLiteral("old.cal"));
    StoreTest::WriteFile(existing, "keep me");
    m_dialogs.saveFile = [&](QWidget*, const QString&, const QString&) { return existing; };
    pane->SetDialogs(m_dialogs);
    m_boxes.AnswerNextBox(IDNO);
    RunFromMenu(pane, -1, CCalendarView::ID_NEW_LAYER);
    // After "No" the file must be untouched byte for byte and no layer added.
    EXPECT_EQ(StoreTest::Contents(existing), QByteArray("keep me"));
    EXPECT_EQ(CAlarmEventHolder::Instance().GetLayerCount(), 1);
    ASSERT_FALSE(m_boxes.Shown().isEmpty());
    EXPECT_TRUE(m_boxes.Shown().back().contains(QStringLiteral("The file old.cal already exists.")));
    m_boxes.AnswerNextBox(IDYES);
    RunFromMenu(pane, -1, CCalendarView::ID_NEW_LAYER);
    EXPECT_EQ(CAlarmEventHolder::Instance().GetLayerCount(), 2);
    EXPECT_EQ(pane->Layers()->GetItemCount(), 2);
}

TEST_F(Navigator, ImportRunsTheImportDialogAndRefillsTheList)
{
    const QString reminders = StoreTest::InFolder(QStringLiteral("REMINDERS"));
    // Clears what an earlier run may have left, so that exactly one reminder is imported.
    QDir(reminders).removeRecursively();
    WriteReminder(reminders, QStringLiteral("Dentist"));
    CCalendarView* pane = MakePane();
    // Runs the real import dialog under the pane's own command; only the choice of folder is
    // scripted. The controls are worked while DoModal is still running, and the type has to be set
    // before the buttons are clicked.
    m_dialogs.runImport = [&](QWidget* parent) {
        CImportDlg dialog(parent);
        dialog.SetPathPicker([&](QWidget*, const CImportDlg::PickRequest&) { return reminders; });
        return DialogTest::WhileModal([&] { return dialog.DoModal(); }, [&](QWidget* shown) {
            shown->findChild<QComboBox*>(QStringLiteral("1119"))->setCurrentIndex(CImportDlg::typeOldReminders);
            shown->findChild<QAbstractButton*>(QStringLiteral("8003"))->click();
            shown->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
        });
    };
    pane->SetDialogs(m_dialogs);
    RunFromMenu(pane, -1, CCalendarView::ID_IMPORT);
    // Layer "A" and the one the import brought in.
    EXPECT_EQ(pane->Layers()->GetItemCount(), 2);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    ReloadStore();
    ASSERT_NE(FindByTitle(QStringLiteral("Dentist")), nullptr);
}

TEST_F(Navigator, GoToTodayOnADayOffPostsTheDayViewCommand)
{
    std::vector<std::pair<UINT, WPARAM>> received;
    // Stands in for the plugin's page and records each message with its WPARAM.
    WindowHandle page([&](UINT message, WPARAM w, LPARAM) {
        received.emplace_back(message, w);
        return LRESULT(0);
    });
    CCalendarView::SetPluginPage(page.Handle());
    CCalendarView* pane = MakePane();
    pane->Tabs()->setCurrentIndex(0);
    struct Case {
        DATE now;
        bool workingDaysOnly;
        bool posts;
    };
    const Case cases[] = {
        {At(2027, 3, 7, 15, 42), true, true},   // a Sunday
        {At(2027, 3, 8, 15, 42), true, false},  // a Monday
        {At(2027, 3, 7, 15, 42), false, false}, // all days shown
    };
    for (const Case& c : cases) {
        // A DATE counts days, so 17.0 / 86400 adds 17 seconds.
        SetClock(c.now + 17.0 / 86400);
        DisplaySettings().bWorkingDaysOnly = c.workingDaysOnly ? TRUE : FALSE;
        // Cleared for each case, so that the size check below sees only this click.
        received.clear();
        pane->TodayButton()->click();
        // The command is posted, not sent, so it arrives only when events are processed.
        QCoreApplication::processEvents();
        // Ten characters are the date alone, as in "2027-03-07". The month must go to today in all
        // three cases, whether or not a command follows.
        EXPECT_EQ(Text(pane->MiniMonth()->GetDateTime(false).m_dt).substr(0, 10), Text(c.now).substr(0, 10));
        const bool posted = received.size() == 1 && received[0] == std::pair<UINT, WPARAM>(WM_COMMAND, 8007);
        EXPECT_EQ(posted, c.posts) << Text(c.now);
    }
    // The handle is set on the class and would outlive the local window, so later tests would post
    // to a page that is gone.
    CCalendarView::SetPluginPage(0);
}

TEST_F(Navigator, TheOlderRemindersAreImportedOnce)
{
    // Undoes the flag from SetUp; this has to happen before the pane exists.
    WriteRegInt(u"ImportEventsOk", 0, CALENDAR_KEY, HKEY_CURRENT_USER);
    WriteReminder(StoreTest::CalendarFolder(), QStringLiteral("Old"));
    CCalendarView* first = MakePane();
    QCoreApplication::processEvents();
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    ASSERT_EQ(store.GetLayerCount(), 2);
    EXPECT_EQ(store.GetLayer(1).m_strLayerName.toStdString(), "Calvoro");
    EXPECT_EQ(QFileInfo(store.GetLayer(1).m_strFilePath).fileName().toStdString(), "DefaultImportLayer.cal");
    // The default is 0, so the check passes only if the import really wrote the flag.
    EXPECT_EQ(ReadRegInt(u"ImportEventsOk", 0, CALENDAR_KEY, HKEY_CURRENT_USER), 1);
    EXPECT_EQ(first->Layers()->GetItemCount(), 2);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    // The first pane goes before the store is emptied, so that it shows no layers that no longer
    // exist.
    delete first;
    ReloadStore();
    ASSERT_NE(FindByTitle(QStringLiteral("Old")), nullptr);
    // The next start imports nothing more.
    MakePane();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.GetLayerCount(), 2);
    // The parent is the same one throughout, so its count still holds the first import's single
    // notification.
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
}

} // namespace
