// The calendar's main window offscreen: the stored view opens, the bars are dragged as a
// user drags them (panes collapse and come back, positions are kept), notifications keep
// views and lists together and save, the alarm timer keeps its rhythm, and the page with the
// command buttons waits for the host and takes Enter without closing.
#include "plugins/calendar/plugin/tests/PluginTestSupport.h"

#include "plugins/calendar/panes/tests/PaneTestSupport.h"

#include "plugins/calendar/plugin/CPluginDialog.h"
#include "plugins/calendar/plugin/CTestPluginApp.h"

#include "foundation/controls/CTrackLookButton.h"

#include "plugins/calendar/panes/CCalendarView.h"
#include "plugins/calendar/panes/CEventListCtrl.h"
#include "plugins/calendar/panes/CTaskListCtrl.h"
#include "plugins/calendar/views/CWeekViewCtrl.h"

#include <QFileInfo>
#include <QRubberBand>

namespace {
using namespace PluginTest;
using ViewTest::Move;
using ViewTest::Press;
using ViewTest::Release;

// Drives a real CComplexCalendar built by the fixture's Open(), 1000 by 700 over a store of one
// layer, with the clock set to 4 March 2024, 09:00. Input arrives as mouse events on the window,
// or as direct calls to OnCalendarNotify() and OnAlarmTick(), so no test waits for a timer.
// Results are read back from the splitter tree, the registry, the layer file and the codes
// collected in m_page.activeViews. Settings a test wants loaded must be written before Open(). The
// last test builds a CPluginDialog, which makes its own calendar window.
class MainWindow : public MainWindowCase {};

TEST_F(MainWindow, OpensTheStoredViewAndSplitterPositions)
{
    // The view is stored as a number, and 3 is the week view. SplitterPos1 belongs to the top
    // splitter and SplitterPos3 to the one in its right column.
    WriteCalendarInt(u"GLOBAL", u"ActiveView", 3);
    WriteCalendarInt(u"GLOBAL", u"SplitterPos1", 260);
    WriteCalendarInt(u"GLOBAL", u"SplitterPos3", 5000);
    CComplexCalendar& main = Open();
    EXPECT_EQ(main.ActiveViewCode(), CAL_VIEW_WEEK);
    // Comparing the whole list also proves that the page hears of the stored view once, with no
    // earlier notice for the month view.
    EXPECT_EQ(m_page.activeViews, std::vector<LPARAM>{CAL_VIEW_WEEK});
    EXPECT_FALSE(main.ViewOfCode(CAL_VIEW_MONTH)->isVisible());
    EXPECT_EQ(main.TopSplitter().Position(), 260);
    // A stored position past the window's end gives the view's pane up.
    EXPECT_EQ(main.TopSplitter().Second()->Position(), main.TopSplitter().Second()->Area().height() - 5);
    EXPECT_FALSE(main.ActiveView()->isVisible()) << "an empty pane hides its window";
    // The first wait is a fixed one; the rhythm that depends on the alarms starts with the first
    // OnAlarmTick().
    EXPECT_EQ(main.AlarmTimerMs(), CComplexCalendar::FIRST_TICK_MS);
    EXPECT_TRUE(main.AlarmWindow()->isHidden());
}

TEST_F(MainWindow, DraggingABarCollapsesAndRestoresAPane)
{
    CComplexCalendar& main = Open();
    // The top splitter's second pane is itself a splitter, and the active view fills that one's
    // second pane.
    CSplitter* right = main.TopSplitter().Second();
    const QPoint bar = right->Bar().center();
    Press(&main, bar);
    EXPECT_EQ(main.cursor().shape(), Qt::SizeVerCursor);
    auto* band = main.findChild<QRubberBand*>();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    // 1000 pixels is more than the window's height of 700, so the drag must end in the clamp that
    // gives up the view's pane. The band stops with the bar and does not follow the pointer out of
    // the window.
    Move(&main, bar + QPoint(0, 1000), Qt::LeftButton);
    EXPECT_EQ(band->geometry(), right->Bar().adjusted(-1, -1, 1, 1)) << "the band tracks the bar";
    Release(&main, bar + QPoint(0, 1000));
    EXPECT_FALSE(band->isVisible());
    EXPECT_FALSE(main.ActiveView()->isVisible());
    // Releasing the mouse stores the clamped position, not the one the pointer asked for.
    EXPECT_EQ(ReadCalendarInt(u"GLOBAL", u"SplitterPos3", 0), right->Position());

    const QPoint collapsed = right->Bar().center();
    // The bar moves by as much as the pointer does, so a pointer offset of 150 minus the present
    // position brings the bar to exactly 150.
    const QPoint back = collapsed + QPoint(0, 150 - right->Position());
    Press(&main, collapsed);
    Move(&main, back, Qt::LeftButton);
    Release(&main, back);
    EXPECT_EQ(right->Position(), 150);
    EXPECT_TRUE(main.ActiveView()->isVisible());
    EXPECT_EQ(main.ActiveView()->geometry(), right->SecondPane());
    EXPECT_EQ(ReadCalendarInt(u"GLOBAL", u"SplitterPos3", 0), 150);

    // A window narrower than both columns' minimums keeps the right one.
    main.resize(480, 700);
    main.Layout();
    // Position 0 means that the left column has given up its pane, and the navigator in it is
    // hidden too.
    EXPECT_EQ(main.TopSplitter().Position(), 0);
    EXPECT_FALSE(main.Navigator()->isVisible());
    SavePicture(ViewTest::Render(&main), QStringLiteral("cal_main_narrow"));
}

TEST_F(MainWindow, ChangesOfRecordsAreSavedAndShownEverywhere)
{
    CComplexCalendar& main = Open();
    // AddItem() puts the record into the store without telling the window, so the file must lack
    // it until the notification below.
    CAlarmEvent* record = ViewTest::AddItem(m_layer, QStringLiteral("Planning"), At(2024, 3, 5, 10), At(2024, 3, 5, 11));
    const QString file = CAlarmEventHolder::Instance().GetLayer(0).m_strFilePath;
    EXPECT_FALSE(StoreTest::Contents(file).contains("Planning"));
    // The view tells its parent that records changed, as a drag or an edit does.
    main.OnCalendarNotify(CComplexCalendar::idMonthView, CALN_ITEMS_MODIFIED, main.ActiveView()->Handle());
    EXPECT_TRUE(StoreTest::Contents(file).contains("Planning")) << "the layer file is written";
    EXPECT_EQ(main.EventList()->RowOf(record), 0) << "the event list shows it";
    // The default of -1 tells a missing value from a stored count of zero. The notification saves
    // the layer and category settings along with the layer file.
    EXPECT_EQ(ReadCalendarInt(u"LAYERS", u"Count", -1), 1);
    EXPECT_GT(ReadCalendarInt(u"CATEGORIES", u"Count", 0), 0);

    // Selecting in the list selects in the view; the view's selection reaches the list.
    main.EventList()->SelectOnlyItem(record);
    main.OnCalendarNotify(CComplexCalendar::idEventList, CALN_SELECTION_CHANGED, main.EventList()->Handle());
    EXPECT_TRUE(main.ActiveView()->IsSelected(record));
    CAlarmEvent* other = ViewTest::AddItem(m_layer, QStringLiteral("Review"), At(2024, 3, 6, 10), At(2024, 3, 6, 11));
    // The new record has to be announced before it is selected, so that the event list has a row
    // for it when the selection arrives.
    main.OnCalendarNotify(CComplexCalendar::idMonthView, CALN_ITEMS_MODIFIED, main.ActiveView()->Handle());
    main.ActiveView()->SelectEvent(other);
    main.OnCalendarNotify(CComplexCalendar::idMonthView, CALN_SELECTION_CHANGED, main.ActiveView()->Handle());
    EXPECT_TRUE(main.EventList()->IsItemSelected(other));
    // The view's selection replaces the one in the list; it is not added to it.
    EXPECT_FALSE(main.EventList()->IsItemSelected(record));

    // Switching views through the view's own command.
    main.ActiveView()->RunCommand(ID_CAL_SWITCH_WEEK, nullptr, std::nullopt);
    EXPECT_EQ(main.ActiveViewCode(), CAL_VIEW_WEEK);
    EXPECT_EQ(m_page.activeViews.back(), CAL_VIEW_WEEK);
    EXPECT_TRUE(main.ActiveView()->isVisible());

    // Settings alone leave the layer file as it is.
    record->m_strTitle = QStringLiteral("Renamed");
    // The title was changed in memory without a notification. A layer file written by
    // SaveSettings() would show in its text or in its time.
    const QDateTime written = QFileInfo(file).lastModified();
    main.SaveSettings(TRUE);
    EXPECT_FALSE(StoreTest::Contents(file).contains("Renamed"));
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    EXPECT_EQ(ReadCalendarInt(u"GLOBAL", u"ActiveView", 0), 3);
}

TEST_F(MainWindow, AlarmTimerRhythm)
{
    CComplexCalendar& main = Open();
    main.OnAlarmTick();
    EXPECT_EQ(main.AlarmTimerMs(), 1000000) << "no alarm anywhere";

    // A DATE counts days, so 0.4 / 86400 is 0.4 seconds. The wait does not go below 2000 ms.
    AddAlarm(QStringLiteral("Soon"), COleDateTime::GetCurrentTime().m_dt + 0.4 / 86400.0);
    main.OnAlarmTick();
    EXPECT_EQ(main.AlarmTimerMs(), 2000);

    // Clear() drops the fixture's layer as well. NewLayer() puts the new layer's GUID into
    // m_layer, which AddAlarm() needs for its next record.
    CAlarmEventHolder::Instance().Clear();
    ASSERT_TRUE(CAlarmEventHolder::Instance().NewLayer(StoreTest::InFolder(QStringLiteral("b.cal")), QStringLiteral("B"),
                                                       TRUE, &m_layer));
    AddAlarm(QStringLiteral("Next month"), COleDateTime::GetCurrentTime().m_dt + 30);
    main.OnAlarmTick();
    EXPECT_EQ(main.AlarmTimerMs(), 60000) << "a far alarm is looked at again every minute";

    // The pause is static state that the fixture's TearDown() does not reset, so the test has to
    // end it itself.
    CTestPluginApp::SetPaused(true);
    main.OnAlarmTick();
    EXPECT_EQ(main.AlarmTimerMs(), 15000);
    CTestPluginApp::SetPaused(false);
    main.OnAlarmTick();
    EXPECT_EQ(main.AlarmTimerMs(), 60000) << "resuming restores the rhythm at the next tick";
}

TEST_F(MainWindow, NoAlarmWindowWhileAViewIsDragged)
{
    CComplexCalendar& main = Open();
    CAlarmEvent* record = ViewTest::AddItem(m_layer, QStringLiteral("Drag me"), At(2024, 3, 4, 10), At(2024, 3, 4, 11));
    // Due at 08:30, half an hour before the fixture's clock, so only the drag can hold the alarm
    // back.
    AddAlarm(QStringLiteral("Due"), At(2024, 3, 4, 8, 30));
    main.ActiveView()->SetDate(At(2024, 3, 4));
    ViewTest::Render(main.ActiveView());
    CCalendarWnd* view = main.ActiveView();
    QPoint on;
    // Looks for a point on the record by hit-testing every second pixel, which keeps the test free
    // of the view's layout. A null point means not found yet.
    for (int y = 0; y < view->height() && on.isNull(); y += 2)
        for (int x = 0; x < view->width() && on.isNull(); x += 2)
            if (view->EventFromPoint(QPoint(x, y)).item == record)
                on = QPoint(x, y);
    ASSERT_FALSE(on.isNull()) << view->ShownEvents().size() << " shown, view " << view->width() << "x" << view->height();
    Press(view, on);
    Move(view, on + QPoint(0, 40), Qt::LeftButton);
    ASSERT_TRUE(view->IsDragging());
    main.OnAlarmTick();
    // During a drag the tick looks again after one second and leaves the alarm pending; the first
    // tick after the release brings up the tray icon.
    EXPECT_EQ(main.AlarmTimerMs(), 1000);
    EXPECT_EQ(main.AlarmWindow()->TrayIcon(), nullptr);
    Release(view, on + QPoint(0, 40));
    main.OnAlarmTick();
    EXPECT_NE(main.AlarmWindow()->TrayIcon(), nullptr);
}
TEST_F(MainWindow, ThePageWaitsForTheHostAndEnterOnlyBeeps)
{
    CPluginDialog page;
    page.CreateMainWindow();
    ASSERT_NE(page.MainWindow(), nullptr);
    EXPECT_EQ(page.MainWindow()->geometry().top(), CPluginDialog::BUTTON_ROW_HEIGHT + 4) << "placed before it is shown";
    page.show();
    EXPECT_FALSE(page.isVisible()) << "hidden until the host has placed it";
    page.AllowShowing();
    page.show();
    ASSERT_TRUE(page.isVisible());
    PaneTest::SendKey(&page, Qt::Key_Return);
    EXPECT_TRUE(page.isVisible()) << "Enter does not close the page";

    // The view buttons: the active view's is drawn pressed.
    page.Button(CPluginDialog::idDayView)->click();
    EXPECT_EQ(page.MainWindow()->ActiveViewCode(), CAL_VIEW_DAY);
    // The loop relies on the view buttons having consecutive ids from idDayView to idMonthView.
    for (int id = CPluginDialog::idDayView; id <= CPluginDialog::idMonthView; ++id)
        EXPECT_EQ(page.Button(id)->IsLatched(), id == CPluginDialog::idDayView) << id;
    // New Event goes to the active view.
    ViewTest::ConfirmingSheet sheet;
    // The sheet object must exist before the click, because it confirms and counts the sheet that
    // the click opens.
    page.Button(CPluginDialog::idNewEvent)->click();
    EXPECT_EQ(sheet.runs, 1);
}
} // namespace
