/*
 * Sends automatic replies to incoming mail. QueueAutoResponse runs the checks on the caller's
 * thread, from the settings and the ignore list to the two logs, and queues what passes. A single
 * worker thread takes the replies, asks the user through a box that closes itself, and sends them
 * by SMTP. The queue and m_running are shared under m_lock; the worker ends when the queue is
 * empty and the next message starts a new one.
 */
#include "mailui/serverops/AutoResponder.h"

#include "foundation/DataFolders.h"
#include "foundation/LangLine.h"
#include "foundation/RegistryAccess.h"
#include "foundation/controls/CMessageBox.h"
#include "mail/accounts/CEmailRawMessage.h"
#include "mail/accounts/EmailAccountList.h"
#include "mail/filters/FillMailDetails.h"
#include "mail/smtp/EmailAddressPair.h"
#include "mail/smtp/SmtpSession.h"
#include "mail/store/CEmailHelperClient.h"
#include "mail/store/MailFolders.h"
#include "mailui/serverops/BuildReplySubject.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/MessageBoxRequest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <chrono>

namespace {

const QString kAnsweredLog = QStringLiteral("auto_responder.log");
const QString kSendersLog = QStringLiteral("auto_responder_emails.log");
// Counted in bytes of the log, not in senders.
constexpr qint64 kSendersLogKept = 50000;
constexpr int kNoMessageIdSeconds = 120;
constexpr int kQuestionSeconds = 60;
constexpr int kErrorSeconds = 30;
constexpr int kRetryPauseMs = 2000;

LONG AccountsInt(LPCWSTR name)
{
    return ReadRegInt(name, 0, EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER);
}

QString LogPath(const QString& logName)
{
    return QDir(QString::fromUtf16(GetTempFilesFolder())).filePath(logName);
}

QString ProductWebPage()
{
    const QString value = GetRegString(u"Product_web_page", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).trimmed();
    return value.isEmpty() ? QStringLiteral(CALVORO_WEB_SITE) : value;
}

// The addresses of the ignore list, lower-cased: any run of characters between blanks,
// commas, semicolons or line ends.
bool IsIgnored(const QString& address)
{
    // A sender without an address cannot be answered, so it counts as ignored.
    if (address.isEmpty())
        return true;
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList ignored =
        GetRegString(u"AUTO_RESPONDER_IGONORE_LIST", EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER)
            .toLower()
            .split(separators, Qt::SkipEmptyParts);
    for (QString entry : ignored) {
        // "Name <address>" entries name their address between the brackets.
        entry.remove(u'<').remove(u'>');
        if (entry == address)
            return true;
    }
    return false;
}

// A box through the dialog service, closing itself after seconds.
int Box(const QString& text, const QString& caption, UINT type, const QString& dontShowText, const QString& dontShowValue,
        int seconds)
{
    MessageBoxRequest box;
    box.text = text;
    box.caption = caption;
    box.type = type;
    box.dontShowText = dontShowText;
    if (!dontShowValue.isEmpty()) {
        box.dontShowKey = QString::fromUtf16(CMessageBox::CONFIRMATIONS_KEY);
        box.dontShowValue = dontShowValue;
    }
    box.autoCloseSeconds = seconds;
    return DialogService::MessageBox(box);
}

QString NoticeText(int line, const QString& to, const QString& body)
{
    // All values are put in by one call, so a %1 inside the body stays text and is not replaced in
    // turn.
    return QStringLiteral("%1\r\n%2 %3\r\n\r\n%4").arg(LangLine(line), LangLine(990), to, body);
}

} // namespace

AutoResponder& AutoResponder::Instance()
{
    static AutoResponder responder;
    return responder;
}

AutoResponder::~AutoResponder()
{
    // Destroying a thread that was not joined ends the program. The join waits until the worker
    // has emptied its queue.
    if (m_thread.joinable())
        m_thread.join();
}

bool IsAutomatedMessage(const MAILDETAILS& record)
{
    CEmailRawMessage raw;
    // The stored header has no blank line at its end, so one is added to close the header section.
    raw.Attach(record.sRawHeader + "\r\n\r\n");
    const QString autoSubmitted = raw.GetHeaderField("Auto-Submitted").toLower();
    // "no" marks a message written by a person; other values, such as auto-replied, mark one that
    // must not be answered, or two responders could write to each other without end.
    if (!autoSubmitted.isEmpty() && !autoSubmitted.startsWith(QStringLiteral("no")))
        return true;
    const QString precedence = raw.GetHeaderField("Precedence").toLower();
    if (precedence == QStringLiteral("bulk") || precedence == QStringLiteral("junk") ||
        precedence == QStringLiteral("list"))
        return true;
    QString returnPath = raw.GetHeaderField("Return-Path");
    // An empty return path is how bounces are sent. Blanks are removed first, so "< >" matches as
    // well.
    if (returnPath.remove(u' ') == QStringLiteral("<>"))
        return true;
    for (const QString& sender : {raw.GetFrom(), record.sFrom, raw.GetHeaderField("Sender")})
        if (sender.contains(QStringLiteral("mailer-daemon"), Qt::CaseInsensitive))
            return true;
    return false;
}

std::string AutoResponseLogKey(const MAILDETAILS& record, bool& hasMessageId)
{
    std::string header = record.sRawHeader;
    // Only A to Z change, so the key does not depend on the locale and other bytes stay as they
    // are. Ids that differ only in case give the same key.
    std::transform(header.begin(), header.end(), header.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    // The field at the start of a line, not the tail of another field's name.
    size_t at = header.rfind("message-id:", 0) == 0 ? 0 : header.find("\nmessage-id:");
    // The search found the line break before the field; the key starts one character later. "From:
    // a\r\nMessage-ID: <X@y>\r\nTo: b" gives "message-id: <x@y>\r\n".
    if (at != std::string::npos && at != 0)
        ++at;
    hasMessageId = at != std::string::npos;
    if (hasMessageId) {
        const size_t end = header.find("\r\n", at);
        // A field that ends the header without a line end gets one, so the key is the same
        // wherever the field stands.
        return end == std::string::npos ? header.substr(at) + "\r\n" : header.substr(at, end + 2 - at);
    }
    // Without an id, sender, subject and date together identify the message.
    return ToSystemCodePage(QStringLiteral("%1|%2|%3\r\n").arg(record.sFromRaw, record.sSubject, record.sDateText));
}

BOOL IsAlreadyAnswered(const MAILDETAILS& record, const QString& logName)
{
    bool hasMessageId = false;
    const std::string key = AutoResponseLogKey(record, hasMessageId);
    const QString path = LogPath(logName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile log(path);
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray text = log.readAll();
        // The key ends in CR LF, so it cannot match the mere beginning of a longer line.
        log.close();
        // Whole keys only: each starts a line of the log.
        const QByteArray entry = QByteArray::fromStdString(key);
        if (text.startsWith(entry) || text.contains("\n" + entry))
            return TRUE;
    }
    // Logged before anything is sent: a message whose reply fails or is declined is not tried
    // again.
    AppendToFile(path, QByteArray::fromStdString(key));
    // A message without an id is reported as answered and so gets no reply. Its key is in the log
    // by now, so the warning does not come up again for the same message.
    if (!hasMessageId) {
        Box(LangLine(517), LangLine(23), MB_OK | MB_ICONWARNING, LangLine(427), QString(), kNoMessageIdSeconds);
        return TRUE;
    }
    return FALSE;
}

BOOL IsSenderAlreadyAnswered(const MAILDETAILS& record, const QString& logName)
{
    if (record.sFrom.size() < 5 || !record.sFrom.contains(u'@'))
        return FALSE;
    const QString path = LogPath(logName);
    QByteArray text;
    QFile log(path);
    if (log.open(QIODevice::ReadOnly)) {
        // The newest senders stand first, so reading only the start of the log drops the oldest
        // ones and keeps the file from growing without limit.
        text = log.read(kSendersLogKept).toLower();
        log.close();
    }
    // The whole sender text is compared, including a display name if it has one.
    const QByteArray sender = QByteArray::fromStdString(ToSystemCodePage(record.sFrom.toLower()));
    // Whole lines only: "ann@x.org" is not answered because "joann@x.org" was.
    for (const QByteArray& line : text.split('\n'))
        if (line.endsWith('\r') ? line.chopped(1) == sender : line == sender)
            return TRUE;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file is written anew with this sender in front of the part that was read.
    WriteFileWhole(path, sender + "\r\n" + text, false);
    return FALSE;
}

void AutoResponder::QueueAutoResponse(const MAILDETAILS& record, int account)
{
    if (!AccountsInt(u"_AUTO_RESPONDER_ENABLED"))
        return;
    EmailAccountSettings settings;
    if (!TheAccountList().GetAccount(account, settings))
        return;
    CEmailHelperClient helper;
    const QString address = helper.GetBareAddress(record.sFrom).toLower();
    // Mail from the account's own address is skipped, since the reply would arrive here and ask
    // for another.
    if (IsIgnored(address) || address == helper.GetBareAddress(settings.sEmail).toLower() ||
        IsAutomatedMessage(record))
        return;
    // The two log checks also record the message and the sender, so they come last: a message
    // turned down earlier must leave no entry.
    if (IsAlreadyAnswered(record, kAnsweredLog))
        return;
    if (!AccountsInt(u"AUTO_RESPONDER_send_mul_resp_to_one_sender") && IsSenderAlreadyAnswered(record, kSendersLog))
        return;
    std::lock_guard guard(m_lock);
    m_queue.push_back({record, account});
    // One thread answers a burst one reply after the other.
    if (m_running)
        return;
    // The earlier worker has finished but must be joined before m_thread is assigned, or the
    // program ends. It set m_running to false under the lock and does not take the lock again, so
    // joining with the lock held cannot block for good.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread starts, so that the next caller adds to the queue and starts no second
    // worker.
    m_running = true;
    m_thread = std::thread([this] { AutoResponderThreadProc(); });
}

bool AutoResponder::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock guard(m_lock);
    // Returns true at once when no worker is running and false when the time runs out first.
    return m_idle.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return !m_running; });
}

void AutoResponder::AutoResponderThreadProc()
{
    for (;;) {
        QueuedReply reply;
        {
            std::lock_guard guard(m_lock);
            // The empty check and the change of m_running share one lock. Otherwise a reply queued
            // between them would find a worker that is about to leave, and would stay in the
            // queue.
            if (m_queue.empty()) {
                m_running = false;
                m_idle.notify_all();
                return;
            }
            // Taken from the back, so the newest message is answered first.
            reply = std::move(m_queue.back());
            m_queue.pop_back();
        }
        // The reply goes out from the account the message came to.
        EmailAccountSettings account;
        // The account may have been removed since the message was queued; its reply is then
        // dropped.
        if (!TheAccountList().GetAccount(reply.account, account))
            continue;
        CEmailHelperClient helper;
        const QString to = GetSenderAddress(reply.record, helper);
        if (!to.contains(u'@'))
            continue;
        const QString subject = BuildReplySubject(reply.record.sSubject, FALSE);
        const QString body =
            QStringLiteral("\r\n") + GetRegString(u"AutoResponserMessage", EMAIL_ACCOUNTS_KEY, HKEY_CURRENT_USER) +
            QStringLiteral("\r\n\r\nThis message was auto-generated by Calvoro: ") + ProductWebPage();
        // The empty reply-to and from texts make SendAutoMessage use the account's own address for
        // both.
        ConfirmAndSendAutoMessage(to, body, account.sEmail, account.sSMTPserver, subject, QString(), QString(),
                                  account.SMTPAuthentication_enable, account.SMTPAuthentication_user,
                                  account.SMTP_passwd, account.iSMTPPort, account.bUseSslForSmtp);
    }
}

BOOL ConfirmAndSendAutoMessage(const QString& to, const QString& body, const QString& fromAddress,
                               const QString& smtpServer, const QString& subject, const QString& replyTo,
                               const QString& fromHeader, BOOL authenticate, const QString& user,
                               const QString& password, int port, BOOL tls)
{
    // Only a No stops the reply. Any other result goes on to send, so the answer does not depend
    // on somebody sitting at the screen.
    if (Box(NoticeText(587, to, body), LangLine(403), MB_YESNO | MB_ICONQUESTION, LangLine(429),
            QStringLiteral("DONT_SHOW_auto_response_ask_if_cancel"), kQuestionSeconds) == IDNO)
        return FALSE;
    QString lastReply;
    if (SendAutoMessage(to, body, fromAddress, smtpServer, subject, lastReply, replyTo, fromHeader, authenticate, user,
                        password, port, tls)) {
        Box(NoticeText(588, to, body), LangLine(404), MB_OK | MB_ICONINFORMATION, LangLine(427),
            QStringLiteral("DONT_SHOW_auto_response_succes_message"), kQuestionSeconds);
        return TRUE;
    }
    Box(QStringLiteral("%1\n\n%2 %3\n%4 %5\n%6 %7\n\n%8%9")
            .arg(LangLine(1213), LangLine(990), to, LangLine(108), fromAddress, LangLine(126), smtpServer,
                 LangLine(440), lastReply),
        LangLine(45), MB_OK | MB_ICONERROR, LangLine(428), QStringLiteral("_Setup_mobile_DONOT_ShowErrors"), kErrorSeconds);
    return FALSE;
}

BOOL SendAutoMessage(const QString& to, const QString& body, const QString& fromAddress, const QString& smtpServer,
                     const QString& subject, QString& lastReply, const QString& replyTo, const QString& fromHeader,
                     BOOL authenticate, const QString& user, const QString& password, int port, BOOL tls)
{
    SmtpSession session;
    const QString fromText = fromHeader.isEmpty() ? fromAddress : fromHeader;
    const QString replyText = replyTo.isEmpty() ? fromAddress : replyTo;
    // Only the result 1 means the mail was sent; any other value counts as a failure.
    if (session.SendMail(nullptr, nullptr, EmailAddressPair(fromAddress), to, QString(), QString(), subject, body,
                         smtpServer, 0, authenticate, user, password, EmailAddressPair(replyText),
                         EmailAddressPair(fromText), FALSE, TRUE, LangLine(1319), port, 0, FALSE, tls, QString()) == 1)
        return TRUE;
    // The server's own words are preferred; the session's error text serves when the server said
    // nothing, as when no connection was made.
    lastReply = session.GetLastServerReply().isEmpty() ? session.GetErrorText() : session.GetLastServerReply();
    // The pause comes only after a failure and holds up the caller: the error box and the next
    // queued reply wait two seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
    return FALSE;
}
