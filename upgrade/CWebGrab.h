#pragma once
// Upgrade's downloader: one file over http or https into memory on the user-interface
// thread, on the suite's transfer layer. It shows the transfer's status on a status line,
// moves the run's progress bar, holds the transfer under the speed limit that applies
// (the entry's, and in background runs the user's), shows background progress in the tray
// and stops when the run is aborted. Waiting events are handled between reads.
#include "foundation/http/CWebGrab.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <string>

class QLabel;
class QProgressBar;

namespace LiveUpdate {

class CWebGrab {
public:
    CWebGrab();

    // Every request asks the caches on the way for a fresh copy.
    void SetForceReload(BOOL reload);
    void SetProxy(const QString& server, WORD port, BOOL use);
    // A transfer that brings no data for this long fails (60 s unless set).
    void SetStallTimeout(DWORD milliseconds);
    // Closes any session and opens one; TRUE when a session exists.
    BOOL OpenSession(const QString& agent, QLabel* statusWindow);

    // TRUE when the bytes received equal the Content-Length the server announced. A
    // missing Content-Length fails, and so does one above expectedSize (when above 0)
    // before anything is kept. "!_" in the address is asked for as "_". speedLimit is the
    // entry's limit in kb/s (0: none).
    BOOL GetFile(const QString& url, std::string& out, const QString& agent, QLabel* statusWindow,
                 QProgressBar* progressBar, const QString& displayName, LONG expectedSize, LONG speedLimit);
    // Only the headers: TRUE unless the request failed or answered with an error.
    BOOL QueryFileInfo(const QString& url, QString& lastModified, LONG& contentLength, LONG& statusCode,
                       const QString& agent, QLabel* statusWindow);

    // The Content-Length of the last answer, -1 without one.
    qint64 AnnouncedLength() const { return m_transfer.LastContentLength(); }
    // The transfer rate in kb/s of the running or last download.
    double Rate() const { return m_rate; }
    const QString& StatusText() const { return m_statusText; }
    // The transfer layer with this downloader's session and settings.
    ::CWebGrab& Transfer() { return m_transfer; }

private:
    void ShowStatus(const QString& text);
    // Waits until the rate is within the limit; false when the run was aborted.
    bool CheckRate(qint64 received, const QString& displayName, LONG expectedSize, LONG speedLimit);
    void ShowBackgroundProgress(qint64 received, const QString& displayName, LONG expectedSize, qint64 seconds);

    ::CWebGrab m_transfer;
    QPointer<QLabel> m_statusWindow;
    QString m_statusText;
    std::chrono::steady_clock::time_point m_start;
    double m_rate = 0;
};

// The program's proxy values ("PROXY_USE", "PROXY_SERVER", "PROXY_PORT") for the grab.
void ApplyProxySettings(CWebGrab& grab);

} // namespace LiveUpdate
