// Parses, walks and serialises a 5 MB mail HTML message with the headless document.
#include "HtmlMessageMaker.h"

#include "foundation/html/document/HtmlInnerText.h"
#include "foundation/html/document/HtmlParser.h"
#include "foundation/html/document/HtmlSerializer.h"

#include <QElapsedTimer>

#include <cstdio>

int main()
{
    const QString html = MakeHtmlMessage(5 * 1024 * 1024);
    const double megabytes = double(html.toUtf8().size()) / (1024.0 * 1024.0);
    constexpr int kRounds = 5;
    size_t checksum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kRounds; ++round) {
        const auto document = HtmlParser::ParseDocument(html);
        document->Walk([&](HtmlNode* node) {
            checksum += size_t(node->attributes.size());
            return true;
        });
        checksum += size_t(HtmlSerializer::InnerHtml(*document).size());
        checksum += size_t(HtmlInnerText::Of(*document).size());
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::fprintf(stderr, "checksum %zu\n", checksum);
    std::printf("bench html_document_throughput: %.1f MB/s (target >= 20)\n", megabytes * kRounds / seconds);
    return 0;
}
