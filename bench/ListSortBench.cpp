// The sortable list with 100,000 rows: sorting by a text, a number and a date column (the
// slowest of the three counts) and emptying the list, in a shown offscreen window.
#include "foundation/controls/CListCtrlExtra.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {
constexpr int kRows = 100000;

double MillisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Fill(CListCtrlExtra& list)
{
    // The fixed seed gives the same numbers in each run, so figures from different runs compare
    // the same rows.
    std::mt19937 random(20260101);
    const QLocale locale = QLocale::system();
    const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
    for (int row = 0; row < kRows; ++row) {
        // The cells below are set through the index InsertItem returns, not through the loop
        // counter.
        const int at = list.InsertItem(row, QStringLiteral("Subject %1 %2").arg(random() % 50000).arg(row % 7));
        // Numbers repeat, some written differently ("12" and "12.0").
        const unsigned number = random() % 20000;
        list.SetItemText(at, 1, row % 5 == 0 ? QStringLiteral("%1.0").arg(number) : QString::number(number));
        // 5 * 365 * 86400 is 157,680,000 seconds, so the dates run from 1 January 2020 to 29
        // December 2024. They go in as text in the system locale's short format.
        list.SetItemText(at, 2, locale.toString(base.addSecs(qint64(random() % (5 * 365 * 86400))), QLocale::ShortFormat));
        list.SetItemData(at, row + 1);
    }
}
} // namespace

int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "calvoro-bench-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    // Both variables must be set before QApplication is constructed, since Qt picks its platform
    // there. The last argument 0 keeps a platform the caller has already chosen, while the
    // configuration folder is replaced regardless.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    CListCtrlExtra list;
    list.resize(800, 600);
    list.InsertColumn(0, QStringLiteral("Subject"), CListCtrlExtra::LVCFMT_LEFT, 300, 0, CompareItemsText);
    list.InsertColumn(1, QStringLiteral("Size"), CListCtrlExtra::LVCFMT_RIGHT, 100, 1, CompareItemsNumber);
    list.InsertColumn(2, QStringLiteral("Received"), CListCtrlExtra::LVCFMT_LEFT, 200, 2, CompareItemsDate);
    list.show();
    // Handles the events of showing the window here, so that they don't count towards the fill.
    QApplication::processEvents();

    const double fill = MillisecondsOf([&] { Fill(list); });
    QApplication::processEvents();
    double slowest = 0;
    for (int column = 0; column < 3; ++column) {
        // Events are processed inside the timed work, so a repaint the sort has queued counts too.
        // The second and third sorts start from the order the previous one left.
        const double sort = MillisecondsOf([&] {
            list.SortByColumn(column);
            QApplication::processEvents();
        });
        std::printf("column %d sorted in %.0f ms\n", column, sort);
        slowest = std::max(slowest, sort);
    }
    const double clear = MillisecondsOf([&] {
        list.DeleteAllItemsFast();
        QApplication::processEvents();
    });
    // Comes after the last measurement, so deleting the folder costs none of the figures anything.
    std::filesystem::remove_all(home);
    std::printf("filled %d rows in %.0f ms\n", kRows, fill);
    std::printf("bench list_sort_100k: %.0f ms (target <= 1000)\n", slowest);
    std::printf("bench list_clear_100k: %.0f ms (target <= 200)\n", clear);
    return 0;
}
