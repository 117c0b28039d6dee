/*
 * Fetches a file over HTTP or HTTPS into a string, or asks for its headers alone, while the status
 * window keeps answering. The two public requests first make sure of a session, then build a
 * Transfer for one run on the session's libcurl handle. Its loop alternates libcurl's work with
 * pumping the windows, and libcurl calls back with header lines and then body data. A callback
 * that does not return its byte count ends the transfer, and the stop reason tells why. Lengths,
 * rate and error text are written back to the CWebGrab, whose session stays for the next request
 * until it is closed.
 */
#include "foundation/http/CWebGrab.h"

#include "foundation/HostLanguageText.h"
#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "foundation/http/CDownloadProgressDlg.h"
#include "foundation/http/CWebGrabSession.h"

#include <QByteArray>
#include <QUrl>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
using SteadyClock = std::chrono::steady_clock;

// Reserved when the answer announces no length. It is a starting size, not a limit: the buffer
// grows beyond it as data comes.
constexpr qint64 kReservationWithoutLength = 102400;
// libcurl hands the data over in reads of at most this many bytes.
constexpr long kReadSize = 8190;

QString LineText(int line, const QString& english, const CWebGrab::LineSource& source)
{
    // A line source replaces the host's texts completely: when it has no text for a line, the
    // English one is used and the host is not asked.
    const QString text = source ? source(line) : HostLanguageText::Get(line);
    return text.isEmpty() ? english : text;
}

// The status line formats come from the language file, so they are filled by replacing
// their first "%d" and "%.1f" rather than handed to printf.
QString FillStatus(QString format, qint64 bytes, double rate)
{
    // A format without the placeholder is left as it is, so the same function fills lines with and
    // without a rate. 2048 bytes at 1.5 turn the English line into "Read 2048 bytes (1.5 Kb/s)".
    if (const qsizetype at = format.indexOf(u"%d"_qs); at >= 0)
        format.replace(at, 2, QString::number(bytes));
    if (const qsizetype at = format.indexOf(u"%.1f"_qs); at >= 0)
        format.replace(at, 4, QString::number(rate, 'f', 1));
    return format;
}

double SecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

QString HeaderValue(const QByteArray& line)
{
    // Cuts at the first colon, so later ones, as in a time of day, stay in the value.
    // "Content-Length: 512" gives "512".
    return QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
}
} // namespace

// One request on the session: the libcurl options, the callbacks and the loop that runs
// it while the status window stays responsive.
class CWebGrab::Transfer {
public:
    // Why this class ended the request itself. None leaves the verdict to libcurl's result code.
    enum class Stop { None, Cancelled, Refused, TimedOut };

    Transfer(CWebGrab& grab, CWebGrabSession& session, bool headersOnly)
        : m_grab(grab)
        , m_session(session)
        , m_headersOnly(headersOnly)
    {
    }

    // The download's sink, its cap, and its status lines (read once: the host answers
    // them through a window message).
    void SetSink(std::string* buffer, LONG maxKBps)
    {
        // A download needs this before Run(), because the header callback already reserves space
        // in the buffer. A headers-only request never touches it.
        m_buffer = buffer;
        m_maxKBps = maxKBps;
        m_readLine = LineText(1097, u"Read %d bytes (%.1f Kb/s)"_qs, m_grab.m_lineSource);
        m_readLineWithoutRate = LineText(1098, u"Read %d bytes"_qs, m_grab.m_lineSource);
    }

    CURLcode Run(const QString& url)
    {
        CURL* easy = m_session.Easy();
        // The handle is shared by the session's requests, so options of the last one are cleared.
        // Open connections survive the reset and can be used again.
        curl_easy_reset(easy);
        const QByteArray address = url.toUtf8();
        curl_easy_setopt(easy, CURLOPT_URL, address.constData());
        // Redirects are held to the same two schemes, so an answer cannot lead the request to a
        // local file or another protocol.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, m_session.Agent().constData());
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, m_grab.m_readSize > 0 ? m_grab.m_readSize : kReadSize);
        // Keeps libcurl from using signals, which would affect the whole process and its other
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
        curl_easy_setopt(easy, CURLOPT_NOBODY, m_headersOnly ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // The connection events become status lines. Sockets outlive a request in the
        // connection cache, so their callbacks report to the session.
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &m_session);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::OnCloseSocket);
        curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &m_session);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &m_session);
        // TLS trusts what the program's sockets trust: the system store, or the
        // authorities that SSL_CERT_FILE and SSL_CERT_DIR name.
        if (const char* file = getenv("SSL_CERT_FILE"); file && *file)
            curl_easy_setopt(easy, CURLOPT_CAINFO, file);
        if (const char* folder = getenv("SSL_CERT_DIR"); folder && *folder)
            curl_easy_setopt(easy, CURLOPT_CAPATH, folder);
        // Without the program's proxy libcurl takes the desktop's proxy environment.
        QByteArray proxy;
        if (m_grab.m_useProxy) {
            proxy = (m_grab.m_proxyServer + u':' + QString::number(m_grab.m_proxyPort)).toLatin1();
            curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
        }
        // libcurl keeps a pointer to this list and makes no copy, so it has to live until the loop
        // is over.
        curl_slist* headers = nullptr;
        if (m_grab.m_forceReload) {
            headers = curl_slist_append(headers, "Cache-Control: no-cache");
            headers = curl_slist_append(headers, "Pragma: no-cache");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        }
        // Zero means the default. The limit is on silence between pieces of data, not on the whole
        // request.
        m_timeoutMs = m_grab.m_receiveTimeoutMs ? m_grab.m_receiveTimeoutMs : kDefaultReceiveTimeoutMs;

        m_session.OnStatusCallback(CWebGrabSession::ResolvingName, QUrl(url).host(), 0);
        // Both clocks start here: m_start is the base for rate and cap, m_lastActivity for the
        // timeout, which therefore covers connecting too.
        m_start = m_lastActivity = SteadyClock::now();
        const CURLcode result = Loop();
        // The handle outlives this request: nothing of it may point here afterwards.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
        // Detached before it is freed, for the same reason.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        const auto hex = [](unsigned value) { return QString::number(value, 16).toUpper().rightJustified(8, u'0'); };
        // Both are needed: a cancel between two rounds leaves the result at CURLE_OK. Success
        // reads "00000001, dwError = 00000000", and a refused connection, code 7, reads "00000000,
        // dwError = 00000007".
        const bool succeeded = result == CURLE_OK && m_stop == Stop::None;
        const QString outcome = hex(succeeded ? 1 : 0) + u", dwError = "_qs + hex(unsigned(result));
        m_session.OnStatusCallback(CWebGrabSession::RequestComplete, outcome, 8);
        return result;
    }

    Stop Stopped() const { return m_stop; }
    bool HeadersDone() const { return m_headersDone; }
    long Status() const { return m_status; }
    qint64 Total() const { return m_total; }
    qint64 Done() const { return m_done; }
    bool HasLastModified() const { return !m_lastModified.isNull(); }
    const QString& LastModified() const { return m_lastModified; }
    // A timeout is decided by the loop, so libcurl has no text for it and it is worded here.
    // Otherwise the detailed message is preferred, and the general text of the code is used when
    // libcurl left none.
    QString ErrorMessage(CURLcode result) const
    {
        if (m_stop == Stop::TimedOut)
            return u"Operation timed out after %1 milliseconds with %2 bytes received"_qs.arg(m_timeoutMs).arg(m_done);
        return m_errorBuffer[0] ? QString::fromLocal8Bit(m_errorBuffer)
                                : QString::fromLatin1(curl_easy_strerror(result));
    }

private:
    CURLcode Loop()
    {
        CURLM* multi = m_session.Multi();
        CURL* easy = m_session.Easy();
        // Added for this run and removed at its end, so that the next request can add the same
        // handle again.
        curl_multi_add_handle(multi, easy);
        // Short waits while a window is up, so that it keeps answering.
        const int waitMs = m_session.HasStatusWindow() ? 50 : 250;
        int running = 1;
        while (true) {
            // The callbacks run inside this call, so m_stop may be set when it returns. That is
            // why it is tested before the wait.
            curl_multi_perform(multi, &running);
            if (!running || m_stop != Stop::None)
                break;
            // Returns early when a socket is ready, so the wait time slows the window's answers
            // but not the data.
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
            // False means that the user cancelled.
            if (!m_session.Pump()) {
                m_stop = Stop::Cancelled;
                break;
            }
            // Headers and data move m_lastActivity on, so a slow but steady download never runs
            // into this.
            if (SecondsSince(m_lastActivity) * 1000 > double(m_timeoutMs)) {
                m_stop = Stop::TimedOut;
                break;
            }
        }
        // Stays CURLE_OK when the loop was left early, as no finished message exists then. Callers
        // must therefore look at Stopped() as well.
        CURLcode result = CURLE_OK;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;
        }
        curl_multi_remove_handle(multi, easy);
        return result;
    }

    static size_t OnHeader(char* data, size_t, size_t count, void* self)
    {
        // libcurl calls this once per header line, and its size argument is always 1, so count is
        // the length in bytes.
        auto* transfer = static_cast<Transfer*>(self);
        return transfer->Header(QByteArray(data, qsizetype(count))) ? count : 0;
    }

    // Gathers one answer's headers and decides at the blank line whether it is the final one.
    // False aborts the transfer.
    bool Header(const QByteArray& line)
    {
        m_lastActivity = SteadyClock::now();
        if (line.startsWith("HTTP/")) {
            // A new answer: a redirect's or an interim answer's headers do not count.
            if (!m_answered)
                m_session.OnStatusCallback(CWebGrabSession::RequestSent, {}, 0);
            m_answered = true;
            // Cleared for each answer. A redirect with a length of 154 followed by the file with
            // 5000 ends at 5000, and a file without a length ends at -1 rather than 154.
            m_lastModified = QString();
            m_total = -1;
            m_redirect = false;
            return true;
        }
        // Header names may come in any case. The value is still taken from the original line.
        const QByteArray lower = line.toLower();
        if (lower.startsWith("last-modified:"))
            m_lastModified = HeaderValue(line);
        else if (lower.startsWith("content-length:"))
            m_total = HeaderValue(line).toLongLong();
        else if (lower.startsWith("location:"))
            m_redirect = true;
        // The blank line closes the headers; until then there is nothing to decide.
        if (line != "\r\n" && line != "\n")
            return true;
        curl_easy_getinfo(m_session.Easy(), CURLINFO_RESPONSE_CODE, &m_status);
        // Interim answers and redirects with a location are followed by another answer. A 3xx
        // status without a location is final.
        if (m_status < 200 || (m_status >= 300 && m_status < 400 && m_redirect))
            return true;
        m_headersDone = true;
        // A headers-only request must stop before HeadersOfDownload(), as it has no buffer to
        // reserve and judges the status itself.
        return m_headersOnly || HeadersOfDownload();
    }

    // The final answer's headers: is the file wanted, and how large is it.
    bool HeadersOfDownload()
    {
        // Refused before the body arrives, so an error page never lands in the buffer.
        if (m_status >= 400) {
            m_grab.m_errorText = u"The server answered with HTTP status %1"_qs.arg(m_status);
            return Refuse();
        }
        // An unknown length does not stop the download. The text stays in m_errorText, and Data()
        // holds the size limit instead.
        if (m_total < 0)
            m_grab.m_errorText = u"Unable to query server for file size!"_qs;
        m_grab.m_lastContentLength = m_total;
        // Turns an announced length over the limit away before space is reserved for it.
        if (m_total > m_grab.m_maxFileSize) {
            m_grab.m_errorText = u"Memory allocation error"_qs;
            return Refuse();
        }
        // The announced length is at most the cap here; reserved pages cost nothing until
        // the data fills them, and a shorter body simply leaves them untouched.
        try {
            m_buffer->reserve(size_t(m_total >= 0 ? m_total + 1 : kReservationWithoutLength));
        } catch (const std::bad_alloc&) {
            // Caught here because an exception must not travel through libcurl's C code. The same
            // goes for the append in Data().
            m_grab.m_errorText = u"Memory allocation error"_qs;
            return Refuse();
        }
        return true;
    }

    bool Refuse()
    {
        // Expects m_errorText to be set already. It returns false so that callbacks can pass the
        // refusal straight on to libcurl.
        m_session.ShowStatus(m_grab.m_errorText, false);
        m_stop = Stop::Refused;
        return false;
    }

    static size_t OnData(char* data, size_t, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        return transfer->Data(data, qint64(count)) ? count : 0;
    }

    bool Data(const char* data, qint64 count)
    {
        // Tested before appending, for bodies with no announced length or more data than
        // announced. With a limit of 1000 and 900 bytes held, a piece of 200 is refused and the
        // 900 stay.
        if (m_done + count > m_grab.m_maxFileSize) {
            m_grab.m_errorText = u"Memory allocation error"_qs;
            return Refuse();
        }
        try {
            m_buffer->append(data, size_t(count));
        } catch (const std::bad_alloc&) {
            m_grab.m_errorText = u"Memory allocation error"_qs;
            return Refuse();
        }
        m_done += count;
        // The cap holds the average over the whole transfer; the windows keep answering
        // while it waits.
        while (m_maxKBps > 0 && double(m_done) / 1024 / std::max(SecondsSince(m_start), 1e-3) > double(m_maxKBps)) {
            // With a cap of 100, 200 KB held after one second is twice the rate, so this sleeps in
            // short steps until two seconds have passed. The floor of a millisecond keeps the
            // first division away from zero.
            m_session.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The hook gets -1 as the total when the length is unknown, and its false cancels the
        // download.
        if (m_grab.m_progressHook && !m_grab.m_progressHook(m_done, m_total)) {
            m_stop = Stop::Cancelled;
            return false;
        }
        // Set after the wait for the cap, so that the time slept here does not count as the
        // server's silence.
        m_lastActivity = SteadyClock::now();
        const qint64 wholeSeconds = qint64(SecondsSince(m_start));
        m_session.SetProgress(m_done, m_total);
        bool goOn = true;
        // The rate divides by whole seconds, so there is none during the first. 51200 bytes after
        // 2.9 seconds count as 50 KB in 2 seconds, or 25.0.
        if (wholeSeconds > 0) {
            m_grab.m_rate = double(m_done) / 1024 / double(wholeSeconds);
            goOn = m_session.ShowStatus(FillStatus(m_readLine, m_done, m_grab.m_rate), true);
        } else {
            goOn = m_session.ShowStatus(FillStatus(m_readLineWithoutRate, m_done, 0), true);
        }
        if (!goOn)
            m_stop = Stop::Cancelled;
        // False makes OnData() return 0, which is how a cancel on the status line reaches libcurl.
        return goOn;
    }

    static curl_socket_t OnOpenSocket(void* session, curlsocktype, curl_sockaddr* address)
    {
        // Called when an address is known and about to be tried, so both events are reported here.
        // A further address tried reports them again.
        auto* owner = static_cast<CWebGrabSession*>(session);
        char host[INET6_ADDRSTRLEN] = {};
        // Asks for the numeric form, so no name lookup happens. On failure the zeroed buffer gives
        // an empty text.
        getnameinfo(&address->addr, address->addrlen, host, sizeof host, nullptr, 0, NI_NUMERICHOST);
        owner->OnStatusCallback(CWebGrabSession::NameResolved, QString::fromLatin1(host), 0);
        owner->OnStatusCallback(CWebGrabSession::ConnectingToServer, {}, 0);
        // This callback replaces libcurl's own socket creation. A failure returns -1, which
        // libcurl takes as a bad socket.
        return socket(address->family, address->socktype, address->protocol);
    }

    static int OnCloseSocket(void* session, curl_socket_t socket)
    {
        auto* owner = static_cast<CWebGrabSession*>(session);
        owner->OnStatusCallback(CWebGrabSession::ClosingConnection, {}, 0);
        // With this callback set, libcurl leaves closing to it; without this call the descriptor
        // would stay open.
        const int result = close(socket);
        owner->OnStatusCallback(CWebGrabSession::ConnectionClosed, {}, 0);
        return result;
    }

    static int OnConnected(void* session, char*, char*, int, int)
    {
        // Runs when the connection is ready, TLS included, and before the request goes out. A
        // reused connection comes through here too, though it opened no socket.
        auto* owner = static_cast<CWebGrabSession*>(session);
        owner->OnStatusCallback(CWebGrabSession::ConnectedToServer, {}, 0);
        owner->OnStatusCallback(CWebGrabSession::SendingRequest, {}, 0);
        return CURL_PREREQFUNC_OK;
    }

    CWebGrab& m_grab;
    CWebGrabSession& m_session;
    const bool m_headersOnly;
    // Belongs to the caller and stays null for a headers-only request.
    std::string* m_buffer = nullptr;
    LONG m_maxKBps = 0;
    QString m_readLine;
    QString m_readLineWithoutRate;
    DWORD m_timeoutMs = 0;
    SteadyClock::time_point m_start;
    SteadyClock::time_point m_lastActivity;
    Stop m_stop = Stop::None;
    bool m_answered = false;
    bool m_redirect = false;
    // Set for the final answer alone, so it separates a failure to get an answer from one while
    // reading it.
    bool m_headersDone = false;
    long m_status = 0;
    // -1 means that no length was announced.
    qint64 m_total = -1;
    qint64 m_done = 0;
    QString m_lastModified;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
};

CWebGrab::CWebGrab() = default;

CWebGrab::~CWebGrab()
{
    CloseSession();
}

BOOL CWebGrab::OpenSession(const QString& agent, CDownloadProgressDlg* statusWindow)
{
    // The old session goes first, so its connections are closed even if the new one cannot be
    // opened.
    CloseSession();
    m_session = std::make_unique<CWebGrabSession>(agent);
    m_session->SetStatusWindow(statusWindow);
    // A session that did not open is dropped, so a non-null m_session can be taken as a usable
    // one.
    if (!m_session->IsOpen())
        m_session.reset();
    return m_session != nullptr;
}

void CWebGrab::CloseSession()
{
    m_session.reset();
}

void CWebGrab::SetProxy(const QString* server, WORD port, BOOL use)
{
    // A null server keeps the name set earlier. The settings are read when a request starts, so
    // they apply from the next one.
    if (server)
        m_proxyServer = *server;
    m_proxyPort = port;
    m_useProxy = use != FALSE;
}

void CWebGrab::LoadProxySettings()
{
    CRegistryKey key;
    // Without the key or with the proxy turned off, the present settings stay as they are.
    if (!key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_QUERY_VALUE) || key.GetInt(u"PROXY_USE", 0) == 0)
        return;
    const QString server = key.GetString(u"PROXY_SERVER").left(260).trimmed();
    // The port is stored as text. Text that is no number gives 0 and fails the range check, as
    // 70000 does, while 8080 passes.
    const int port = key.GetString(u"PROXY_PORT").left(260).trimmed().toInt();
    if (port > 0 && port <= 0xFFFF && !server.isEmpty())
        SetProxy(&server, WORD(port), TRUE);
}

QString CWebGrab::GetErrorText() const
{
    // This is the session's last status line, not m_errorText, and it is lost when the session
    // closes.
    return m_session ? m_session->StatusLine() : QString();
}

bool CWebGrab::Prepare(const QString& agent, CDownloadProgressDlg* statusWindow)
{
    // An open session is used again together with its agent, so the agent given here counts just
    // when a new one is made.
    if (!m_session && !OpenSession(agent, statusWindow))
        return false;
    // Handed over on each request, since the window, progress id and listener may have changed
    // while the session stayed.
    m_session->SetStatusWindow(statusWindow);
    m_session->SetStatusProgress(m_progressId);
    m_session->SetStatusListener(m_statusListener);
    return true;
}

void CWebGrab::SetStatusListener(std::function<void(const QString&)> listener)
{
    // Kept for sessions opened later and passed on to the present one.
    m_statusListener = std::move(listener);
    if (m_session)
        m_session->SetStatusListener(m_statusListener);
}

int CWebGrab::DownloadToBuffer(const QString& url, std::string& buffer, const QString& agent,
                               CDownloadProgressDlg* statusWindow, LONG maxKBps)
{
    // Cleared before anything can fail, so an early return leaves no data, rate or length of the
    // last download.
    buffer.clear();
    m_errorText.clear();
    m_rate = 0;
    m_lastContentLength = -1;
    if (!Prepare(agent, statusWindow))
        return Failed;
    // False here means a cancel before anything was sent.
    if (!m_session->ShowStatus(LineText(1096, u"Connecting to host..."_qs, m_lineSource), true))
        return Cancelled;
    Transfer transfer(*this, *m_session, false);
    transfer.SetSink(&buffer, maxKBps);
    const CURLcode result = transfer.Run(url);
    // The stop reason comes first, since the result is CURLE_OK after a cancel in the loop and a
    // write error after one in a callback.
    switch (transfer.Stopped()) {
    case Transfer::Stop::Cancelled:
        return Cancelled;
    case Transfer::Stop::Refused:
        // Refuse() showed this already, but Run() has since reported the end of the request to the
        // session.
        m_session->ShowStatus(m_errorText, false);
        return Failed;
    case Transfer::Stop::TimedOut:
    case Transfer::Stop::None:
        break;
    }
    // A timeout has to be named here, as its result code is still CURLE_OK.
    if (transfer.Stopped() == Transfer::Stop::TimedOut || result != CURLE_OK) {
        const QString message = transfer.ErrorMessage(result);
        // A failure to read the answer is the download's error; a connection that could
        // not be made, or data that merely ended early, is only reported on the status line.
        if (transfer.HeadersDone() && result != CURLE_PARTIAL_FILE)
            m_errorText = message;
        m_session->ShowStatus(message, false);
        return Failed;
    }
    m_session->ShowStatus(QString(), false);
    // An announced length must be matched exactly: 5000 bytes of 5000 are complete. Without one,
    // the end of the data is taken as the end of the file.
    return transfer.Total() < 0 || transfer.Done() == transfer.Total() ? Complete : Failed;
}

BOOL CWebGrab::QueryFileInfo(const QString& url, QString& lastModified, LONG& size, LONG& code, const QString& agent,
                             CDownloadProgressDlg* statusWindow)
{
    code = 0;
    if (!Prepare(agent, statusWindow))
        return FALSE;
    Transfer transfer(*this, *m_session, true);
    const CURLcode result = transfer.Run(url);
    // The headers decide, not the result code. Without a final answer, lastModified and size are
    // left alone and code carries the system's error number, or 0 if there was none.
    if (!transfer.HeadersDone()) {
        m_session->ShowStatus(transfer.ErrorMessage(result), false);
        long systemError = 0;
        curl_easy_getinfo(m_session->Easy(), CURLINFO_OS_ERRNO, &systemError);
        code = LONG(systemError);
        return FALSE;
    }
    lastModified = transfer.HasLastModified() ? transfer.LastModified() : QString(u""_qs);
    // An unknown length of -1 becomes 0, and sizes beyond a 32-bit LONG are cut to its maximum.
    size = LONG(std::clamp<qint64>(transfer.Total(), 0, 0x7FFFFFFF));
    const long status = transfer.Status();
    // An error answer fails even when it carries both headers.
    if (status >= 400 || !transfer.HasLastModified() || transfer.Total() < 0)
        code = LONG(status);
    // A missing header alone is no failure: status 200 without a length returns TRUE with code
    // 200, and with both headers code stays 0.
    return status < 400;
}
