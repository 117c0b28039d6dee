// Loads a 5 MB HTML message into the editor, switches it to design mode and reads the
// whole document back, as the composer does with a large reply. Where the time of the best
// round went (loading, design mode, reading back) goes to stderr.
#include "HtmlMessageMaker.h"
#include "WebEngineBench.h"

#include "foundation/html/CHtmlEditCtrl2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <cstdio>

int main(int argc, char** argv)
{
    PrepareWebEngineBench();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("message.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray bytes = MakeHtmlMessage(5 * 1024 * 1024).toUtf8();
    file.write(bytes);
    file.close();
    double best = 0;
    double bestSteps[3] = {};
    for (int round = 0; round < 3; ++round) {
        CHtmlEditCtrl2 editor;
        editor.resize(800, 600);
        editor.show();
        QElapsedTimer timer;
        timer.start();
        editor.Navigate(path);
        QString html;
        double steps[3] = {};
        const auto step = [&](int index, bool done) {
            steps[index] = double(timer.nsecsElapsed()) / 1e6;
            return done;
        };
        if (!step(0, editor.WaitUntilComplete(300000)) || !step(1, editor.SetDesignMode(TRUE))
            || !step(2, SUCCEEDED(editor.GetDocumentHTML(html, TRUE)))) {
            std::fprintf(stderr, "the editor did not load the message\n");
            return 1;
        }
        const double ms = steps[2];
        if (html.toUtf8().size() < bytes.size() * 9 / 10) {
            std::fprintf(stderr, "the document came back short: %lld bytes\n", static_cast<long long>(html.size()));
            return 1;
        }
        if (round == 0 || ms < best) {
            best = ms;
            std::copy(std::begin(steps), std::end(steps), std::begin(bestSteps));
        }
    }
    std::fprintf(stderr, "best round (ms): loading %.0f, design mode %.0f, reading back %.0f\n", bestSteps[0],
                 bestSteps[1] - bestSteps[0], bestSteps[2] - bestSteps[1]);
    std::printf("bench html_editor_roundtrip_5mb: %.0f ms (target <= 3000)\n", best);
    return 0;
}
