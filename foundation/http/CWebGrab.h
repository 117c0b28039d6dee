#pragma once
// The downloader: fetches a whole file over http or https (redirects followed) into memory
// with an optional progress window, speed cap, proxy and receive time-out, or asks only
// for its Last-Modified and Content-Length. One object serves one task; its session opens
// at the first request and is reused by the later ones. Runs on the calling thread, which
// handles its events while a progress window is up.
#include "platform/WinTypes.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

class CDownloadProgressDlg;
class CWebGrabSession;

class CWebGrab {
public:
    enum Result { Cancelled = -1, Failed = 0, Complete = 1 };

    // Larger files are refused: the whole file is held in memory.
    static constexpr qint64 kMaxFileSize = qint64(256) << 20;
    // Receive time-out when none is set.
    static constexpr DWORD kDefaultReceiveTimeoutMs = 60000;

    CWebGrab();
    ~CWebGrab();
    CWebGrab(const CWebGrab&) = delete;
    CWebGrab& operator=(const CWebGrab&) = delete;

    // Closes any session and opens one for the agent (null: the default) and the window.
    BOOL OpenSession(const QString& agent, CDownloadProgressDlg* statusWindow);
    void CloseSession();

    // 0: the default.
    void SetReceiveTimeout(DWORD milliseconds) { m_receiveTimeoutMs = milliseconds; }
    // The server is kept only when given.
    void SetProxy(const QString* server, WORD port, BOOL use);
    // Asks every cache on the way for a fresh copy.
    void SetForceReload(BOOL reload) { m_forceReload = reload != FALSE; }
    // Reports the status to this progress window of the dialog service (for a caller on a
    // worker thread, which cannot own a window); 0 for none.
    void SetStatusProgress(int progressId) { m_progressId = progressId; }
    // Refuses a file announced or grown larger than this (at most kMaxFileSize) before
    // keeping any of it; 0 restores kMaxFileSize.
    void SetMaxFileSize(qint64 bytes) { m_maxFileSize = bytes > 0 ? std::min(bytes, kMaxFileSize) : kMaxFileSize; }
    // The largest piece of data handed over at once (libcurl's receive buffer size).
    void SetReadSize(long bytes) { m_readSize = bytes; }
    // Called after every piece of a download with the bytes so far and the announced length
    // (-1 without one); false cancels the download. It may wait, which slows the transfer.
    void SetProgressHook(std::function<bool(qint64 done, qint64 total)> hook) { m_progressHook = std::move(hook); }
    // Receives every status line as it is shown.
    void SetStatusListener(std::function<void(const QString&)> listener);
    // The text of a language line.
    using LineSource = std::function<QString(int)>;
    // The language lines of the status texts; without it the main program's lines.
    void SetLineSource(LineSource lines) { m_lineSource = std::move(lines); }
    // The Content-Length of the last answer, -1 when it had none.
    qint64 LastContentLength() const { return m_lastContentLength; }
    // The program's proxy values (main key "PROXY_USE", "PROXY_SERVER", "PROXY_PORT"); without
    // them the desktop's proxy environment (http_proxy, https_proxy, no_proxy) applies.
    void LoadProxySettings();

    // The session's last status line ("" without a session).
    QString GetErrorText() const;
    // 1 when the download set an error text, else 0.
    int HasError() const { return m_errorText.isEmpty() ? 0 : 1; }

    // Complete, Cancelled or Failed. A status of 400 or more, a body shorter than its
    // Content-Length and a file over kMaxFileSize fail. maxKBps above 0 caps the average
    // rate (1 KB = 1024 bytes).
    int DownloadToBuffer(const QString& url, std::string& buffer, const QString& agent,
                         CDownloadProgressDlg* statusWindow, LONG maxKBps);
    // TRUE when both headers came with a status below 400; code is then 0. Otherwise code
    // is the HTTP status, or the system's error number when no answer came.
    BOOL QueryFileInfo(const QString& url, QString& lastModified, LONG& size, LONG& code, const QString& agent,
                       CDownloadProgressDlg* statusWindow);

private:
    class Transfer;
    bool Prepare(const QString& agent, CDownloadProgressDlg* statusWindow);

    std::unique_ptr<CWebGrabSession> m_session;
    DWORD m_receiveTimeoutMs = 0;
    bool m_forceReload = false;
    int m_progressId = 0;
    qint64 m_maxFileSize = kMaxFileSize;
    long m_readSize = 0;
    qint64 m_lastContentLength = -1;
    std::function<bool(qint64, qint64)> m_progressHook;
    std::function<void(const QString&)> m_statusListener;
    LineSource m_lineSource;
    bool m_useProxy = false;
    WORD m_proxyPort = 0;
    QString m_proxyServer;
    QString m_errorText;
    // The transfer rate in KB/s that the status line shows.
    double m_rate = 0;
};
