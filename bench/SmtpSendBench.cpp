// Builds a message with a 25 MB attachment and sends it through exim on loopback: prints the
// throughput and the peak memory the build and send took, as a multiple of the attachment.
#include "mail/smtp/MimeMessageBuilder.h"
#include "mail/smtp/SmtpSession.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {
// Resident and peak resident memory of this process, in bytes.
void MemoryNow(long& resident, long& peak)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            resident = std::stol(line.substr(6)) * 1024;
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stol(line.substr(6)) * 1024;
    }
}
} // namespace

int main()
{
    constexpr qint64 kSize = 25 * 1024 * 1024;
    QTemporaryDir folder;
    TestCertificates certificates;
    if (!folder.isValid() || !certificates.Create(folder.filePath("certs").toStdString()))
        return 1;
    setenv("SSL_CERT_FILE", certificates.CaFile().c_str(), 1);
    SmtpTestServer server;
    if (!server.Start(certificates)) {
        std::fprintf(stderr, "exim did not start: %s\n", server.LogText().c_str());
        return 1;
    }
    const QString path = folder.filePath("attachment.bin");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, 0);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 31) ^ (i >> 8));
        for (qint64 written = 0; written < kSize; written += block.size())
            file.write(block);
    }
    // Reset the peak so that only the build and the send count.
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = 0, peakBefore = 0;
    MemoryNow(before, peakBefore);

    QElapsedTimer timer;
    timer.start();
    SmtpSession session;
    const QStringList attachments{path};
    const int sent = session.SendMail(&attachments, nullptr, EmailAddressPair("sender@localhost"), "anna@localhost",
                                      "", "", "Large attachment", "See the attachment.\r\n", "localhost", 0, FALSE, "",
                                      "", {}, {}, FALSE, FALSE, "us-ascii", server.Port(), 0, FALSE, FALSE, QString());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    long after = 0, peak = 0;
    MemoryNow(after, peak);
    if (sent != 1) {
        std::fprintf(stderr, "send failed at %s: %s %s\n", session.GetFailedStep().toUtf8().constData(),
                     session.GetErrorText().toUtf8().constData(), session.GetLastServerReply().toUtf8().constData());
        return 1;
    }
    std::printf("bench smtp_send_throughput: %.1f MB/s (target >= 10)\n", double(kSize) / 1048576.0 / seconds);
    std::printf("bench smtp_peak_memory_ratio: %.2f ratio (target <= 4)\n", double(peak - before) / double(kSize));
    return 0;
}
