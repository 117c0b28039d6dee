// "Calendar.dll" opened over the benchmark store of 10,000 records and 500 series in 5
// layers: from loading the library to the first painted month of its page, as the host
// drives it.
#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CalendarValues.h"

#include "bench/CalBenchStore.h"
#include "platform/Messaging.h"
#include "platform/WindowHandle.h"
#include "plugins/host/PluginExports.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DATE today = 0;
    if (!CalBench::OpenFilledStore(today))
        return 1;
    // The layers are on disk and listed, as a previous run of the program leaves them.
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    store.SaveAll();
    store.WriteLayerList();
    store.Clear();
    WriteRegString(u"CURRENT_VERSION", QStringLiteral("5.2"), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);

    QWidget hostPage;
    hostPage.resize(1100, 720);
    WindowHandle pageHandle([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    pageHandle.SetObject(&hostPage);
    hostPage.show();

    const auto begin = std::chrono::steady_clock::now();
    void* library = dlopen(CALENDAR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    reinterpret_cast<OnStartYourBackgroundActivityPPFn>(dlsym(library, "OnStartYourBackgroundActivityPP"))();
    reinterpret_cast<OnParentDialogCreatedFn>(dlsym(library, "OnParentDialogCreated"))(0);
    HWND page = pageHandle.Handle();
    reinterpret_cast<CreatePPFn>(dlsym(library, "CreatePP"))(0, 0, &page);
    reinterpret_cast<OnSizePPFn>(dlsym(library, "OnSizePP"))(hostPage.width(), hostPage.height());
    QCoreApplication::processEvents();
    QImage painted(hostPage.size(), QImage::Format_ARGB32);
    hostPage.render(&painted);
    const double openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();

    reinterpret_cast<OnExitPPFn>(dlsym(library, "OnExitPP"))();
    std::printf("bench cal_plugin_open: %.0f ms (target <= 1500)\n", openMs);
    return 0;
}
