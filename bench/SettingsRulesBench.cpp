// The filter list page opened on 10,000 filters sorted by their last use, until painted,
// and 1,000 extra mobile devices saved.
#include "filterui/CSetupEmailFiltry.h"
#include "foundation/CLang.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CListCtrlExtra.h"
#include "foundation/controls/ListLayoutValues.h"
#include "mail/filters/CSpamFilterCollection.h"
#include "mail/filters/MobileDevice.h"

#include "MedianTime.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {
// Everything runs in a temporary home, so settings are written there and not to the user's own.
// The global filter collection is filled with repeatable random filters and a sort order is stored
// before the page is built five times; then the device list is saved five times and read back. The
// figures are printed only if the row count, the saves and the number of devices read back are
// right.
constexpr int kFilters = 10000;
constexpr int kDevices = 1000;

CSpamFilter MakeFilter(std::mt19937& random, int n)
{
    CSpamFilter filter;
    filter.sText = QStringLiteral("offer %1 of sender %2").arg(n).arg(random() % 5000);
    filter.nMatch = 1 + int(random() % 6);
    filter.nAction = 1 + int(random() % 5);
    filter.bCaseSensitive = random() % 2;
    filter.nUseCount = int(random() % 4);
    // A filter with no uses gets date 0; the others fall between 1600000000 and 1799999999.
    filter.tLastUse = filter.nUseCount == 0 ? 0 : 1600000000 + int64_t(random() % 200000000);
    return filter;
}
} // namespace

int main(int argc, char** argv)
{
    // mkdtemp replaces the X's in place, so the string holds the real folder name afterwards.
    std::string home = (std::filesystem::temp_directory_path() / "calvoro-bench-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    // The last argument 0 keeps a platform that the caller has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    GetAppLang().Load(QStringLiteral(LANGUAGE_FILE));
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);

    // The fixed seed gives the same filters on every run.
    std::mt19937 random(40);
    CSpamFilterCollection& filters = CSpamFilterCollection::Global();
    for (int i = 0; i < kFilters; ++i)
        filters.Add(MakeFilter(random, i), FALSE);
    // The list opens sorted by the date of last use, descending, as a user left it.
    WriteRegString(u"_LIST_CTRL_SPAM_FILTERS_SORT",
                   ListLayoutValues::FormatSort(false, CSetupEmailFiltry::DATE_COLUMN), CALVORO_MAIN_KEY,
                   HKEY_CURRENT_USER);

    int shownRows = 0;
    const double fillMs = MedianMs(5, [&] {
        // Created inside the measured function, so each pass includes building and destroying the
        // page.
        CSetupEmailFiltry page;
        page.resize(700, 500);
        page.show();
        page.repaint();
        QApplication::processEvents();
        shownRows = page.List()->GetItemCount();
    });

    for (int i = 0; i < kDevices; ++i)
        MobileDevices().push_back({QStringLiteral("Phone %1").arg(i), QStringLiteral("phone%1@sms.example").arg(i), 160});
    bool saved = true;
    // The save stands before && so that it still runs in passes after a failed one, while one
    // failure keeps saved false.
    const double saveMs = MedianMs(5, [&] { saved = SaveMobileDevices() && saved; });
    // Must read back before the home folder is removed.
    const bool complete = ReadStoredMobileDevices().size() == size_t(kDevices);

    std::filesystem::remove_all(home);
    if (shownRows != kFilters || !saved || !complete)
        return 1;
    std::printf("bench filter_page_fill_10k: %.1f ms (target <= 300)\n", fillMs);
    std::printf("bench mobile_devices_save_1000: %.1f ms (target <= 1000)\n", saveMs);
    return 0;
}
