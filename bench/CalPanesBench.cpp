// The event list and the task list rebuilt over the benchmark store of 10,000 records and 500
// series, with 2,000 tasks besides: the event list under the periods "All Events", "Events
// in the Next 31 Days" and "All Future Events", and the task list.
#include "plugins/calendar/panes/CEventListCtrl.h"
#include "plugins/calendar/panes/CTaskListCtrl.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"

#include "bench/CalBenchStore.h"
#include "bench/MedianTime.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QComboBox>


#include <algorithm>
#include <cstdio>

namespace {
// The tasks come on top of the store's 10,500 records, so both lists are rebuilt from 12,500.
constexpr int kTasks = 2000;
constexpr int kRuns = 5;

} // namespace

// As in any Qt program, the platform has to be chosen before QApplication is constructed. The
// tasks are added before the lists exist, and nothing changes the store between the timed
// rebuilds.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DATE today = 0;
    if (!CalBench::OpenFilledStore(today))
        return 1;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    GUID layer = store.GetLayer(0).m_LayerGuid;
    for (int i = 0; i < kTasks; ++i) {
        CAlarmEvent* task = store.NewEvent(&layer);
        task->m_bTask = TRUE;
        task->m_bUseEvent = TRUE;
        task->m_strTitle = QStringLiteral("Task %1").arg(i);
        // Starts are spread over the last 60 days, and each task is due 30 days after its start.
        // Task 0 runs from today at 9:00 to 17:00 in 30 days; task 59 began 59 days ago and was
        // due 29 days ago. The list thus gets both open and overdue dates.
        task->m_tmStart.m_dt = today - i % 60 + 9.0 / 24;
        task->m_tmEnd.m_dt = today - i % 60 + 30 + 17.0 / 24;
        task->m_bCompleted = i % 3 == 0 ? TRUE : FALSE;
        task->m_iCompletePercents = BYTE(i % 5 * 25);
    }

    // Both lists are children of this widget, which deletes them when it goes out of scope, before
    // the application object.
    QWidget parent;
    auto* events = new CEventListCtrl(106, &parent);
    auto* tasks = new CTaskListCtrl(107, &parent);
    events->resize(1000, 600);
    tasks->resize(1000, 300);
    double slowest = 0;
    int listed = 0;
    for (int period : {CEventListCtrl::allEvents, CEventListCtrl::next31Days, CEventListCtrl::futureEvents}) {
        // The period's value is used as the index in the combo box, so the box has to list the
        // periods in the order of those values. The switch itself is not timed.
        events->PeriodList()->setCurrentIndex(period);
        // Keeps the worst of the three medians, so the target holds for the slowest period and not
        // for an average.
        slowest = std::max(slowest, MedianMs(kRuns, [&] { events->RebuildList(); }));
        listed = std::max(listed, events->List()->GetItemCount());
    }
    const double taskMs = MedianMs(kRuns, [&] { tasks->RebuildList(); });
    std::fprintf(stderr, "%d records, up to %d events listed, %d tasks listed\n", store.GetEventCount(), listed,
                 tasks->List()->GetItemCount());
    TestHome::Leave();
    std::printf("bench cal_event_list_rebuild: %.1f ms (target <= 150)\n", slowest);
    std::printf("bench cal_task_list_rebuild: %.1f ms (target <= 80)\n", taskMs);
    return 0;
}
