#include "upgrade/CWebGrab.h"

#include "upgrade/DownloadRun.h"

#include "foundation/LangLine.h"
#include "foundation/MessagePump.h"

#include <QLabel>
#include <QProgressBar>
#include <QSystemTrayIcon>

#include <thread>

namespace LiveUpdate {
namespace {
// The transfer hands the data over in pieces of at most this size; the rate check and the
// waiting events run after each. Small enough for a fine speed limit, large enough that a
// big file arrives at the speed of the connection.
constexpr long kReadSize = 64 * 1024;
constexpr auto kRateCheckPause = std::chrono::milliseconds(50);
// Tooltips of the notification area hold no more.
constexpr qsizetype kTooltipLength = 63;

QString WithoutEscapedUnderscores(const QString& url)
{
    return QString(url).replace(u"!_"_qs, u"_"_qs);
}
} // namespace

CWebGrab::CWebGrab()
{
    m_transfer.SetReadSize(kReadSize);
    m_transfer.SetLineSource(&LangLine);
    m_transfer.SetStatusListener([this](const QString& line) { ShowStatus(line); });
}

void CWebGrab::SetForceReload(BOOL reload)
{
    m_transfer.SetForceReload(reload);
}

void CWebGrab::SetProxy(const QString& server, WORD port, BOOL use)
{
    m_transfer.SetProxy(&server, port, use);
}

void CWebGrab::SetStallTimeout(DWORD milliseconds)
{
    m_transfer.SetReceiveTimeout(milliseconds);
}

BOOL CWebGrab::OpenSession(const QString& agent, QLabel* statusWindow)
{
    m_statusWindow = statusWindow;
    return m_transfer.OpenSession(agent, nullptr);
}

void CWebGrab::ShowStatus(const QString& text)
{
    m_statusText = text;
    if (m_statusWindow) {
        m_statusWindow->setText(text);
        m_statusWindow->repaint();
    }
}

BOOL CWebGrab::GetFile(const QString& url, std::string& out, const QString& agent, QLabel* statusWindow,
                       QProgressBar* progressBar, const QString& displayName, LONG expectedSize, LONG speedLimit)
{
    out.clear();
    if (statusWindow)
        m_statusWindow = statusWindow;
    DownloadRun& run = DownloadRun::Current();
    // The file is held in memory at the length announced: more than the list says it has is
    // refused before anything is kept.
    m_transfer.SetMaxFileSize(expectedSize > 0 ? expectedSize : 0);
    m_start = std::chrono::steady_clock::now();
    m_rate = 0;
    qint64 counted = 0;
    m_transfer.SetProgressHook([&](qint64 done, qint64) {
        if (progressBar) {
            run.received += double(done - counted);
            counted = done;
            progressBar->setRange(0, 100);
            progressBar->setValue(run.total > 0 ? int(run.received / run.total * 100) : 0);
            PumpMessages();
        }
        return CheckRate(done, displayName, expectedSize, speedLimit);
    });
    const int result = m_transfer.DownloadToBuffer(WithoutEscapedUnderscores(url), out, agent, nullptr, 0);
    m_transfer.SetProgressHook({});
    m_transfer.SetMaxFileSize(0);
    if (result == ::CWebGrab::Cancelled) {
        if (progressBar)
            progressBar->setValue(0);
        return FALSE;
    }
    // Servers must announce the length: without it a cut transfer cannot be told.
    const qint64 announced = m_transfer.LastContentLength();
    if (result != ::CWebGrab::Complete || announced < 0)
        return FALSE;
    ShowStatus(QString());
    return qint64(out.size()) == announced ? TRUE : FALSE;
}

bool CWebGrab::CheckRate(qint64 received, const QString& displayName, LONG expectedSize, LONG speedLimit)
{
    const DownloadRun& run = DownloadRun::Current();
    while (true) {
        if (run.abort)
            return false;
        const qint64 seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_start).count();
        // Within the first second the byte count stands for the rate, so a limited
        // transfer pauses as soon as more bytes than the limit's number arrived.
        m_rate = seconds > 0 ? double(received) / 1024 / double(seconds) : double(received);
        PumpMessages();
        LONG limit = run.background ? run.backgroundLimit : speedLimit;
        if (run.background && speedLimit > 0 && speedLimit < limit)
            limit = speedLimit;
        if (limit <= 0 || m_rate <= double(limit)) {
            if (run.background && !displayName.isEmpty())
                ShowBackgroundProgress(received, displayName, expectedSize, seconds);
            return true;
        }
        std::this_thread::sleep_for(kRateCheckPause);
    }
}

void CWebGrab::ShowBackgroundProgress(qint64 received, const QString& displayName, LONG expectedSize, qint64 seconds)
{
    DownloadRun& run = DownloadRun::Current();
    const double percent = double(received + 1) / (double(expectedSize) + 1) * 100;
    const QString rate = seconds >= 1 && m_rate != 0
        ? u"\n"_qs + QString::number(m_rate, 'f', 2) + u' ' + LangLine(1316)
        : QString();
    const QString progress = displayName + u" - "_qs + QString::number(percent, 'f', 1) + u'%' + rate;
    run.progressText = progress;
    if (run.trayIcon)
        run.trayIcon->setToolTip((LangLine(1441) + u'\n' + progress).left(kTooltipLength));
}

BOOL CWebGrab::QueryFileInfo(const QString& url, QString& lastModified, LONG& contentLength, LONG& statusCode,
                             const QString& agent, QLabel* statusWindow)
{
    if (statusWindow)
        m_statusWindow = statusWindow;
    return m_transfer.QueryFileInfo(WithoutEscapedUnderscores(url), lastModified, contentLength, statusCode, agent,
                                    nullptr);
}

void ApplyProxySettings(CWebGrab& grab)
{
    grab.Transfer().LoadProxySettings();
}

} // namespace LiveUpdate
