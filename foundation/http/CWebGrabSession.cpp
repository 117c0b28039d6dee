/*
 * Owns a pair of libcurl handles, lends them out through its accessors, and turns connection
 * events and byte counts into one status line and one percentage. Lines pass through ShowStatus,
 * which stores them before the window and the listener see them. Pump then answers whether the
 * work may go on, asking either the dialog service's progress window, which gets the stored line
 * and percentage, or the status window.
 */
#include "foundation/http/CWebGrabSession.h"

#include "foundation/http/CDownloadProgressDlg.h"

#include "platform/DialogService.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <chrono>

namespace {
constexpr qint64 kReportIntervalMs = 100;

// libcurl is set up once for the process, before the first handle.
void EnsureCurlInitialised()
{
    // The initialisation of a local static runs once even when several threads make their first
    // session together.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}
} // namespace

// Just a null agent gets the default name; an empty one that is not null stays empty.
CWebGrabSession::CWebGrabSession(const QString& agent)
    : m_agent(agent.isNull() ? QByteArray("Calvoro") : agent.toLatin1())
{
    EnsureCurlInitialised();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
}

CWebGrabSession::~CWebGrabSession()
{
    // The handle closes its cached connections, which reports them on the status line.
    if (m_easy)
        curl_easy_cleanup(m_easy);
    if (m_multi)
        curl_multi_cleanup(m_multi);
}

void CWebGrabSession::SetStatusWindow(CDownloadProgressDlg* window)
{
    if (!window)
        return;
    m_statusWindow = window;
    // The guarded pointer turns null by itself when the dialog is destroyed, so this flag is what
    // lets Pump tell a closed window from one that was never set.
    m_hadStatusWindow = true;
}

void CWebGrabSession::SetStatusProgress(int progressId)
{
    m_progressId = progressId;
}

QString CWebGrabSession::StatusText(DWORD status, const QString& info, DWORD infoLength)
{
    switch (status) {
    case ResolvingName:
        return u"Resolving name for "_qs + info;
    case NameResolved:
        return u"Resolved name for "_qs + info;
    case ConnectingToServer:
        return u"Connecting to socket address "_qs;
    case ConnectedToServer:
        return u"Connected to socket address"_qs;
    case SendingRequest:
        return u"Sending request..."_qs;
    case RequestSent:
        return u"Request sent"_qs;
    case ReceivingResponse:
    case ResponseReceived:
    case HandleCreated:
    case HandleClosing:
        return {};
    case ClosingConnection:
        return u"Closing the connection to the server"_qs;
    case ConnectionClosed:
        return u"Connection to the server closed"_qs;
    case RequestComplete:
        // The event's data is the result and the error code when it carries both.
        return infoLength == 8 ? u"Request complete, dwResult = "_qs + info : u"Request complete"_qs;
    default:
        return u"Unknown status: %1"_qs.arg(status);
    }
}

void CWebGrabSession::OnStatusCallback(DWORD status, const QString& info, DWORD infoLength)
{
    const QString line = StatusText(status, info, infoLength);
    if (!line.isEmpty())
        ShowStatus(line, false);
}

bool CWebGrabSession::ShowStatus(const QString& line, bool pump)
{
    m_statusLine = line.left(511);
    if (m_statusWindow)
        m_statusWindow->SetStatusText(m_statusLine);
    if (m_statusListener)
        m_statusListener(m_statusLine);
    return pump ? Pump() : true;
}

void CWebGrabSession::SetProgress(qint64 done, qint64 total)
{
    // An unknown total of -1 also ends here, since done is then larger, so the division below has
    // a total of at least 1.
    if (done <= 0 || done > total)
        return;
    // Adding 0.5 rounds to the nearest percent: 2 of 3 bytes give 66.67 + 0.5, cut to 67.
    m_percent = int(double(done) * 100 / double(total) + 0.5);
    if (m_statusWindow)
        m_statusWindow->SetProgress(m_percent);
}

bool CWebGrabSession::Pump()
{
    if (m_progressId) {
        const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        // Within 100 ms of the last report the answer is to go on, so a cancel is noticed at a
        // later report. The starting value -1 lets the first call through.
        if (m_lastReportMs >= 0 && now - m_lastReportMs < kReportIntervalMs)
            return true;
        m_lastReportMs = now;
        return !DialogService::UpdateProgress(m_progressId, m_statusLine, m_percent);
    }
    if (!m_hadStatusWindow)
        return true;
    if (m_statusWindow)
        QCoreApplication::processEvents();
    // Handling events can close or destroy the dialog, so the pointer is tested again.
    return m_statusWindow && m_statusWindow->isVisible();
}
