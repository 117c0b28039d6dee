// The view base: date arithmetic, collecting items, layout and hit testing, mouse selection
// and dragging, and the item commands.
#include "plugins/calendar/views/tests/ViewTestSupport.h"

#include "plugins/calendar/views/CEventLayout.h"
#include "plugins/calendar/views/CalendarKeyState.h"

#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/IItemEditHost.h"

#include "foundation/BCMenu.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QKeyEvent>
#include <QMouseEvent>

#include <map>
#include <set>

using namespace ViewTest;

namespace {
// The three int parts are narrowed to WORD, so callers pass dates that are already in range.
// Normalize then puts the value into the form AddDays works on. Month and day overflow are tested
// by changing the fields afterwards, as the arithmetic test does with 31 March.
SYSTEMTIME Day(int year, int month, int day)
{
    SYSTEMTIME date;
    date.wYear = WORD(year);
    date.wMonth = WORD(month);
    date.wDay = WORD(day);
    CalendarArithmetic::Normalize(date);
    return date;
}

// Pads month and day to two digits, so 5 March 2024 becomes "2024-03-05" and compares as plain
// text. The time of day is ignored. A std::string is returned so that a failed comparison prints
// the date legibly.
std::string Ymd(const SYSTEMTIME& d)
{
    return QStringLiteral("%1-%2-%3").arg(d.wYear).arg(d.wMonth, 2, 10, QLatin1Char('0')).arg(d.wDay, 2, 10, QLatin1Char('0')).toStdString();
}

// Keys held down for the view's drag, as the drag asks for them.
// A left click as the window system delivers it.
void Click(QWidget* view, QPoint point, Qt::KeyboardModifiers modifiers = {})
{
    // In Qt the held buttons describe the state after the event: left for the press, none for the
    // release. sendEvent delivers synchronously and takes no ownership, so both events can live on
    // the stack and the caller can check the result at once.
    QMouseEvent press(QEvent::MouseButtonPress, point, view->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, view->mapToGlobal(point), Qt::LeftButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(view, &release);
}

// No button is reported as held, so this is a hover and not a drag. The drag tests call TrackMouse
// on the view directly instead.
void MoveTo(QWidget* view, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, view->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(view, &move);
}

// Sends press and release as a pair, straight to the view, so the view needs no keyboard focus to
// receive them.
void PressKey(QWidget* view, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, {});
    QCoreApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, {});
    QCoreApplication::sendEvent(view, &release);
}


// Answers the view's questions about held keys from a set, for as long as the object lives. The
// source captures this object, so the destructor must remove it; otherwise a later question would
// read a set that no longer exists.
struct HeldKeys {
    std::set<CalendarKey> down;
    HeldKeys()
    {
        // The set is looked up at each question, so a key inserted or erased in the middle of a
        // drag counts from the next time the view asks.
        SetCalendarKeyStateSource([this](CalendarKey key) { return down.count(key) > 0; });
    }
    ~HeldKeys() { SetCalendarKeyStateSource(nullptr); }
};
} // namespace

// The display settings are shared by the whole test program and decide on which day a week begins,
// so this test resets them at the start and again after changing them.
TEST(CalendarArithmeticTest, MonthLengthsWeeksAndSteps)
{
    ResetSettings();
    // The three Februaries cover the leap year rule: 2000 is divisible by 400 and has 29 days,
    // 2024 is an ordinary leap year, and 2100 is a century without a leap day.
    EXPECT_EQ(CalendarArithmetic::MonthLength(2, 2000), 29);
    EXPECT_EQ(CalendarArithmetic::MonthLength(2, 2024), 29);
    EXPECT_EQ(CalendarArithmetic::MonthLength(2, 2100), 28);
    EXPECT_EQ(CalendarArithmetic::MonthLength(4, 2023), 30);
    // Weeks on Monday: 1 January 2024 is a Monday.
    EXPECT_EQ(CalendarArithmetic::Column(1, 1, 2024), 0);
    EXPECT_EQ(CalendarArithmetic::Weekday(1, 1, 2024), 1);
    EXPECT_EQ(CalendarArithmetic::WeekOfYear(1, 1, 2024), 1);
    // Weeks are counted from the one holding 1 January, with no wrap into the next year. 31
    // December 2024 is 365 days after a Monday, 365 / 7 gives 52 full weeks, so it falls in week
    // 53. ISO numbering would call it week 1.
    EXPECT_EQ(CalendarArithmetic::WeekOfYear(31, 12, 2024), 53);
    // Weekdays agree with the system's calendar over centuries.
    for (DATE d = At(1900, 3, 1); d < At(2400, 1, 1); d += 97) {
        // GetDayOfWeek counts from 1 for Sunday, Weekday from 0, hence the minus one. The step of
        // 97 days is no multiple of 7, so successive samples move through all the weekdays.
        const COleDateTime when(d);
        EXPECT_EQ(CalendarArithmetic::Weekday(when.GetDay(), when.GetMonth(), when.GetYear()), when.GetDayOfWeek() - 1) << Text(d);
    }
    // With Sunday as the first day, the same Monday moves from column 0 to column 1. Weekday has
    // no such shift: it numbers the days from Sunday regardless of the setting.
    DisplaySettings().nFirstWeekDay = 0;
    EXPECT_EQ(CalendarArithmetic::Column(1, 1, 2024), 1);
    ResetSettings();

    // Each step crosses a boundary: into a leap day, back and forth over New Year, over the whole
    // of a leap February, and a full year back. From 31 January 2024, 29 days lead to 29 February,
    // so 30 lead to 1 March.
    struct Step {
        SYSTEMTIME from;
        int days;
        const char* to;
    } steps[] = {{Day(2024, 3, 5), -5, "2024-02-29"}, {Day(2024, 1, 1), -1, "2023-12-31"},
                 {Day(2024, 12, 31), 1, "2025-01-01"}, {Day(2024, 1, 31), 30, "2024-03-01"},
                 {Day(2023, 3, 1), -365, "2022-03-01"}};
    for (Step& step : steps) {
        CalendarArithmetic::AddDays(step.from, step.days);
        EXPECT_EQ(Ymd(step.from), step.to);
    }
    // Stepping the month back from 31 March keeps the day within February.
    SYSTEMTIME march = Day(2024, 3, 31);
    // This leaves 31 February for Normalize to repair. The day is cut to the month's last one, 29;
    // carrying the surplus over would give 2 March and the month step would appear to do nothing.
    --march.wMonth;
    CalendarArithmetic::Normalize(march);
    EXPECT_EQ(Ymd(march), "2024-02-29");
    SYSTEMTIME january = Day(2024, 1, 15);
    // Month 0 stands for the December before, so the year drops to 2023 and the day stays. The
    // field is unsigned, which makes 0 the lowest value a step back from January can leave.
    january.wMonth = 0;
    CalendarArithmetic::Normalize(january);
    EXPECT_EQ(Ymd(january), "2023-12-15");
}

class EventLayoutTest : public ViewCase {};

// An hour height of 60 in an area of 24 * 60 makes one pixel one minute, so the expected top of a
// box is simply its minute of the day: 9:30 gives y = 570.
TEST_F(EventLayoutTest, TimelineGroupsAndColumns)
{
    const GUID layer = m_layer;
    const DATE day = At(2024, 3, 4);
    // Dates are counted in days, so a time is a fraction of 1440 minutes: 9:30 is 570 / 1440.
    // Start and end both lie on the test's day.
    const auto item = [&](int h1, int m1, int h2, int m2) {
        return AddItem(layer, QStringLiteral("x"), day + (h1 * 60 + m1) / 1440.0, day + (h2 * 60 + m2) / 1440.0);
    };
    // Items that are linked by overlap form one group and share its column count. In the first
    // case 9:00-10:00 and 10:30-12:00 do not meet, but 9:30-11:00 joins them, so all three get a
    // count of 3 and the first column is not used again. Spans that merely touch at 11:00 are
    // grouped too.
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> spans;
        std::vector<std::pair<int, int>> columns; // (column, count) per item
    } cases[] = {
        {"three overlapping", {{9, 0, 10, 0}, {9, 30, 11, 0}, {10, 30, 12, 0}, {13, 0, 14, 0}}, {{0, 3}, {1, 3}, {2, 3}, {0, 1}}},
        {"touching spans share", {{10, 0, 11, 0}, {11, 0, 12, 0}}, {{0, 2}, {1, 2}}},
        {"apart", {{8, 0, 9, 0}, {12, 0, 13, 0}}, {{0, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<CAlarmEvent*> items;
        for (const auto& s : c.spans)
            items.push_back(item(s[0], s[1], s[2], s[3]));
        CEventLayout::Params params;
        params.day = day;
        params.kind = 2;
        params.eventArea = QRect(0, 0, 300, 24 * 60);
        params.hourHeight = 60;
        CEventLayout layout(params);
        layout.Build(items, false);
        // The loop below indexes boxes and draw information by the item's position, so a wrong
        // number has to stop the test here. It also relies on the boxes coming in the order of the
        // items.
        ASSERT_EQ(layout.Boxes().size(), items.size()) << c.name;
        for (size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(layout.DrawInfo()[k].columnCount, c.columns[k].second) << c.name << " item " << k;
            const int n = c.columns[k].second;
            const int col = c.columns[k].first;
            const QRect& box = layout.Boxes()[k].rect;
            EXPECT_EQ(box.x(), col * 300 / n) << c.name << " item " << k;
            // A column ends one pixel before its neighbour, except the last, which reaches the
            // edge of the area. With three columns in 300 pixels, column 1 starts at 100 and ends
            // at 199, while column 2 ends at 300.
            EXPECT_EQ(CEventLayout::RightOf(box), (col + 1) * 300 / n - (col < n - 1 ? 1 : 0)) << c.name << " item " << k;
            EXPECT_EQ(box.y(), c.spans[k][0] * 60 + c.spans[k][1]) << c.name;
        }
        // The records are removed only after the last check that uses the boxes, and before the
        // next case adds its own.
        for (CAlarmEvent* i : items)
            CAlarmEventHolder::Instance().DeleteEvent(i);
    }
    // A ten-minute item is one line high.
    CAlarmEvent* shortItem = item(10, 10, 10, 20);
    CEventLayout::Params params;
    params.day = day;
    params.kind = 2;
    params.eventArea = QRect(0, 0, 300, 24 * 60);
    params.hourHeight = 60;
    params.lineHeight = 16;
    CEventLayout layout(params);
    layout.Build({shortItem}, false);
    // At one pixel a minute the item would be only 10 high. The line height of 16 raises it to 15,
    // one pixel less than the line.
    EXPECT_EQ(layout.Boxes()[0].rect.height(), 15);
}

// Twenty items with the same times are made once, and each case lays out the first N of them.
// Lines and dots add up to N in each case, so no item may vanish when the cell is too small.
TEST_F(EventLayoutTest, CellLinesAndDots)
{
    const GUID layer = m_layer;
    const DATE day = At(2024, 3, 4);
    std::vector<CAlarmEvent*> all;
    for (int k = 0; k < 20; ++k)
        all.push_back(AddItem(layer, QStringLiteral("i%1").arg(k), day + 0.4, day + 0.5));
    // With lines of 16, a cell 60 high has room for three. Three items fill it without dots, a
    // fourth becomes a single dot, but twenty cost a line and leave 2 lines and 18 dots. At a
    // height of 10 no line fits and both items are dots; 16 is just enough for one line.
    struct Case {
        int H, W, N;
        int lines, dots;
    } cases[] = {{60, 100, 3, 3, 0}, {60, 100, 20, 2, 18}, {60, 100, 4, 3, 1}, {10, 100, 2, 0, 2}, {16, 100, 1, 1, 0}};
    for (const Case& c : cases) {
        CEventLayout::Params params;
        params.day = day;
        params.kind = 0;
        params.eventArea = QRect(0, 0, c.W, c.H);
        params.lineHeight = 16;
        CEventLayout layout(params);
        layout.Build(std::vector<CAlarmEvent*>(all.begin(), all.begin() + c.N), false);
        int lines = 0, dots = 0;
        for (const EventBox& box : layout.Boxes()) {
            (box.dot ? dots : lines) += 1;
            // The whole rectangle has to lie inside the cell, for dots as well as lines; a box
            // reaching out would be painted over a neighbouring day.
            EXPECT_TRUE(params.eventArea.contains(box.rect)) << c.H << "x" << c.W;
        }
        EXPECT_EQ(lines, c.lines) << "H " << c.H << " W " << c.W << " N " << c.N;
        EXPECT_EQ(dots, c.dots) << "H " << c.H << " W " << c.W << " N " << c.N;
        // Only cases with both kinds are checked, and the first box is taken to be a line. Its
        // right edge is expected at 99 in a cell 100 wide.
        if (c.dots > 0 && c.lines > 0) {
            EXPECT_EQ(CEventLayout::RightOf(layout.Boxes()[0].rect), c.W - 1) << "lines end short of the dots";
        }
    }
}

// Ties go down: 10:15 falls back to 10:00 and 10:45 to 10:30, while 10:16 and 10:46 go up. The
// drag test below depends on this, since a start of 10:15 is expected to snap to 10:00.
TEST(SnapTimeTest, MinutesGoToTheNearestHalfHour)
{
    const std::map<int, std::pair<int, int>> expected = {
        {0, {10, 0}}, {1, {10, 0}}, {15, {10, 0}}, {16, {10, 30}}, {30, {10, 30}}, {44, {10, 30}}, {45, {10, 30}}, {46, {11, 0}}, {59, {11, 0}}};
    for (const auto& [minute, hm] : expected) {
        const COleDateTime snapped(CCalendarWnd::SnapTime(At(2024, 3, 4, 10, minute)));
        // Hour and minute are joined into one number, 10:30 becoming 1030, so a failure shows the
        // whole time at once.
        EXPECT_EQ(snapped.GetHour() * 100 + snapped.GetMinute(), hm.first * 100 + hm.second) << "minute " << minute;
    }
    // Across midnight.
    EXPECT_EQ(Text(CCalendarWnd::SnapTime(At(2024, 3, 4, 23, 50))), "2024-03-05 00:00");
}

class ViewsCore : public ViewCase {};

// Showing working days only while every day is off would leave no columns. The view resolves this
// by changing the shared settings themselves: the switch is turned off and the days off are
// cleared, which the checks read back from DisplaySettings.
TEST_F(ViewsCore, AllDaysOffShowSevenColumns)
{
    DisplaySettings().bWorkingDaysOnly = TRUE;
    std::fill(std::begin(DisplaySettings().bDaysOff), std::end(DisplaySettings().bDaysOff), TRUE);
    TestGridView* view = MakeView(TestGridView::grid);
    EXPECT_EQ(view->GetVisibleDayCount(), 7);
    EXPECT_FALSE(DisplaySettings().bWorkingDaysOnly);
    EXPECT_EQ(std::count(std::begin(DisplaySettings().bDaysOff), std::end(DisplaySettings().bDaysOff), TRUE), 0);
    // Weekends off: five columns, and a Saturday is never shown.
    ResetSettings();
    DisplaySettings().bWorkingDaysOnly = TRUE;
    EXPECT_EQ(view->GetVisibleDayCount(), 5);
    // March 2024 from Monday: the first cell is 26 February, index -4.
    const QRect grid = view->GridRect();
    // The index counts from 0 on the first of the month, and days before it are negative. 1 March
    // 2024 is a Friday with index 0, so the Monday of its week, 26 February, is four days earlier
    // at -4.
    EXPECT_EQ(view->DayIndexFromPoint(grid, grid.topLeft() + QPoint(2, 2), 1), -4);
    // This member of the view overrides the working days setting, which is still on here, and
    // brings back all seven columns for this view alone.
    view->m_bAllDays = 1;
    EXPECT_EQ(view->GetVisibleDayCount(), 7);
}

// The four records differ in what they test: one runs over midnight, one lies on the second day
// only, one lasts all day, and one is switched off and must not turn up in any list.
TEST_F(ViewsCore, CollectEventsSpansMidnightAndPutsAllDayFirst)
{
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* night = AddItem(m_layer, QStringLiteral("night"), At(2024, 3, 4, 22), At(2024, 3, 5, 2));
    CAlarmEvent* morning = AddItem(m_layer, QStringLiteral("morning"), At(2024, 3, 5, 7), At(2024, 3, 5, 9));
    CAlarmEvent* allDay = AddItem(m_layer, QStringLiteral("all day"), At(2024, 3, 4), At(2024, 3, 6));
    allDay->m_bEventLastsAllDay = TRUE;
    CAlarmEvent* hidden = AddItem(m_layer, QStringLiteral("hidden"), At(2024, 3, 4, 12), At(2024, 3, 4, 13));
    hidden->m_bUseEvent = 0;

    view->m_days = 1;
    view->Refresh();
    // The night item runs to midnight, so the hours stretch from the configured 18 to 23. The
    // first hour stays at 8, which shows that the all-day item, although it starts at 0:00, does
    // not widen the range.
    EXPECT_EQ(view->LastHour(), 23);
    EXPECT_EQ(view->FirstHour(), 8);
    ASSERT_EQ(view->ShownEvents().size(), 2u);
    EXPECT_EQ(view->ShownEvents()[0], allDay);

    view->SetDate(At(2024, 3, 5));
    // On 5 March the night item covers 0:00 to 2:00 and pulls the first hour to 0, while the end
    // returns to the configured 18. SetDate alone must collect the items again, as no Refresh
    // follows it.
    EXPECT_EQ(view->FirstHour(), 0);
    EXPECT_EQ(view->LastHour(), 18);
    Repaint(view);
    // The night item starts at the top of its second day.
    const CCalendarWnd::Hit top = view->EventFromPoint(QPoint(10, view->TimelineTop() + 1));
    EXPECT_EQ(top.item, night);

    // Three days: each item once, the all-day one first.
    view->SetDate(At(2024, 3, 4));
    view->m_days = 3;
    view->Refresh();
    const auto& shown = view->ShownEvents();
    // The night and the all-day item each touch more than one of the three days. Collecting day by
    // day without dropping repeats would give more than the three records expected here.
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.front(), allDay);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), night), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), morning), 1);
}

// Items whose layer is gone are drawn black; boxes are hit where they are painted.
TEST_F(ViewsCore, PaintedBoxesAreHitAtTheirCentres)
{
    TestGridView* timeline = MakeView(TestGridView::timeline, {600, 20 + 11 * 60});
    TestGridView* cells = MakeView(TestGridView::grid, {700, 700});
    QRandomGenerator random(4711);
    for (int round = 0; round < 6; ++round) {
        // The layer made by SetUp goes as well, so each item gets a new one below. The store must
        // be empty at this point, because GetLayer(k) is expected to return the layer added in
        // step k. The two views live on through all rounds.
        CAlarmEventHolder::Instance().Clear();
        StoreTest::Reset();
        std::map<COLORREF, CAlarmEvent*> byColour;
        const int count = 3 + int(random.bounded(12));
        for (int k = 0; k < count; ++k) {
            GUID layer{};
            ASSERT_TRUE(CAlarmEventHolder::Instance().NewLayer(StoreTest::InFolder(QStringLiteral("r%1.cal").arg(k)),
                                                               QStringLiteral("r"), TRUE, &layer));
            // The colour serves as the item's identity, so it has to be unique and each part has
            // to fit a byte. With at most 14 items, k ends at 13: red reaches 215, green falls to
            // 70 and blue reaches 151.
            const COLORREF colour = MakeColorRef(20 + k * 15, 200 - k * 10, 60 + k * 7);
            CAlarmEventHolder::Instance().GetLayer(k).m_clrLayerBkgnd = colour;
            const int day = int(random.bounded(3));
            // Starts lie between 8:00 and 16:59 and lengths between 10 and 189 minutes, so the
            // latest possible end is 20:08 and no item runs into the next day.
            const int startMinute = 8 * 60 + int(random.bounded(9 * 60));
            const int length = 10 + int(random.bounded(180));
            CAlarmEvent* item = AddItem(layer, QString(), At(2024, 3, 4 + day) + startMinute / 1440.0,
                                        At(2024, 3, 4 + day) + (startMinute + length) / 1440.0);
            item->m_bEventLastsAllDay = random.bounded(5) == 0;
            byColour[colour] = item;
        }
        for (TestGridView* view : {timeline, cells}) {
            view->Refresh();
            // Refresh has collected the new round's items, and this painting gives the image that
            // the search below reads. The search compares colours exactly, which works because the
            // test host turns themed painting off.
            const QImage image = Repaint(view);
            int checked = 0;
            for (const auto& [colour, item] : byColour) {
                // The painted pixels of the item's fill; the one nearest their middle.
                QPoint sum;
                std::vector<QPoint> pixels;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (image.pixelColor(x, y) == ToQColor(colour))
                            pixels.push_back(QPoint(x, y));
                // An item may leave no pixel of its fill, for instance when it is outside the view
                // or covered. It is skipped, and the count after the loop makes sure that at least
                // one item was really tested.
                if (pixels.empty())
                    continue;
                for (const QPoint& p : pixels)
                    sum += p;
                // The average of the pixels can fall on text or on another box lying over this
                // one. The test therefore takes the painted pixel nearest to it, which is certain
                // to belong to the item's fill.
                const QPoint middle = sum / int(pixels.size());
                const QPoint nearest = *std::min_element(pixels.begin(), pixels.end(), [&](QPoint a, QPoint b) {
                    return (a - middle).manhattanLength() < (b - middle).manhattanLength();
                });
                EXPECT_EQ(view->EventFromPoint(nearest).item, item) << "round " << round;
                ++checked;
            }
            EXPECT_GT(checked, 0);
        }
    }
    // An item of a layer that is gone comes out black.
    CAlarmEvent* orphan = AddItem(GUID{}, QStringLiteral("orphan"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    const CCalendarWnd::EventColors colors = timeline->GetEventColors(orphan);
    EXPECT_EQ(colors.fill, 0u);
    EXPECT_EQ(colors.outline, 0u);
    EXPECT_EQ(colors.text, 0u);
}

// Follows the selection through plain and Ctrl clicks, and counts the notes the parent receives. A
// change has to be reported once and a click without effect not at all.
TEST_F(ViewsCore, PressSelectsAndCtrlToggles)
{
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* a = AddItem(m_layer, QStringLiteral("a"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    CAlarmEvent* b = AddItem(m_layer, QStringLiteral("b"), At(2024, 3, 5, 9), At(2024, 3, 5, 10));
    view->Refresh();
    Repaint(view);
    // In this view x = 50 lies in the column of 4 March and x = 250 in that of 5 March. The y
    // values come from YOf, so they follow the hours shown.
    const QPoint onA(50, view->YOf(9, 30));
    const QPoint onB(250, view->YOf(9, 30));
    const QPoint empty(50, view->YOf(14, 0));

    Click(view, onA);
    EXPECT_EQ(view->GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelectedEvent(0), a);
    Click(view, onB, Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectionCount(), 2);
    // The second Ctrl click on a takes it out again, and b moves up to index 0 of the selection.
    Click(view, onA, Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelectedEvent(0), b);
    // Clicking the only selected item again changes nothing.
    m_parent->notes.clear();
    Click(view, onB);
    EXPECT_EQ(m_parent->Count(CALN_SELECTION_CHANGED), 0);
    Click(view, empty);
    EXPECT_EQ(view->GetSelectionCount(), 0);
    // The notes were cleared before the click on b, so this count covers both clicks: none for b,
    // which was already the only one selected, and one for the empty place.
    EXPECT_EQ(m_parent->Count(CALN_SELECTION_CHANGED), 1);

    // A record deleted while selected or hovered is never handed out.
    Click(view, onA);
    // The click makes a the selected item and the move makes it the hovered one, so the view holds
    // it in two places when the record is deleted.
    MoveTo(view, onA);
    ASSERT_EQ(view->HoverEvent(), a);
    CAlarmEventHolder::Instance().DeleteEvent(a);
    EXPECT_EQ(view->GetSelectedEvent(0), nullptr);
    EXPECT_EQ(view->HoverEvent(), nullptr);
    // The view has to find out that the record is no longer in the store and refuse it, without
    // adding it to the selection.
    EXPECT_FALSE(view->SelectEvent(a));
}

// The item's own times change while the mouse moves, and EndDrag decides whether that becomes a
// change reported to the parent. SelectAtPoint has to come first, as it sets the point from which
// the movement is measured.
TEST_F(ViewsCore, DragMovesSnapsAndCommitsOnce)
{
    HeldKeys keys;
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* item = AddItem(m_layer, QStringLiteral("meeting"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    view->Refresh();
    Repaint(view);
    const QPoint press(50, view->YOf(9, 5));
    ASSERT_TRUE(view->SelectAtPoint(press, false));
    // Four pixels across are no drag yet; two pixels down are.
    view->TrackMouse(press + QPoint(4, 0));
    EXPECT_EQ(Text(item->m_tmStart), "2024-03-04 09:00");
    EXPECT_EQ(view->DragMode(), CCalendarWnd::dragMove);
    // From 9:05 to 10:20 are 75 minutes, which would put the start at 10:15; snapping takes it to
    // 10:00. The end follows with the length kept at one hour.
    view->TrackMouse(QPoint(50, view->YOf(10, 20)));
    EXPECT_EQ(Text(item->m_tmStart), "2024-03-04 10:00");
    EXPECT_EQ(Text(item->m_tmEnd), "2024-03-04 11:00");
    keys.down.insert(CalendarKey::Shift);
    // The mouse has not moved, but the keys are asked for only while tracking, so the same point
    // is sent again. With Shift the time is not snapped and the full 75 minutes show: 10:15.
    view->TrackMouse(QPoint(50, view->YOf(10, 20)));
    EXPECT_EQ(Text(item->m_tmStart), "2024-03-04 10:15");
    m_parent->notes.clear();
    view->EndDrag();
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 1);
    EXPECT_EQ(Text(item->m_tmStart), "2024-03-04 10:15");
    EXPECT_FALSE(view->IsDragging());

    // Two pixels down start a drag; a drag whose times snap back to where they were commits
    // nothing.
    keys.down.clear();
    CAlarmEvent* lunch = AddItem(m_layer, QStringLiteral("lunch"), At(2024, 3, 4, 13), At(2024, 3, 4, 14));
    view->Refresh();
    Repaint(view);
    const QPoint onLunch(50, view->YOf(13, 30));
    ASSERT_TRUE(view->SelectAtPoint(onLunch, false));
    view->TrackMouse(onLunch + QPoint(0, 2));
    EXPECT_TRUE(view->IsDragging());
    m_parent->notes.clear();
    // Two minutes down give 13:02, which snaps back to 13:00. IsDragging was true, but the times
    // equal the old ones, so no note may be sent.
    view->EndDrag();
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 0);
    EXPECT_EQ(Text(lunch->m_tmStart), "2024-03-04 13:00");
    // With Shift the same two minutes are kept.
    Repaint(view);
    keys.down.insert(CalendarKey::Shift);
    ASSERT_TRUE(view->SelectAtPoint(onLunch, false));
    view->TrackMouse(onLunch + QPoint(0, 2));
    view->EndDrag();
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 1);
    EXPECT_EQ(Text(lunch->m_tmStart), "2024-03-04 13:02");
}

// Moves two selected items together and cancels with Escape, then moves one and cancels by taking
// the focus away. Both ways must restore the times without reporting a change.
TEST_F(ViewsCore, EscapeAndFocusLossRollBack)
{
    HeldKeys keys;
    TestGridView* view = MakeView(TestGridView::timeline);
    view->show();
    CAlarmEvent* a = AddItem(m_layer, QStringLiteral("a"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    CAlarmEvent* b = AddItem(m_layer, QStringLiteral("b"), At(2024, 3, 5, 9), At(2024, 3, 5, 10));
    view->Refresh();
    Repaint(view);
    ASSERT_TRUE(view->SelectAtPoint(QPoint(250, view->YOf(9, 30)), false));
    // The second argument adds a to the selection instead of replacing b. The drag then starts on
    // a, and its three hours, from 9:30 to 12:30, are applied to both items, each on its own day.
    view->SelectAtPoint(QPoint(50, view->YOf(9, 30)), true);
    ASSERT_EQ(view->GetSelectionCount(), 2);
    view->TrackMouse(QPoint(50, view->YOf(12, 30)));
    EXPECT_EQ(Text(a->m_tmStart), "2024-03-04 12:00");
    EXPECT_EQ(Text(b->m_tmStart), "2024-03-05 12:00");
    // Escape is held when the drag ends, which turns EndDrag into a roll-back. It is released
    // straight afterwards so that the second half tests the focus loss alone.
    keys.down.insert(CalendarKey::Escape);
    m_parent->notes.clear();
    view->EndDrag();
    keys.down.clear();
    EXPECT_EQ(Text(a->m_tmStart), "2024-03-04 09:00");
    EXPECT_EQ(Text(b->m_tmStart), "2024-03-05 09:00");
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 0);

    Repaint(view);
    ASSERT_TRUE(view->SelectAtPoint(QPoint(50, view->YOf(9, 30)), false));
    view->TrackMouse(QPoint(50, view->YOf(11, 30)));
    EXPECT_EQ(Text(a->m_tmStart), "2024-03-04 11:00");
    QFocusEvent focusLost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // No EndDrag is called here: losing the focus has to end the drag by itself. The note count
    // below still runs from before the Escape, so it covers both roll-backs.
    QCoreApplication::sendEvent(view, &focusLost);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(Text(a->m_tmStart), "2024-03-04 09:00");
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 0);
}

// The record is stored with its first date, 19 February, while the mouse works on the occurrence
// of 4 March. Changes made on the occurrence have to be carried back to the stored dates.
TEST_F(ViewsCore, ResizingAndMovingASeries)
{
    HeldKeys keys;
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* weekly = AddItem(m_layer, QStringLiteral("weekly"), At(2024, 2, 19, 9), At(2024, 2, 19, 10));
    weekly->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    weekly->m_bRepeatType = 2;
    weekly->m_tmExpireDate.m_dt = At(2024, 4, 1);
    weekly->m_tmExceptions.push_back(COleDateTime(At(2024, 3, 11, 9)));
    view->Refresh();
    Repaint(view);
    // The bottom edge resizes the end: only its time of day changes.
    const QPoint edge(50, view->YOf(10, 0) - 2);
    // Tracking without a pressed button sets the mode for the place under the mouse. It has to
    // happen before SelectAtPoint, so that the drag begins as a resize and not as a move.
    view->TrackMouse(edge);
    EXPECT_EQ(view->DragMode(), CCalendarWnd::dragResizeEnd);
    ASSERT_TRUE(view->SelectAtPoint(edge, false));
    view->TrackMouse(QPoint(50, view->YOf(11, 30)));
    view->EndDrag();
    // The end takes the time dropped on 4 March but keeps the date of the first occurrence.
    // Storing the date under the mouse would stretch each occurrence over two weeks.
    EXPECT_EQ(Text(weekly->m_tmEnd), "2024-02-19 11:30");
    EXPECT_EQ(Text(weekly->m_tmStart), "2024-02-19 09:00");

    // Moving the series a day later takes its skipped day and its last day along.
    Repaint(view);
    // After the resize the item runs from 9:00 to 11:30, so 10:00 is well away from both edges.
    // Tracking there first leaves the resize mode before the new drag starts.
    const QPoint middle(50, view->YOf(10, 0));
    view->TrackMouse(middle);
    ASSERT_TRUE(view->SelectAtPoint(middle, false));
    view->TrackMouse(middle + QPoint(TestGridView::kColumn, 0));
    view->EndDrag();
    EXPECT_EQ(Text(weekly->m_tmStart), "2024-02-20 09:00");
    ASSERT_EQ(weekly->m_tmExceptions.size(), 1u);
    EXPECT_EQ(Text(weekly->m_tmExceptions[0]), "2024-03-12 09:00");
    EXPECT_EQ(Text(weekly->m_tmExpireDate), "2024-04-02 00:00");
    // 12 March is a Tuesday and would now belong to the series. It stays free only because the
    // skipped day moved along from the 11th; the 19th shows that the series itself goes on.
    EXPECT_FALSE(weekly->OccursOnDay(At(2024, 3, 12)));
    EXPECT_TRUE(weekly->OccursOnDay(At(2024, 3, 19)));
}

// The question depends on what is selected: one event, one task or several items. Each case
// answers No, so the same two records serve all cases and are still there for the final Yes.
TEST_F(ViewsCore, DeleteAsksTheRightQuestion)
{
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* event = AddItem(m_layer, QStringLiteral("event"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    CAlarmEvent* task = AddItem(m_layer, QStringLiteral("task"), At(2024, 3, 5, 9), At(2024, 3, 5, 10));
    task->m_bTask = TRUE;
    view->Refresh();
    Repaint(view);
    const QString caption = Host().Lang().GetText(248);

    // Nothing selected: nothing asked.
    view->DeleteSelection();
    EXPECT_TRUE(m_boxes.Shown().isEmpty());
    struct Case {
        std::vector<CAlarmEvent*> selection;
        int line;
    } cases[] = {{{event}, 1966}, {{task}, 1967}, {{task, event}, 2039}};
    for (const Case& c : cases) {
        view->SelectEvent(nullptr);
        for (CAlarmEvent* item : c.selection)
            view->AddToSelection(item);
        // The answer is set in advance, because DeleteSelection shows its box and uses the reply
        // before it returns.
        m_boxes.AnswerNextBox(IDNO);
        view->DeleteSelection();
        ASSERT_FALSE(m_boxes.Shown().isEmpty());
        // Only the beginning is compared, with the kind of box, the caption and the question in
        // the order the presenter records them. Whatever follows the question is left open.
        EXPECT_TRUE(m_boxes.Shown().last().startsWith(QStringLiteral("box|") + caption + QStringLiteral("|") + Host().Lang().GetText(c.line)))
            << m_boxes.Shown().last().toStdString();
    }
    EXPECT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 2);
    m_parent->notes.clear();
    m_boxes.AnswerNextBox(IDYES);
    // Both items are still selected from the last case. The Delete key has to take the same path
    // as the command, and removing two records sends a single note.
    PressKey(view, Qt::Key_Delete);
    EXPECT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 0);
    EXPECT_EQ(view->GetSelectionCount(), 0);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
}

// Breaking an occurrence makes a separate record of it and skips that day in the series; deleting
// one only skips the day. The point passed to RunCommand tells the view which occurrence is meant,
// as the record alone stands for all of them.
TEST_F(ViewsCore, DeleteAndBreakTheThirdOccurrence)
{
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* weekly = AddItem(m_layer, QStringLiteral("weekly"), At(2024, 2, 19, 9), At(2024, 2, 19, 10));
    weekly->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    weekly->m_bAlarm = TRUE;
    weekly->m_dwAlarmMinutes = 15;
    weekly->m_dwAlarmCount = 5;
    // The third occurrence is 4 March, the view's first column.
    view->Refresh();
    Repaint(view);
    const QPoint third(50, view->YOf(9, 30));
    ASSERT_EQ(view->EventFromPoint(third).item, weekly);
    view->SelectEvent(weekly);
    m_parent->notes.clear();
    view->RunCommand(ID_CAL_BREAK_OCCURRENCE, weekly, third);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    ASSERT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 2);
    // The new record is appended behind the series, so it is found at index 1. It carries the date
    // of the occurrence, 4 March, and neither the repetition nor the skipped days.
    CAlarmEvent* single = CAlarmEventHolder::Instance().GetEvent(1);
    EXPECT_EQ(Text(single->m_tmStart), "2024-03-04 09:00");
    EXPECT_EQ(Text(single->m_tmEnd), "2024-03-04 10:00");
    EXPECT_EQ(single->m_bRepeatRateType, 0);
    EXPECT_TRUE(single->m_tmExceptions.empty());
    EXPECT_FALSE(weekly->OccursOnDay(At(2024, 3, 4)));
    EXPECT_TRUE(weekly->OccursOnDay(At(2024, 3, 11)));

    // Breaking the first occurrence gives the single item an alarm of its own, not the
    // series' count of rung alarms (with that count it would never ring).
    Clock::SetNow(COleDateTime(At(2024, 3, 1, 12)).ToUnixTime() * 1000);
    CAlarmEvent* fresh = AddItem(m_layer, QStringLiteral("fresh"), At(2024, 3, 5, 14), At(2024, 3, 5, 15));
    fresh->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    fresh->m_bAlarm = TRUE;
    fresh->m_dwAlarmCount = 7;
    view->Refresh();
    Repaint(view);
    const QPoint first(250, view->YOf(14, 30));
    ASSERT_EQ(view->EventFromPoint(first).item, fresh);
    view->SelectEvent(fresh);
    view->RunCommand(ID_CAL_BREAK_OCCURRENCE, fresh, first);
    CAlarmEvent* copy = CAlarmEventHolder::Instance().GetEvent(CAlarmEventHolder::Instance().GetEventCount() - 1);
    EXPECT_EQ(Text(copy->m_tmStart), "2024-03-05 14:00");
    // The alarm comes a minute before the start at 14:00. Had the copy kept the series' count of
    // 7, no alarm would be left to find.
    EXPECT_EQ(Text(copy->GetNextAlarm(COleDateTime::GetCurrentTime().m_dt, TRUE)), "2024-03-05 13:59");
    Clock::UseSystemTime();

    // Deleting an occurrence adds its start to the skipped days.
    view->Refresh();
    Repaint(view);
    m_parent->notes.clear();
    const QPoint later(450, view->YOf(14, 30));
    ASSERT_EQ(view->EventFromPoint(later).item, nullptr);
    // A week later the same point lies on the occurrence of 11 March, so the point can be used
    // again for the next command.
    view->SetDate(At(2024, 3, 11));
    Repaint(view);
    ASSERT_EQ(view->EventFromPoint(third).item, weekly);
    view->SelectEvent(weekly);
    view->RunCommand(ID_CAL_DELETE_OCCURRENCE, weekly, third);
    // The record stays and only gains a skipped day, so it counts as modified. Breaking an
    // occurrence adds a record and is reported as a changed set of items instead.
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 1);
    EXPECT_FALSE(weekly->OccursOnDay(At(2024, 3, 11)));
}

// Checks captions and enabled states for several selections. The five views are all built alike;
// which one counts as the week view depends only on its place in SetCalendarWindows.
TEST_F(ViewsCore, MenuEntriesFollowTheSelection)
{
    const auto views = MakeCalendarWindows();
    TestGridView* week = views[1];
    CAlarmEvent* plain = AddItem(m_layer, QStringLiteral("plain"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    CAlarmEvent* task = AddItem(m_layer, QStringLiteral("task"), At(2024, 3, 5, 9), At(2024, 3, 5, 10));
    task->m_bTask = TRUE;
    CAlarmEvent* series = AddItem(m_layer, QStringLiteral("series"), At(2024, 3, 6, 9), At(2024, 3, 6, 10));
    series->m_bRepeatRateType = CAlarmEvent::repeatDaily;
    week->Refresh();

    // Delete changes its caption for several items, Edit for a task, and Edit needs exactly one
    // item. In the last case the mouse is over a series, yet the occurrence commands stay off
    // because two items are selected.
    struct Case {
        const char* name;
        std::vector<CAlarmEvent*> selection;
        CAlarmEvent* under;
        int deleteLine;
        bool deleteOn;
        int editLine;
        bool editOn;
        bool occurrenceOn;
    } cases[] = {
        {"empty place", {}, nullptr, 1958, false, 1957, false, false},
        {"one event", {plain}, plain, 1958, true, 1957, true, false},
        {"one task", {task}, task, 1958, true, 1959, true, false},
        {"a series", {series}, series, 1958, true, 1957, true, true},
        {"two selected", {plain, series}, series, 201, true, 1957, false, false},
    };
    for (const Case& c : cases) {
        week->SelectEvent(nullptr);
        for (CAlarmEvent* item : c.selection)
            week->AddToSelection(item);
        BCMenu menu;
        week->BuildContextMenu(menu, c.under);
        // The search includes sub-menus. An absent entry gives an empty text and counts as
        // disabled, so the checks fail with the case's name instead of reading through a null
        // pointer.
        const auto text = [&](UINT id) { return FindInMenu(menu, id) ? FindInMenu(menu, id)->text() : QString(); };
        const auto enabled = [&](UINT id) { return FindInMenu(menu, id) && FindInMenu(menu, id)->isEnabled(); };
        EXPECT_EQ(text(ID_CAL_DELETE), Host().Lang().GetText(c.deleteLine)) << c.name;
        EXPECT_EQ(enabled(ID_CAL_DELETE), c.deleteOn) << c.name;
        EXPECT_EQ(text(ID_CAL_EDIT), Host().Lang().GetText(c.editLine) + QStringLiteral("...")) << c.name;
        EXPECT_EQ(enabled(ID_CAL_EDIT), c.editOn) << c.name;
        EXPECT_EQ(enabled(ID_CAL_DELETE_OCCURRENCE), c.occurrenceOn) << c.name;
        EXPECT_EQ(enabled(ID_CAL_BREAK_OCCURRENCE), c.occurrenceOn) << c.name;
        EXPECT_TRUE(enabled(ID_CAL_NEW_EVENT)) << c.name;
        EXPECT_TRUE(enabled(ID_CAL_NEW_TASK)) << c.name;
        EXPECT_TRUE(enabled(ID_CAL_CONFIGURATION)) << c.name;
        // The view's own entry is grayed.
        EXPECT_FALSE(enabled(ID_CAL_SWITCH_WEEK)) << c.name;
        EXPECT_TRUE(enabled(ID_CAL_SWITCH_DAY)) << c.name;
        EXPECT_TRUE(enabled(ID_CAL_PRINT)) << c.name;
    }
    DisplaySettings().bShowTasks = FALSE;
    BCMenu withoutTasks;
    week->BuildContextMenu(withoutTasks, nullptr);
    // With tasks switched off the entry is left out of the menu, not just grayed.
    EXPECT_EQ(withoutTasks.FindCommand(ID_CAL_NEW_TASK), nullptr);

    // Switching views hands the date on and tells the parent.
    m_parent->notes.clear();
    // The point lies in the column of 5 March, and that day becomes the date of the day view. The
    // view's own date of 4 March would be the wrong one to hand on.
    week->SwitchToView(views[0], CAL_VIEW_DAY, QPoint(250, week->YOf(9, 0)));
    EXPECT_EQ(m_parent->Count(CAL_VIEW_DAY), 1);
    EXPECT_EQ(Ymd(views[0]->SelectedDate()), "2024-03-05");
    EXPECT_FALSE(week->isVisible());
}

TEST_F(ViewsCore, ShowEventMovesToTheNextOccurrence)
{
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* weekly = AddItem(m_layer, QStringLiteral("weekly"), At(2024, 2, 19, 9), At(2024, 2, 19, 10));
    weekly->m_bRepeatRateType = CAlarmEvent::repeatWeekly;
    CAlarmEvent* past = AddItem(m_layer, QStringLiteral("past"), At(2023, 6, 1, 9), At(2023, 6, 1, 10));
    // At noon on Tuesday 5 March this week's occurrence, on Monday the 4th, is already over. The
    // next one is the 11th, which is where the view has to go.
    Clock::SetNow(COleDateTime(At(2024, 3, 5, 12)).ToUnixTime() * 1000);
    m_parent->notes.clear();
    EXPECT_TRUE(view->ShowEvent(weekly));
    EXPECT_EQ(Ymd(view->SelectedDate()), "2024-03-11");
    EXPECT_EQ(m_parent->Count(CALN_DATE_CHANGED), 1);
    // An item that is over is shown on its last occurrence.
    EXPECT_TRUE(view->ShowEvent(past));
    EXPECT_EQ(Ymd(view->SelectedDate()), "2023-06-01");
    Clock::UseSystemTime();
    CAlarmEventHolder::Instance().DeleteEvent(past);
    // Both a deleted record and a null pointer have to be refused with false.
    EXPECT_FALSE(view->ShowEvent(past));
    EXPECT_FALSE(view->ShowEvent(nullptr));
}

namespace {
// The item sheet: confirms every edit, giving a new item an hour.
class ConfirmingSheet : public IItemEditHost {
public:
    // Stands in for the user. The end is set an hour after the start, 1 / 24 of a day, whether or
    // not the sheet is confirmed, so a cancelled edit is told apart only by the return value.
    bool RunItemSheet(CAlarmEvent& working, const ItemSheetTexts&) override
    {
        ++runs;
        working.m_tmEnd.m_dt = working.m_tmStart.m_dt + 1.0 / 24;
        return confirm;
    }
    bool IsLayerShown(const GUID&) const override { return true; }
    void ShowLayer(const GUID&) override {}
    bool AskYesNo(const QString&) override { return false; }
    int runs = 0;
    bool confirm = true;
};
} // namespace

TEST_F(ViewsCore, DoubleClickEditsOrCreates)
{
    ConfirmingSheet sheet;
    // The host is kept as a pointer to a local object, so it has to be taken out again at the end
    // of the test, before the sheet goes out of scope.
    CAlarmEvent::SetItemEditHost(&sheet);
    TestGridView* view = MakeView(TestGridView::timeline);
    CAlarmEvent* item = AddItem(m_layer, QStringLiteral("item"), At(2024, 3, 4, 9), At(2024, 3, 4, 10));
    view->Refresh();
    Repaint(view);
    view->DoubleClick(QPoint(50, view->YOf(9, 30)));
    EXPECT_EQ(sheet.runs, 1);
    EXPECT_EQ(view->GetSelectedEvent(0), item);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_MODIFIED), 1);

    // An empty place: a new event at the snapped time, shown at once.
    m_parent->notes.clear();
    view->DoubleClick(QPoint(250, view->YOf(14, 10)));
    ASSERT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 2);
    CAlarmEvent* created = CAlarmEventHolder::Instance().GetEvent(1);
    // The place clicked is 14:10 on 5 March, and the new event starts at the half hour it snaps
    // to, 14:00. The check of the shown events comes without a Refresh, so creating must collect
    // the items itself.
    EXPECT_EQ(Text(created->m_tmStart), "2024-03-05 14:00");
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 1);
    EXPECT_NE(std::find(view->ShownEvents().begin(), view->ShownEvents().end(), created), view->ShownEvents().end());

    // A cancelled sheet changes and sends nothing but the cleared selection.
    sheet.confirm = false;
    // Selecting before the notes are cleared keeps this change out of the count. The one note
    // expected below then comes from the double click on the empty place.
    view->SelectEvent(item);
    m_parent->notes.clear();
    view->DoubleClick(QPoint(450, view->YOf(16, 0)));
    EXPECT_EQ(CAlarmEventHolder::Instance().GetEventCount(), 2);
    EXPECT_EQ(m_parent->Count(CALN_ITEMS_CHANGED), 0);
    EXPECT_EQ(m_parent->Count(CALN_SELECTION_CHANGED), 1);
    CAlarmEvent::SetItemEditHost(nullptr);
}

// A right click on a selected item keeps the whole selection, one on another item replaces it, and
// one on an empty place clears it. The caption of Delete shows that the menu was built after that
// change.
TEST_F(ViewsCore, RightClickKeepsOrReplacesTheSelection)
{
    const auto views = MakeCalendarWindows();
    TestGridView* view = views[1];
    std::vector<CAlarmEvent*> items;
    for (int k = 0; k < 4; ++k)
        items.push_back(AddItem(m_layer, QStringLiteral("i%1").arg(k), At(2024, 3, 4, 9 + 2 * k), At(2024, 3, 4, 10 + 2 * k)));
    view->Refresh();
    Repaint(view);
    const auto pointOf = [&](int k) { return QPoint(50, view->YOf(9 + 2 * k, 30)); };
    // The menu is closed again as soon as it is up; the texts it showed are kept.
    QString deleteText;
    const auto rightClick = [&](QPoint point) {
        // The timer is set before the press, because the menu runs its own event loop and holds up
        // the sendEvent below. The timer fires inside that loop, reads the caption and closes the
        // menu so that the press can return.
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                deleteText = FindInMenu(*menu, ID_CAL_DELETE)->text();
                menu->close();
            }
        });
        QMouseEvent press(QEvent::MouseButtonPress, point, view->mapToGlobal(point), Qt::RightButton, Qt::RightButton, {});
        QCoreApplication::sendEvent(view, &press);
    };
    m_parent->show();
    for (int k = 0; k < 3; ++k)
        view->AddToSelection(items[size_t(k)]);
    rightClick(pointOf(1));
    EXPECT_EQ(view->GetSelectionCount(), 3);
    EXPECT_EQ(deleteText, Host().Lang().GetText(201));
    m_parent->notes.clear();
    rightClick(pointOf(3));
    EXPECT_EQ(view->GetSelectionCount(), 1);
    EXPECT_EQ(view->GetSelectedEvent(0), items[3]);
    EXPECT_EQ(deleteText, Host().Lang().GetText(1958));
    EXPECT_EQ(m_parent->Count(CALN_SELECTION_CHANGED), 1);
    // The items run from 9:00 to 16:00 with gaps between them, so 17:30 is an empty place within
    // the hours shown.
    rightClick(QPoint(50, view->YOf(17, 30)));
    EXPECT_EQ(view->GetSelectionCount(), 0);
    // Without the five windows the right click does nothing.
    view->AddToSelection(items[0]);
    CCalendarWnd::SetCalendarWindows(nullptr, nullptr, nullptr, nullptr, nullptr);
    // The point is the empty place that cleared the selection before. That the item stays selected
    // shows that the click is dropped before it touches the selection, and not only that no menu
    // opens.
    rightClick(QPoint(50, view->YOf(17, 30)));
    EXPECT_EQ(view->GetSelectionCount(), 1);
}
