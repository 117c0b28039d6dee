// Opens the letter composer on a 1 MB HTML message being written, with the engine warm,
// until its preview has loaded and the six pages hold the message's settings. The fastest
// of a few rounds counts.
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
    for (int round = 0; round < kRounds; ++round) {
        const double elapsed = OpenUntilReady(message.Get(), folder.path());
        if (elapsed < 0) {
            std::fprintf(stderr, "bench letter composer: not ready after %d ms\n", kGiveUpMs);
            return 1;
        }
        best = std::min(best, elapsed);
    }
    std::printf("bench letter_composer_ready_1mb: %.0f ms (target <= 2000)\n", best);
    TestHome::Leave();
    return 0;
}
