// Parses, walks and serialises a 5 MB mail HTML message with the headless document, and
// tells on stderr where the time went (nesting limit, parse into the tree, walk,
// serialise, inner text, freeing the tree), and how long gumbo alone takes to parse and
// free the same input, the floor under the parse.
#include "HtmlMessageMaker.h"

#include "foundation/html/document/HtmlInnerText.h"
#include "foundation/html/document/HtmlNestingLimit.h"
#include "foundation/html/document/HtmlParser.h"
#include "foundation/html/document/HtmlSerializer.h"

#include <QElapsedTimer>

#include <gumbo.h>

#include <cstdio>

int main()
{
    const QString html = MakeHtmlMessage(5 * 1024 * 1024);
    const QByteArray utf8 = html.toUtf8();
    const double megabytes = double(utf8.size()) / (1024.0 * 1024.0);
    constexpr int kRounds = 5;
    size_t checksum = 0;
    double limitMs = 0, parseMs = 0, walkMs = 0, serialiseMs = 0, textMs = 0, freeMs = 0;
    QElapsedTimer total;
    total.start();
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer step;
        step.start();
        // Measured on its own only; ParseDocument runs it again as part of parsing.
        checksum += size_t(HtmlNestingLimit().Apply(utf8).size());
        limitMs += double(step.nsecsElapsed()) / 1e6;
        step.restart();
        auto document = HtmlParser::ParseDocument(html);
        parseMs += double(step.nsecsElapsed()) / 1e6;
        step.restart();
        document->Walk([&](HtmlNode* node) {
            checksum += size_t(node->attributes.size());
            return true;
        });
        walkMs += double(step.nsecsElapsed()) / 1e6;
        step.restart();
        checksum += size_t(HtmlSerializer::InnerHtml(*document).size());
        serialiseMs += double(step.nsecsElapsed()) / 1e6;
        step.restart();
        checksum += size_t(HtmlInnerText::Of(*document).size());
        textMs += double(step.nsecsElapsed()) / 1e6;
        step.restart();
        document.reset();
        freeMs += double(step.nsecsElapsed()) / 1e6;
    }
    const double seconds = (double(total.nsecsElapsed()) / 1e6 - limitMs) / 1e3;
    std::fprintf(stderr,
                 "per round (ms): nesting limit %.0f (inside parse), parse %.0f, walk %.0f, serialise %.0f,"
                 " inner text %.0f, free %.0f; checksum %zu\n",
                 limitMs / kRounds, parseMs / kRounds, walkMs / kRounds, serialiseMs / kRounds, textMs / kRounds,
                 freeMs / kRounds, checksum);
    QElapsedTimer gumboAlone;
    gumboAlone.start();
    for (int round = 0; round < kRounds; ++round) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size()));
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    const double gumboSeconds = double(gumboAlone.nsecsElapsed()) / 1e9;
    std::fprintf(stderr, "gumbo alone, parse and free: %.0f ms per round, %.1f MB/s\n", gumboSeconds * 1e3 / kRounds,
                 megabytes * kRounds / gumboSeconds);
    std::printf("bench html_document_throughput: %.1f MB/s (target >= 20)\n", megabytes * kRounds / seconds);
    return 0;
}
