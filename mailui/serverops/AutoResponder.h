#pragma once
// The automatic responder: new messages of accounts with the responder on are offered by
// the mail check; those that deserve an answer are queued with their account, and one
// responder thread asks the user about each (the question closes itself as Yes) and sends
// a plain-text reply from that account's SMTP server. "auto_responder.log" keeps every
// answered message and "auto_responder_emails.log" every answered sender, so nothing is
// answered twice. Automated mail (RFC 3834) and the account's own messages are never
// answered, so two responders cannot answer each other.
#include "mail/accounts/MAILDETAILS.h"
#include "platform/WinTypes.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class AutoResponder {
public:
    static AutoResponder& Instance();
    ~AutoResponder();

    // Worker thread: decides, logs and queues; the thread runs only while replies wait.
    void QueueAutoResponse(const MAILDETAILS& record, int account);
    // Until the queue is empty and the thread has ended, at most timeoutMs; true when so.
    bool WaitUntilIdle(int timeoutMs);

private:
    struct QueuedReply {
        MAILDETAILS record;
        int account;
    };
    AutoResponder() = default;
    void AutoResponderThreadProc();

    std::mutex m_lock;
    std::condition_variable m_idle;
    std::vector<QueuedReply> m_queue;
    bool m_running = false;
    std::thread m_thread;
};

// The key of the message in "auto_responder.log": its "message-id:" header line,
// lower-cased, with its CR LF; without one "from|subject|date\r\n".
std::string AutoResponseLogKey(const MAILDETAILS& record, bool& hasMessageId);
// The logs, in the temporary-files folder. TRUE when the message (or sender) was answered
// already; otherwise it is recorded now. A message without a Message-ID counts as answered
// (the user is told).
BOOL IsAlreadyAnswered(const MAILDETAILS& record, const QString& logName);
BOOL IsSenderAlreadyAnswered(const MAILDETAILS& record, const QString& logName);
// RFC 3834: Auto-Submitted other than "no", Precedence bulk, junk or list, an empty
// Return-Path, or a mailer daemon as sender.
bool IsAutomatedMessage(const MAILDETAILS& record);

BOOL SendAutoMessage(const QString& to, const QString& body, const QString& fromAddress, const QString& smtpServer,
                     const QString& subject, QString& lastReply, const QString& replyTo, const QString& fromHeader,
                     BOOL authenticate, const QString& user, const QString& password, int port, BOOL tls);
BOOL ConfirmAndSendAutoMessage(const QString& to, const QString& body, const QString& fromAddress,
                               const QString& smtpServer, const QString& subject, const QString& replyTo,
                               const QString& fromHeader, BOOL authenticate, const QString& user,
                               const QString& password, int port, BOOL tls);
