// One large message through the three calls a reader makes: the HTML conversion (the
// message has none), the plain-text conversion and the attachment extraction writing
// into a folder. The message is 43 MB: 3 MB of quoted-printable text and a 30 MB file
// as base64 whose lines happen to hold the boundary name.
#include "foundation/Base64Codec.h"
#include "modules/mailhelper/AttachmentExtractor.h"
#include "modules/mailhelper/MimeBodyDecoder.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;

std::string Text(size_t bytes)
{
    std::string out;
    while (out.size() < bytes)
        out += "Quarterly numbers for the meeting caf=C3=A9 tomorrow, please see the attached file. =\r\n";
    return out;
}

std::string Attachment(size_t bytes)
{
    std::mt19937 random(43);
    std::string data(bytes, '\0');
    for (char& c : data)
        c = static_cast<char>(random());
    // The boundary name inside the base64 lines.
    for (size_t at = 1000; at + 3 < data.size(); at += 750'000)
        data.replace(at, 3, Base64Codec::Decode("QUJD"));
    return Base64Codec::Encode(data);
}

} // namespace

int main()
{
    const std::string header = "From: a@example.org\r\nSubject: big\r\nMIME-Version: 1.0\r\n"
                               "Content-Type: multipart/mixed; boundary=QUJD\r\n";
    const std::string body = "--QUJD\r\nContent-Type: text/plain; charset=utf-8\r\n"
                             "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + Text(3'000'000) +
                             "\r\n--QUJD\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\n" + Attachment(30'000'000) + "\r\n--QUJD--\r\n";
    QTemporaryDir folder;
    std::vector<double> times;
    double calls[3] = {};
    size_t out = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto started = std::chrono::steady_clock::now();
        auto lap = [&](int call) {
            const auto now = std::chrono::steady_clock::now();
            calls[call] += std::chrono::duration<double, std::milli>(now - started).count() / kRuns;
            started = now;
        };
        const auto first = started;
        out += MimeBodyDecoder::ConvertToHtml(body, header, false).text.size();
        lap(0);
        out += MimeBodyDecoder::ConvertToPlainText(body, header, false).text.size();
        lap(1);
        int count = 0;
        out += AttachmentExtractor::Extract(header, body, {folder.path().toStdString(), true, {}}, count).size();
        lap(2);
        times.push_back(std::chrono::duration<double, std::milli>(started - first).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("message: %.1f MB; %d runs, fastest %.0f ms, slowest %.0f ms; on average HTML %.0f ms, plain text "
                "%.0f ms, attachments %.0f ms (%zu bytes out)\n",
                static_cast<double>(header.size() + body.size()) / 1e6, kRuns, times.front(), times.back(), calls[0],
                calls[1], calls[2], out);
    std::printf("bench mime_large_message_ms: %.0f ms (target <= 400)\n", times[times.size() / 2]);
    return 0;
}
