// Opens the message reader with the engine warm, until the preview of the message is shown
// and its parts are listed: a 10 MB HTML message, one with a 9 MB attachment and one with
// 200 attachments (until they are all listed too). A 10 ms timer on the window thread runs all the while; its worst gap is
// how long the window stood still. The fastest of a few rounds counts for the times.
#include "bench/WebEngineBench.h"
#include "foundation/CLang.h"
#include "foundation/html/CWebBrowser2.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/tests/StoreTestInstall.h"
#include "mailui/reader/CEmailViewMessage.h"
#include "mailui/reader/tests/ReaderTestMessages.h"
#include "testsupport/TestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kRounds = 3;
constexpr int kAttachments = 200;

struct Opening {
    double shownMs = -1; // until the first preview has loaded
    double doneMs = -1;  // until the parts are listed too
    double worstGapMs = 0;
    double windowUpMs = -1; // the window built, its preview written and navigated to
    QString attachmentsText;
};

Opening Open(const MAILDETAILS& record)
{
    Opening opening;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        opening.worstGapMs = std::max(opening.worstGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    ticks.start(10);
    sinceTick.start();
    clock.start();
    {
        CEmailViewMessage reader;
        QObject::connect(reader.Preview(), &QWebEngineView::loadFinished, [&] {
            if (opening.shownMs < 0)
                opening.shownMs = double(clock.nsecsElapsed()) / 1e6;
        });
        reader.m_details = record;
        reader.m_bNoAccountContext = TRUE;
        reader.show();
        opening.windowUpMs = double(clock.nsecsElapsed()) / 1e6;
        while ((opening.shownMs < 0 || !reader.AttachmentsKnown()) && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (reader.AttachmentsKnown())
            opening.doneMs = double(clock.nsecsElapsed()) / 1e6;
        opening.attachmentsText = reader.Button(1287)->text();
    }
    ticks.stop();
    return opening;
}

struct Figures {
    double shownMs = 1e12; // the preview shown
    double doneMs = 1e12;  // and the parts listed
    double worstGapMs = 0;
    QString attachmentsText;
    bool ok = true;
};

Figures Rounds(const MAILDETAILS& record)
{
    Figures figures;
    for (int round = 0; round < kRounds; ++round) {
        const Opening opening = Open(record);
        figures.ok = figures.ok && opening.shownMs >= 0 && opening.doneMs >= 0;
        figures.shownMs = std::min(figures.shownMs, opening.shownMs);
        figures.doneMs = std::min(figures.doneMs, std::max(opening.shownMs, opening.doneMs));
        std::fprintf(stderr,
                     "bench reader: round %d window up %.0f ms, shown %.0f ms, parts listed %.0f ms, worst gap %.0f ms\n",
                     round, opening.windowUpMs, opening.shownMs, opening.doneMs, opening.worstGapMs);
        figures.worstGapMs = std::max(figures.worstGapMs, opening.worstGapMs);
        figures.attachmentsText = opening.attachmentsText;
    }
    return figures;
}
} // namespace

int main(int argc, char** argv)
{
    TestHome::Enter();
    PrepareWebEngineBench();
    QApplication app(argc, argv);
    StoreTestInstall::Prepare();
    GetAppLang().Load(QStringLiteral(LANGUAGE_FILE));
    ReaderTestMessages::WriteLiveUpdateList();
    // The engine warms up once, as it is in a running program.
    if (Open(ReaderTestMessages::Record(ReaderTestMessages::Plain("Warm", "Warming up."))).shownMs < 0) {
        std::fprintf(stderr, "bench reader: the preview never loaded\n");
        return 1;
    }
    const Figures large = Rounds(ReaderTestMessages::Record(ReaderTestMessages::LargeHtml(10 * 1024 * 1024, 0)));
    const Figures attachment = Rounds(ReaderTestMessages::Record(ReaderTestMessages::LargeHtml(64 * 1024, 9 * 1024 * 1024)));
    const Figures many = Rounds(ReaderTestMessages::Record(ReaderTestMessages::ManyAttachments(kAttachments)));
    if (many.attachmentsText != QStringLiteral("Attachments: %1").arg(kAttachments))
        std::fprintf(stderr, "bench reader: the 200 parts showed as \"%s\"\n", qPrintable(many.attachmentsText));
    std::printf("bench reader_open_10mb: %.0f ms (target <= 1500)\n", large.shownMs);
    std::printf("bench reader_open_200_attachments: %.0f ms (target <= 1500)\n", many.doneMs);
    std::printf("bench reader_open_max_stall: %.0f ms (target <= 200)\n",
                std::max({large.worstGapMs, attachment.worstGapMs, many.worstGapMs}));
    return large.ok && attachment.ok && many.ok ? 0 : 1;
}
