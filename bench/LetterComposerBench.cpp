// Opens the letter composer on a 1 MB HTML message being written, with the engine warm,
// until its preview has loaded and the six pages hold the message's settings. The fastest
// of a few rounds counts.
// Then, in the same run, the engine's own floor: fresh views loading the message file until
// it is complete and laid out, one view alone and two at once (the composer shows the
// message twice, in its preview and in the body page's editor).
#include "bench/HtmlMessageMaker.h"
#include "bench/WebEngineBench.h"
#include "foundation/RegistryAccess.h"
#include "foundation/html/CHtmlEditCtrl2.h"
#include "modules/letters/dialog/CLetterCreatorDlg.h"
#include "modules/letters/pagebase/CFoliosetApp.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int kRounds = 3;
constexpr int kGiveUpMs = 120000;

bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < kGiveUpMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return condition();
}

// Milliseconds from construction until preview and pages are ready; negative when they
// never were.
double OpenUntilReady(IHTMLDocument2* message, const QString& workingFolder)
{
    QElapsedTimer clock;
    clock.start();
    CLetterCreatorDlg dialog(message, workingFolder);
    dialog.show();
    if (!WaitFor([&] { return dialog.IsReady(); }))
        return -1;
    const double elapsed = double(clock.nsecsElapsed()) / 1e6;
    dialog.hide();
    return elapsed;
}

// Milliseconds for that many fresh views to load the file until each is complete and laid
// out; negative when one never was.
double LoadInFreshViews(const QString& path, int views)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<CHtmlEditCtrl2>> shown;
    for (int i = 0; i < views; ++i) {
        shown.push_back(std::make_unique<CHtmlEditCtrl2>());
        shown.back()->resize(800, 600);
        shown.back()->show();
        shown.back()->Navigate(path);
    }
    for (auto& view : shown) {
        QVariant height;
        if (!view->WaitUntilComplete(kGiveUpMs) || FAILED(view->RunScript(u"document.body.offsetHeight"_qs, &height)))
            return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    TestHome::Enter();
    PrepareWebEngineBench();
    QApplication app(argc, argv);
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    CFoliosetApp::InitInstance();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("message.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(MakeHtmlMessage(1024 * 1024).toUtf8()) < 0)
        return 1;
    file.close();
    CHtmlEditCtrl2 view;
    view.resize(800, 600);
    view.show();
    view.Navigate(path);
    HtmlPtr<IHTMLDocument2> message;
    if (!view.WaitUntilComplete(kGiveUpMs) || !view.SetDesignMode(TRUE) || FAILED(view.GetDocument(message.Out()))) {
        std::fprintf(stderr, "bench letter composer: the message did not load\n");
        return 1;
    }
    double best = 1e12;
    double oneView = 1e12;
    double twoViews = 1e12;
    for (int round = 0; round < kRounds; ++round) {
        const double elapsed = OpenUntilReady(message.Get(), folder.path());
        if (elapsed < 0) {
            std::fprintf(stderr, "bench letter composer: not ready after %d ms\n", kGiveUpMs);
            return 1;
        }
        best = std::min(best, elapsed);
    }
    for (int round = 0; round < kRounds; ++round) {
        const double one = LoadInFreshViews(path, 1);
        const double two = LoadInFreshViews(path, 2);
        if (one < 0 || two < 0) {
            std::fprintf(stderr, "bench letter composer: the engine did not load the message\n");
            return 1;
        }
        oneView = std::min(oneView, one);
        twoViews = std::min(twoViews, two);
    }
    std::printf("bench letter_composer_ready_1mb: %.0f ms (target <= 2000)\n", best);
    std::printf("bench letter_composer_engine_floor_1mb_one_view: %.0f ms (reference, no target)\n", oneView);
    std::printf("bench letter_composer_engine_floor_1mb_two_views: %.0f ms (reference, no target)\n", twoViews);
    TestHome::Leave();
    return 0;
}
