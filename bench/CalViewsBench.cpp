// The calendar's views painted offscreen at 1280 by 800 over a store of 10,000 records and 500
// series (daily to yearly, begun up to five years back, up to 20 skipped days) in 5 layers:
// opening the views, switching between them, and painting months, weeks and days over the
// next five years, with the memory that grows meanwhile.
#include "plugins/calendar/views/CCalendarCtrl.h"
#include "plugins/calendar/views/CDayViewCtrl.h"
#include "plugins/calendar/views/CMonthViewCtrl.h"
#include "plugins/calendar/views/CMultiWeekViewCtrl.h"
#include "plugins/calendar/views/CWeekViewCtrl.h"
#include "plugins/calendar/views/CalendarArithmetic.h"

#include "bench/CalBenchStore.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"

#include "testsupport/TestHome.h"
#include "MedianTime.h"

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace {
// Four views and a mini calendar are built over one filled store, and the month view is rendered
// to give the opening time. Paint then moves a view to a date and renders it into a shared image,
// first once per view for the switch time, then over months, weeks and days. Opening and switching
// report a single or worst time, the long series their median. Resident memory is read around the
// month series.
constexpr QSize kViewSize(1280, 800);

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The second number in statm is the resident size in pages, converted at 4096 bytes a page: 25600
// pages give 100 MB. Both counts start at zero, so an unreadable file yields 0.
double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

double Paint(CCalendarWnd* view, DATE date, QImage& image)
{
    const auto begin = std::chrono::steady_clock::now();
    // SetDate lies inside the timed span, so the work a view does on a change of date counts along
    // with the drawing.
    view->SetDate(date);
    view->render(&image);
    return Milliseconds(begin);
}
} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DATE today = 0;
    if (!CalBench::OpenFilledStore(today))
        return 1;
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);

    auto begin = std::chrono::steady_clock::now();
    QWidget parent;
    auto* day = new CDayViewCtrl(1, &parent);
    auto* week = new CWeekViewCtrl(2, &parent);
    auto* multiWeek = new CMultiWeekViewCtrl(3, &parent);
    auto* month = new CMonthViewCtrl(4, &parent);
    auto* mini = new CCalendarCtrl(5, &parent);
    CCalendarWnd::SetCalendarWindows(day, week, multiWeek, month, mini);
    // These views get the size of the image they are rendered into; the mini calendar is neither
    // resized nor rendered here.
    for (CCalendarWnd* view : std::initializer_list<CCalendarWnd*>{day, week, multiWeek, month})
        view->resize(kViewSize);
    month->SetDate(today);
    month->render(&image);
    const double openMs = Milliseconds(begin);

    double switchMs = 0;
    // The month view was rendered last, so beginning with multiWeek and ending with month makes
    // each step a real change of view.
    for (CCalendarWnd* view : std::initializer_list<CCalendarWnd*>{multiWeek, week, day, month})
        switchMs = std::max(switchMs, Paint(view, today, image));

    const double memoryBefore = ResidentMegabytes();
    std::vector<double> months;
    const COleDateTime now(today);
    for (int m = 0; m < 60; ++m) {
        // Months are counted from year 0 so that adding m carries into the next year. From
        // November 2025 the index is 24310; with m at 2 it is 24312, which divides back into year
        // 2026 and month 1.
        const int index = now.GetYear() * 12 + now.GetMonth() - 1 + m;
        months.push_back(Paint(month, COleDateTime(index / 12, index % 12 + 1, 1, 0, 0, 0).m_dt, image));
    }
    // Read before the week and day loops, so the growth covers the 60 months alone.
    const double memoryGrowth = ResidentMegabytes() - memoryBefore;
    std::vector<double> weeks;
    std::vector<double> days;
    // d runs from 0 to 1820 in sevens, giving 261 weeks and 261 single days, the latter all on
    // today's weekday.
    for (int d = 0; d < 5 * 365; d += 7) {
        weeks.push_back(Paint(week, today + d, image));
        days.push_back(Paint(day, today + d, image));
    }
    std::fprintf(stderr, "%d records, %d months, %zu weeks, %zu days\n", store.GetEventCount(), int(months.size()),
                 weeks.size(), days.size());
    TestHome::Leave();
    std::printf("bench cal_view_open: %.1f ms (target <= 200)\n", openMs);
    std::printf("bench cal_view_switch: %.1f ms (target <= 100)\n", switchMs);
    std::printf("bench cal_paint_month_5y: %.1f ms (target <= 30)\n", Median(months));
    std::printf("bench cal_paint_week_5y: %.1f ms (target <= 30)\n", Median(weeks));
    std::printf("bench cal_paint_day_5y: %.1f ms (target <= 20)\n", Median(days));
    // Resident memory can also shrink between the two readings; a negative difference is printed
    // as 0.
    std::printf("bench cal_view_memory_5y: %.1f MB (target <= 50)\n", std::max(0.0, memoryGrowth));
    return 0;
}
