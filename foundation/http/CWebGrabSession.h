#pragma once
// One Internet session of the downloader on libcurl: the transfer handle with its
// connection cache, the agent name, the progress dialog that shows its status (if any) and
// the last status line. Everything runs on the thread that made the session.
#include "platform/WinTypes.h"

#include <QPointer>
#include <QString>

#include <functional>

typedef void CURL;
typedef void CURLM;
class CDownloadProgressDlg;

class CWebGrabSession {
public:
    // The connection events that the status lines report, numbered as the suite's status
    // lines have always been numbered.
    enum Status : DWORD {
        ResolvingName = 10,
        NameResolved = 11,
        ConnectingToServer = 20,
        ConnectedToServer = 21,
        SendingRequest = 30,
        RequestSent = 31,
        ReceivingResponse = 40,
        ResponseReceived = 41,
        ClosingConnection = 50,
        ConnectionClosed = 51,
        HandleCreated = 60,
        HandleClosing = 70,
        RequestComplete = 100,
    };

    // A null agent gives the default agent name. false from IsOpen when libcurl could not
    // make a handle.
    explicit CWebGrabSession(const QString& agent);
    ~CWebGrabSession();
    CWebGrabSession(const CWebGrabSession&) = delete;
    CWebGrabSession& operator=(const CWebGrabSession&) = delete;

    bool IsOpen() const { return m_easy && m_multi; }
    CURL* Easy() const { return m_easy; }
    CURLM* Multi() const { return m_multi; }
    const QByteArray& Agent() const { return m_agent; }

    // A null window leaves the one already set.
    void SetStatusWindow(CDownloadProgressDlg* window);
    // On a worker thread the status goes to a progress window of the dialog service
    // instead (its id; 0 for none).
    void SetStatusProgress(int progressId);
    // Receives every status line as it is shown (none: an empty function).
    void SetStatusListener(std::function<void(const QString&)> listener) { m_statusListener = std::move(listener); }
    CDownloadProgressDlg* StatusWindow() const { return m_statusWindow; }
    const QString& StatusLine() const { return m_statusLine; }

    // The line of a connection event ("" for events that show none); info is the host
    // name where the event names one, infoLength the size of the event's data.
    static QString StatusText(DWORD status, const QString& info, DWORD infoLength);
    // Shows the event's line without handling any events.
    void OnStatusCallback(DWORD status, const QString& info, DWORD infoLength);

    // Stores the line and shows it in the status window. With pump the window's pending
    // events are handled next; false then when the user cancelled (the window is gone or
    // hidden).
    bool ShowStatus(const QString& line, bool pump);
    // Moves the bar to done / total when 0 < done <= total.
    void SetProgress(qint64 done, qint64 total);
    // Handles the pending events while a status window is up (or reports to the dialog
    // service's window); false when it was cancelled.
    bool Pump();
    bool HasStatusWindow() const { return m_statusWindow || m_progressId; }

private:
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    QByteArray m_agent;
    QPointer<CDownloadProgressDlg> m_statusWindow;
    // A window was set: its disappearance is a cancel.
    bool m_hadStatusWindow = false;
    int m_progressId = 0;
    int m_percent = 0;
    // The dialog service's window is told at most every so often: each report waits for
    // the GUI thread.
    qint64 m_lastReportMs = -1;
    QString m_statusLine;
    std::function<void(const QString&)> m_statusListener;
};
