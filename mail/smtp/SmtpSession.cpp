/*
 * Delivers a message over SMTP and keeps the details of a failure for the caller. SendMail turns
 * address texts into lists, SendMailToAddresses has the message built, and Deliver runs the
 * dialogue: connect, TLS, greeting, EHLO or HELO, login, envelope, data, QUIT. Commands whose
 * answer matters go through SendCommand, which waits for one whole reply. The failed step, error
 * text and last server reply stay in members until the next Deliver. Where the answer to a
 * progress report is checked, nonzero ends the delivery. Cancel reaches the socket through
 * m_activeSocket, guarded by m_socketLock.
 */
#include "mail/smtp/SmtpSession.h"

#include "foundation/CLang.h"
#include "foundation/CSslSocket.h"
#include "foundation/HostMessages.h"
#include "foundation/MessagePump.h"
#include "foundation/RegistryAccess.h"
#include "mail/accounts/GetNetworkTimeoutMs.h"
#include "mail/smtp/HeaderText.h"
#include "mail/smtp/MimeMessageBuilder.h"
#include "mail/smtp/SmtpDataPieces.h"
#include "mail/smtp/SmtpReplyReader.h"
#include "mail/smtp/WaitProgressInfo.h"
#include "foundation/Base64Codec.h"
#include "foundation/CramMd5.h"
#include "platform/CodePage.h"
#include "platform/Messaging.h"
#include "foundation/LangLine.h"

#include <QElapsedTimer>

#include <memory>
#include <sys/socket.h>
#include <thread>

namespace {

// Bytes handed to the socket at once in the data phase.
constexpr size_t kWriteSize = 64 * 1024;

// Deliver asks this after a failed first handshake. A status listed here ends the delivery;
// another one leads to a new connection and STARTTLS.
bool IsCertificateFailure(int status)
{
    return status == SEC_E_UNTRUSTED_ROOT || status == SEC_E_WRONG_PRINCIPAL || status == SEC_E_CERT_EXPIRED ||
           status == SEC_E_CERT_UNKNOWN;
}

// The first digit gives the class of a reply, so a multi-line "250-..." is judged by its first
// line. An empty reply matches nothing.
bool StartsWith(const std::string& reply, char code)
{
    return !reply.empty() && reply[0] == code;
}

} // namespace

SmtpSession::SmtpSession()
{
    // The division drops the fraction: 45500 ms gives 45 seconds.
    m_timeoutSeconds = GetNetworkTimeoutMs() / 1000;
}

// Once Deliver has returned, this is empty unless it succeeded: the text is cleared at the start
// and again when the data phase fails.
std::string SmtpSession::GetSentText() const
{
    return ToSystemCodePage(m_sentMessage);
}

// The lock keeps the socket usable during the call, because Deliver withdraws the pointer under
// the same lock before it closes the socket. The flag stays set for a socket that is registered
// later.
void SmtpSession::Cancel()
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    m_cancelRequested = true;
    if (m_activeSocket)
        m_activeSocket->Cancel();
}

void SmtpSession::SetActiveSocket(CTimeOutSocket* socket)
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    m_activeSocket = socket;
    // A cancel that came before the socket was there ends its first wait.
    if (m_activeSocket && m_cancelRequested)
        m_activeSocket->Cancel();
}

bool SmtpSession::Report(const QString& text, int value)
{
    return ReportSendProgress(m_reportWindow, text, value) != 0;
}

// Call this before anything else can change the last socket error, which is turned into text here.
void SmtpSession::FailSocket(const QString& step)
{
    m_failedStep = step;
    m_errorText = GetSystemErrorText(WSAGetLastError());
}

bool SmtpSession::SendRaw(CTimeOutSocket& socket, const std::string& bytes, const QString& step)
{
    // A partial write counts as a failure. Clearing the error first shows whether Send set one; if
    // it did not, a connection reset is put in its place so that FailSocket has something to
    // describe.
    WSASetLastError(0);
    if (socket.Send(bytes.data(), int(bytes.size())) == int(bytes.size()))
        return true;
    if (WSAGetLastError() == 0)
        WSASetLastError(WSAECONNRESET);
    FailSocket(step);
    return false;
}

// Sends the command, then waits for one whole reply. A null command sends nothing and only fetches
// a reply that is still due, such as the one after the message data. When the reply has the wrong
// class, step and reply are recorded, and the recorded reply later makes Deliver say QUIT.
bool SmtpSession::SendCommand(const std::string* command, CTimeOutSocket& socket, SmtpReplyReader& reader,
                              Expect expect, const QString& step, std::string* reply)
{
    std::this_thread::yield();
    if (command && !SendRaw(socket, *command, step))
        return false;
    std::string text;
    if (!reader.Read(text)) {
        if (WSAGetLastError() == 0) {
            // The server closed the connection: what it said last is the refusal.
            m_failedStep = step;
            m_lastServerReply = FromSystemCodePage(text);
            return false;
        }
        FailSocket(step);
        return false;
    }
    if (reply)
        *reply = text;
    // Positive wants 2xx and Intermediate 3xx; another value accepts what comes. After DATA, "354
    // go on" passes and "550 no" fails.
    const char wanted = expect == Expect::Positive ? '2' : expect == Expect::Intermediate ? '3' : 0;
    if (wanted && !StartsWith(text, wanted)) {
        m_failedStep = step;
        m_lastServerReply = FromSystemCodePage(text);
        return false;
    }
    return true;
}

// Runs before each connection, including the second one on the way to STARTTLS. Keep-alive is an
// option of the socket handle, so Create must come first. A failure to set it does not stop the
// delivery.
bool SmtpSession::PrepareSocket(CTimeOutSocket& socket)
{
    WSASetLastError(0);
    if (!socket.Create()) {
        FailSocket(QStringLiteral("connect"));
        return false;
    }
    socket.SetTimeout(m_timeoutSeconds);
    if (m_keepAlive) {
        const int on = 1;
        setsockopt(socket.Handle(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    }
    return true;
}

bool SmtpSession::ConnectSocket(CTimeOutSocket& socket, const QString& server, int port)
{
    if (socket.ConnectHost(Wide(server), UINT(port), -1))
        return true;
    // Saved at once, because the report and the wait below may change the last error.
    const int error = WSAGetLastError();
    Report(QStringLiteral("%1 %2").arg(LangLine(441), server), 0);
    // Leaves the first text up for 1.5 seconds before the system's error text is reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    m_lastServerReply.clear();
    m_failedStep = QStringLiteral("connect");
    m_errorText = GetSystemErrorText(error);
    Report(m_errorText, 0);
    return false;
}

// capabilities is the EHLO reply and is replaced when a second burst arrives. CRAM-MD5 is used
// when it is both announced and allowed. Otherwise AUTH LOGIN is tried, even if the server
// announced no login method. A refused CRAM-MD5 is not followed by a try with LOGIN.
bool SmtpSession::Authenticate(CTimeOutSocket& socket, SmtpReplyReader& reader, std::string& capabilities,
                               const QString& user, const QString& password, BOOL cramMd5Allowed)
{
    QString upper = FromSystemCodePage(capabilities).toUpper();
    // Some servers send their extensions in a second burst.
    if (!upper.contains(u"AUTH") && (reader.HasPending() || socket.WaitReadable(3) == 1)) {
        if (!SendCommand(nullptr, socket, reader, Expect::Positive, QStringLiteral("EHLO"), &capabilities))
            return false;
        upper = FromSystemCodePage(capabilities).toUpper();
    }
    if (Report(LangLine(1701), 2))
        return false;
    const QString step = QStringLiteral("AUTH");
    if (upper.contains(u"CRAM-MD5") && cramMd5Allowed) {
        const std::string command = "AUTH CRAM-MD5\r\n";
        std::string challenge;
        if (!SendCommand(&command, socket, reader, Expect::Intermediate, step, &challenge))
            return false;
        // The challenge line without its CR LF.
        while (!challenge.empty() && (challenge.back() == '\n' || challenge.back() == '\r'))
            challenge.pop_back();
        const std::string response = CramMd5::Response(ToSystemCodePage(user), ToSystemCodePage(password), challenge);
        return SendCommand(&response, socket, reader, Expect::Positive, step, nullptr);
    }
    const std::string command = "AUTH LOGIN\r\n";
    if (!SendCommand(&command, socket, reader, Expect::Intermediate, step, nullptr))
        return false;
    // A line break inside the Base64 text would end the line early, so breaks are stripped and one
    // CR LF is added: "joe" goes out as "am9l".
    const std::string userLine = Base64Codec::StripLineBreaks(Base64Codec::Encode(ToSystemCodePage(user))) + "\r\n";
    if (!SendCommand(&userLine, socket, reader, Expect::Intermediate, step, nullptr))
        return false;
    const std::string passwordLine =
        Base64Codec::StripLineBreaks(Base64Codec::Encode(ToSystemCodePage(password))) + "\r\n";
    return SendCommand(&passwordLine, socket, reader, Expect::Positive, step, nullptr);
}

// Gathers pieces of up to 2048 characters until 64 KB are ready, which is 32 full pieces in a
// single-byte code page; the last piece flushes the rest. The result is true only when the server
// confirms the message after its end marker.
bool SmtpSession::SendData(CTimeOutSocket& socket, SmtpReplyReader& reader, const QString& message)
{
    const QString step = QStringLiteral("DATA");
    SmtpDataPieces pieces(message);
    QElapsedTimer clock;
    clock.start();
    // Pieces go out in larger writes: one small write per piece would wait for the peer's
    // delayed acknowledgement each time.
    std::string pending;
    while (!pieces.AtEnd()) {
        const qint64 before = pieces.Produced();
        pending += ToSystemCodePage(pieces.Next());
        if (pending.size() >= kWriteSize || pieces.AtEnd()) {
            if (!SendRaw(socket, pending, step))
                return false;
            pending.clear();
        }
        if (pieces.AtEnd())
            break;
        // The percentage counts what came before this piece, the rate includes it. With 10240
        // characters in all, the second piece shows 2048 of them, 20.0 %, and after 2 seconds a
        // rate of 4096 / 2 / 1024 = 2.00.
        const double percent = double(before) * 100.0 / double(pieces.TotalLength());
        QString text = QString::asprintf("(%.1f %%", percent);
        const qint64 seconds = clock.elapsed() / 1000;
        if (seconds >= 1)
            text += QString::asprintf("  -  %.2f ", double(pieces.Produced()) / double(seconds) / 1024.0) +
                    LangLine(1316) + u')';
        else
            text += u')';
        // A stop leaves the data without its end marker. No server reply is recorded at that
        // point, so Deliver closes the socket without a QUIT, which the server would take for
        // message text.
        if (Report(text, int(percent + 0.5)))
            return false;
    }
    return SendCommand(nullptr, socket, reader, Expect::Positive, QStringLiteral("end of data"), nullptr);
}

// Returns 1 when the server accepted the message, otherwise 0 with what is known of the failure in
// the members. After a stop through the progress window those members can be empty.
int SmtpSession::Deliver(const QString& message, const QStringList& recipients, const EmailAddressPair& sender,
                         const QString& server, HWND statusWindow, BOOL authenticate, const QString& user,
                         const QString& password, int port, BOOL cramMd5Allowed, BOOL tls)
{
    m_errorText.clear();
    m_lastServerReply.clear();
    m_failedStep.clear();
    m_sentMessage.clear();
    m_reportWindow = statusWindow ? statusWindow : m_statusWindow;
    if (Report(QString(), 0))
        return 0;

    // A line break in the envelope would start a command of its own.
    bool envelopeSafe = !HasControlCharacters(server) && !HasControlCharacters(sender.Address());
    // The server name is checked along with the addresses because it goes into the EHLO or HELO
    // line.
    for (const QString& recipient : recipients)
        envelopeSafe = envelopeSafe && !HasControlCharacters(recipient);
    if (!envelopeSafe) {
        m_failedStep = QStringLiteral("envelope");
        m_errorText = QStringLiteral("An address or the server name holds a line break or control character.");
        return 0;
    }

    // The casts to CSslSocket below depend on this choice: they are reached only with tls set,
    // since needStartTls is set only under tls.
    std::unique_ptr<CTimeOutSocket> socket;
    if (tls) {
        auto secure = std::make_unique<CSslSocket>();
        secure->SetPlainMode(TRUE);
        socket = std::move(secure);
    } else {
        socket = std::make_unique<CTimeOutSocket>();
    }
    SetActiveSocket(socket.get());
    // The dialogue is a lambda so that each early return reaches the common end below, which
    // settles the error details, withdraws the socket and closes it.
    const bool sent = [&]() -> bool {
        if (!PrepareSocket(*socket) || Report(QStringLiteral("%1 %2").arg(LangLine(334), server), 0) ||
            !ConnectSocket(*socket, server, port))
            return false;
        bool needStartTls = false;
        if (tls) {
            auto& secure = static_cast<CSslSocket&>(*socket);
            if (!secure.StartTls(Wide(server))) {
                // A server that spoke TLS but showed a certificate that does not hold is
                // not asked again in the clear: the certificate is the answer.
                if (IsCertificateFailure(WSAGetLastError())) {
                    FailSocket(QStringLiteral("TLS"));
                    return false;
                }
                // No TLS from the first byte: connect again and ask for STARTTLS.
                needStartTls = true;
                // The failed handshake has used up this connection, so a new one is needed before
                // the plain greeting can be read.
                secure.Close();
                if (!PrepareSocket(secure) || !ConnectSocket(secure, server, port))
                    return false;
            }
        }
        if (Report(LangLine(1700), 1))
            return false;
        SmtpReplyReader reader(*socket);
        std::string greeting;
        // On failure Read still hands over what arrived. A socket error is recorded only when
        // nothing did; otherwise the text itself is kept, so "554 no" is reported as the wrong
        // response.
        if (!reader.Read(greeting) || !StartsWith(greeting, '2')) {
            const bool socketError = WSAGetLastError() != 0 && greeting.empty();
            m_failedStep = QStringLiteral("greeting");
            m_lastServerReply = FromSystemCodePage(greeting);
            if (socketError)
                m_errorText = GetSystemErrorText(WSAGetLastError());
            Report(greeting.empty() ? QStringLiteral("No response from server!")
                                    : QStringLiteral("Wrong response from server: %1").arg(m_lastServerReply),
                   2);
            return false;
        }

        // Extensions (STARTTLS, AUTH) exist only after EHLO.
        const bool extended = authenticate || needStartTls;
        const QString helloStep = extended ? QStringLiteral("EHLO") : QStringLiteral("HELO");
        const std::string hello = (extended ? "EHLO " : "HELO ") + ToSystemCodePage(server) + "\r\n";
        std::string capabilities;
        if (!SendCommand(&hello, *socket, reader, Expect::Positive, helloStep, &capabilities))
            return false;
        // A server that refuses STARTTLS ends the delivery here; the login and the message do not
        // follow in plain text.
        if (needStartTls) {
            const std::string command = "STARTTLS\r\n";
            if (!SendCommand(&command, *socket, reader, Expect::Positive, QStringLiteral("STARTTLS"), nullptr))
                return false;
            auto& secure = static_cast<CSslSocket&>(*socket);
            // Bytes sent before the handshake would pass as protected replies.
            if (reader.HasPending()) {
                m_failedStep = QStringLiteral("STARTTLS");
                m_errorText = QStringLiteral("The server sent data before the TLS handshake.");
                return false;
            }
            if (!secure.StartTls(Wide(server))) {
                FailSocket(QStringLiteral("STARTTLS"));
                return false;
            }
            secure.SetPlainMode(FALSE);
            // What the server said before the handshake no longer counts, so the same EHLO is
            // repeated and Authenticate gets the new list of extensions.
            if (!SendCommand(&hello, *socket, reader, Expect::Positive, helloStep, &capabilities))
                return false;
        }
        if (authenticate && !Authenticate(*socket, reader, capabilities, user, password, cramMd5Allowed))
            return false;

        if (Report(LangLine(1281), 3))
            return false;
        const std::string mailFrom = "MAIL FROM: <" + ToSystemCodePage(sender.Address()) + ">\r\n";
        if (!SendCommand(&mailFrom, *socket, reader, Expect::Positive, QStringLiteral("MAIL FROM"), nullptr))
            return false;
        // One refused recipient ends the delivery for all of them, because DATA is sent only after
        // each has been accepted.
        for (const QString& recipient : recipients) {
            const std::string rcpt = "RCPT to: <" + ToSystemCodePage(recipient) + ">\r\n";
            if (!SendCommand(&rcpt, *socket, reader, Expect::Positive, QStringLiteral("RCPT TO"), nullptr))
                return false;
        }
        const std::string data = "DATA\r\n";
        if (!SendCommand(&data, *socket, reader, Expect::Intermediate, QStringLiteral("DATA"), nullptr))
            return false;
        m_sentMessage = message;
        if (!SendData(*socket, reader, message)) {
            m_sentMessage.clear();
            return false;
        }
        Report(QStringLiteral("%1 (100 %)").arg(LangLine(1281)), 100);
        // The message is accepted, so the answer to QUIT changes nothing and is not awaited:
        // servers that hold their answer until the client closes would cost every message
        // that wait.
        const std::string quit = "QUIT\r\n";
        SendRaw(*socket, quit, QStringLiteral("QUIT"));
        // A failed write of QUIT has filled these two, although the message was delivered.
        m_failedStep.clear();
        m_errorText.clear();
        return true;
    }();
    // A timeout takes precedence over other details: its text replaces the recorded error, and
    // with the reply cleared no QUIT is tried. m_failedStep still names the step.
    if (!sent && WSAGetLastError() == WSAETIMEDOUT) {
        m_errorText = GetSystemErrorText(WSAETIMEDOUT);
        m_lastServerReply.clear();
    } else if (!sent && !m_lastServerReply.isEmpty()) {
        // The server refused a step and is still listening: end the session properly.
        const std::string quit = "QUIT\r\n";
        // Sent directly, since a failure inside SendRaw would overwrite the recorded step and
        // error text.
        socket->Send(quit.data(), int(quit.size()));
    }
    SetActiveSocket(nullptr);
    socket->Close();
    return sent ? 1 : 0;
}

int SmtpSession::SendMailToAddresses(const QStringList* attachments, const QStringList* inlineFiles,
                                     const EmailAddressPair& sender, const QStringList& to, const QStringList& cc,
                                     const QStringList& bcc, const QString& subject, const QString& body,
                                     const QString& server, HWND statusWindow, BOOL authenticate, const QString& user,
                                     const QString& password, const EmailAddressPair& replyTo,
                                     const EmailAddressPair& from, BOOL html, BOOL plainTextOnly,
                                     const QString& charset, int port, int priority, BOOL cramMd5Allowed, BOOL tls,
                                     const QString& notificationAddress)
{
    QString message;
    QStringList recipients;
    // Nothing is sent when building fails. The final TRUE leaves Bcc out of the message text,
    // while its addresses still come back in recipients and get their RCPT like the others.
    if (!BuildMimeMessage(message, recipients, attachments, inlineFiles, sender, subject, body, to, cc, bcc,
                          replyTo, from, html, plainTextOnly, charset, priority, notificationAddress, TRUE))
        return 0;
    return Deliver(message, recipients, sender, server, statusWindow, authenticate, user, password, port,
                   cramMd5Allowed, tls);
}

int SmtpSession::SendMail(const QStringList* attachments, const QStringList* inlineFiles,
                          const EmailAddressPair& sender, const QString& to, const QString& cc, const QString& bcc,
                          const QString& subject, const QString& body, const QString& server, HWND statusWindow,
                          BOOL authenticate, const QString& user, const QString& password,
                          const EmailAddressPair& replyTo, const EmailAddressPair& from, BOOL html,
                          BOOL plainTextOnly, const QString& charset, int port, int priority, BOOL cramMd5Allowed,
                          BOOL tls, const QString& notificationAddress)
{
    // One address stays a bare address; several become name/address pairs.
    const auto toList = [](const QString& text) {
        QStringList addresses;
        // With no place for a refused item, unusable parts of the text are skipped silently.
        ParseAddressList(addresses, text, nullptr);
        // A list of two or more elements is read as alternating names and addresses. Two bare
        // addresses A and B would pass for one pair, so they become A, A, B, B.
        if (addresses.size() < 2)
            return addresses;
        QStringList pairs;
        for (const QString& address : addresses)
            pairs << address << address;
        return pairs;
    };
    return SendMailToAddresses(attachments, inlineFiles, sender, toList(to), toList(cc), toList(bcc), subject, body,
                               server, statusWindow, authenticate, user, password, replyTo, from, html,
                               plainTextOnly, charset, port, priority, cramMd5Allowed, tls, notificationAddress);
}

// Splits at commas and semicolons and appends the usable items to addresses, which is not cleared
// first. An item needs more than 2 characters, exactly one @ and no blank inside. When refused is
// given, the first bad item is stored there and the result is FALSE, with the items before it
// already appended; without it the result is TRUE.
BOOL ParseAddressList(QStringList& addresses, const QString& text, QString* refused)
{
    QString all = text;
    all.replace(u';', u',');
    const QStringList items = all.split(u',');
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = items[i].trimmed();
        if (item.size() > 2 && item.count(u'@') == 1 && !item.contains(u' ')) {
            addresses << item;
            continue;
        }
        // An empty last item is let through, so a trailing separator or an empty text is no error.
        // An empty item between two separators is refused.
        if (!refused || (item.isEmpty() && i == items.size() - 1))
            continue;
        *refused = item;
        return FALSE;
    }
    return TRUE;
}

// Returns the window's answer, or 0, meaning go on, when there is no window or it no longer
// exists.
int ReportSendProgress(HWND statusWindow, const QString& text, int value)
{
    if (!statusWindow || !IsWindow(statusWindow))
        return 0;
    WAIT_PROGRESS_INFO info{text, value};
    // info lives on the stack and is passed by address. This works because SendMessage returns
    // only after the window has handled it; a posted message would find it gone.
    const int answer = int(SendMessage(statusWindow, WM_WAIT_PROGRESS, WPARAM(&info), 0));
    PumpMessages();
    return answer;
}
