#pragma once
// Sends one outgoing message to an SMTP server: builds its text (MimeMessageBuilder.h) or
// takes a ready one, and runs the dialogue on the caller's thread over plain TCP, STARTTLS
// or TLS from the first byte, with AUTH LOGIN or CRAM-MD5. With TLS asked for, a server that
// does not speak TLS at once is asked for STARTTLS; one whose certificate fails the check
// ends the send with the certificate's reason ("TLS"), never retried in the clear. A message
// counts as sent only when the server accepted its data.
#include "mail/smtp/EmailAddressPair.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <string>

class CTimeOutSocket;
class SmtpReplyReader;

class SmtpSession {
public:
    // Takes the network time-out of every mail-server dialogue (GetNetworkTimeoutMs).
    SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // The seconds each step of the dialogue may wait.
    int TimeoutSeconds() const { return m_timeoutSeconds; }
    void SetKeepAlive(BOOL keepAlive) { m_keepAlive = keepAlive; }
    void SetStatusWindow(HWND window) { m_statusWindow = window; }

    // 1 sent, 0 failed. To, Cc and Bcc are address texts (ParseAddressList); the Bcc
    // header is never written.
    int SendMail(const QStringList* attachments, const QStringList* inlineFiles, const EmailAddressPair& sender,
                 const QString& to, const QString& cc, const QString& bcc, const QString& subject, const QString& body,
                 const QString& server, HWND statusWindow, BOOL authenticate, const QString& user,
                 const QString& password, const EmailAddressPair& replyTo, const EmailAddressPair& from, BOOL html,
                 BOOL plainTextOnly, const QString& charset, int port, int priority, BOOL cramMd5Allowed, BOOL tls,
                 const QString& notificationAddress);
    // The same with ready name/address lists for To, Cc and Bcc.
    int SendMailToAddresses(const QStringList* attachments, const QStringList* inlineFiles,
                            const EmailAddressPair& sender, const QStringList& to, const QStringList& cc,
                            const QStringList& bcc, const QString& subject, const QString& body, const QString& server,
                            HWND statusWindow, BOOL authenticate, const QString& user, const QString& password,
                            const EmailAddressPair& replyTo, const EmailAddressPair& from, BOOL html,
                            BOOL plainTextOnly, const QString& charset, int port, int priority, BOOL cramMd5Allowed,
                            BOOL tls, const QString& notificationAddress);
    // Runs the dialogue on a ready message text; 1 when the server accepted the data.
    int Deliver(const QString& message, const QStringList& recipients, const EmailAddressPair& sender,
                const QString& server, HWND statusWindow, BOOL authenticate, const QString& user,
                const QString& password, int port, BOOL cramMd5Allowed, BOOL tls);

    // Callable from any thread: ends the running dialogue's wait at once, and every later
    // dialogue of this session.
    void Cancel();

    // The system text of the last socket error (empty when a reply was refused).
    const QString& GetErrorText() const { return m_errorText; }
    // The reply that was refused, or the refused greeting.
    const QString& GetLastServerReply() const { return m_lastServerReply; }
    // The step of the dialogue that failed ("connect", "TLS", "greeting", "EHLO", "STARTTLS",
    // "AUTH", "MAIL FROM", "RCPT TO", "DATA", "end of data"...); empty after a success.
    const QString& GetFailedStep() const { return m_failedStep; }
    // The message text as handed to DATA, in the system code page.
    std::string GetSentText() const;

private:
    enum class Expect { Nothing, Positive, Intermediate };

    // One step: sends the command (when given) and reads one whole reply. false with the
    // error text or the last server reply set, and the step named.
    bool SendCommand(const std::string* command, CTimeOutSocket& socket, SmtpReplyReader& reader,
                     Expect expect, const QString& step, std::string* reply);
    bool SendRaw(CTimeOutSocket& socket, const std::string& bytes, const QString& step);
    bool PrepareSocket(CTimeOutSocket& socket);
    bool ConnectSocket(CTimeOutSocket& socket, const QString& server, int port);
    bool Authenticate(CTimeOutSocket& socket, SmtpReplyReader& reader, std::string& capabilities,
                      const QString& user, const QString& password, BOOL cramMd5Allowed);
    bool SendData(CTimeOutSocket& socket, SmtpReplyReader& reader, const QString& message);
    void FailSocket(const QString& step);
    // Reports to the status window; true when the user cancelled.
    bool Report(const QString& text, int value);
    void SetActiveSocket(CTimeOutSocket* socket);

    QString m_errorText;
    QString m_lastServerReply;
    QString m_failedStep;
    QString m_sentMessage;
    BOOL m_keepAlive = FALSE;
    HWND m_statusWindow = 0;
    HWND m_reportWindow = 0;
    int m_timeoutSeconds = 30;
    std::mutex m_socketLock;
    CTimeOutSocket* m_activeSocket = nullptr;
    bool m_cancelRequested = false;
};

// Turns an address text into addresses: ";" counts as ",", items are trimmed, and an item
// is taken when it is longer than 2 characters with exactly one "@" and no blank. Without
// refused, bad items are skipped and the result is TRUE; with it, the first bad item
// (other than an empty last one) is copied there and the parse stops with FALSE.
BOOL ParseAddressList(QStringList& addresses, const QString& text, QString* refused);
// Sends WM_WAIT_PROGRESS to the window and gives its answer (non-zero: cancelled), then lets
// pending messages run; 0 without a window.
int ReportSendProgress(HWND statusWindow, const QString& text, int value);
// The system's text for a socket or TLS error code, without line breaks; empty for 0 or
// an unknown code.
QString GetSystemErrorText(int errorCode);
