/*
 * Runs a POP3 session over a plain or TLS socket: connect, log in, list, fetch and delete
 * messages, quit. Commands go out through SendCommand and answers come back through ReadResponse,
 * which finds their end and sorts them into ok, refused or failed. Connect leaves the server's
 * greeting unread, so Login must come next and read it. LIST and UIDL answers are kept for the
 * session and looked up by message number. A broken exchange closes the socket, so later commands
 * fail at once; Cancel may come from another thread, with m_socketLock guarding the socket
 * pointers.
 */
#include "mail/accounts/CPop3Connection.h"

#include "foundation/CSslSocket.h"
#include "platform/CodePage.h"
#include "platform/Messaging.h"
#include "platform/WinSock.h"

#include "foundation/Utilities.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The longest user name or password that fits the 128-byte command line with its CR LF.
constexpr size_t kMaxCredentialBytes = 128 - sizeof("PASS \r\n");

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.size() >= length && std::equal(prefix, prefix + length, text.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
           });
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A decimal number from the server; digits beyond the 32-bit range wrap instead of
// overflowing.
int ToInt(const char* text)
{
    // Reading stops at the first non-digit, so "120 4500" gives 120; no digits give 0, and
    // 4294967297 wraps to 1.
    return int32_t(uint32_t(uint64_t(std::strtoll(text, nullptr, 10))));
}

bool UsableCredential(const std::string& text)
{
    // The explicit length 3 puts the NUL into the set. A CR or LF inside would end the command
    // line early.
    return text.size() <= kMaxCredentialBytes && text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Receive chunks grow with the expected size, so a large message takes few receives.
size_t ChunkFor(size_t expected)
{
    if (expected <= 50000)
        return 1024;
    if (expected < 650000)
        return 10240;
    return 51200;
}

// RFC 1939 byte-stuffing: a line that begins with "." loses that first ".".
std::string Unstuff(const std::string& text, size_t from)
{
    std::string out;
    out.reserve(text.size() - from);
    // The text starts at a line, so its first character may be a stuffed dot. Only one dot goes:
    // "..a" becomes ".a".
    bool lineStart = true;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (!(lineStart && c == '.'))
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

} // namespace

CPop3Connection::CPop3Connection(int timeoutMs) : m_timeoutMs(timeoutMs) {}

CPop3Connection::~CPop3Connection()
{
    // QUIT is sent here because a POP3 server carries out the deletions only after it.
    if (m_socket)
        Disconnect(TRUE, FALSE);
}

BOOL CPop3Connection::Connect(LPCWSTR host, UINT port, int security)
{
    m_lastReply.clear();
    // An old connection is dropped without QUIT, so its deletions are not carried out.
    if (m_socket)
        Disconnect(FALSE, TRUE);
    // A new connection starts with nothing known: lists and deletions of an aborted one
    // must not be taken for this one's.
    m_listDone = m_uidlDone = false;
    m_deleted.clear();
    m_host = QString::fromUtf16(host ? host : u"");
    m_stlsPending = security == POP3_SECURITY_STLS;

    std::unique_ptr<CTimeOutSocket> socket;
    if (security != POP3_SECURITY_NONE) {
        auto tls = std::make_unique<CSslSocket>();
        // With STLS the socket starts in the clear and StartTls switches it over later.
        tls->SetPlainMode(m_stlsPending ? TRUE : FALSE);
        socket = std::move(tls);
    } else {
        socket = std::make_unique<CTimeOutSocket>();
    }
    if (!socket->Create())
        return FALSE;
    // Whole seconds, rounded down: 2500 ms gives 2. Values up to 1000 pass -1.
    socket->SetTimeout(m_timeoutMs > 1000 ? m_timeoutMs / 1000 : -1);
    {
        // A cancel that came before this socket, or comes while it connects, ends it too.
        std::lock_guard guard(m_socketLock);
        m_connecting = socket.get();
        if (m_cancelled)
            socket->Cancel();
    }
    const BOOL connected = m_stlsPending ? socket->ConnectHost(host, port, -1) : socket->Connect(host, port);
    // The lock covers both pointers at once: Cancel finds the socket in m_connecting or in
    // m_socket, and after a failed connect it finds no pointer to the destroyed one.
    std::lock_guard guard(m_socketLock);
    m_connecting = nullptr;
    if (!connected)
        return FALSE;
    m_socket = std::move(socket);
    return TRUE;
}

BOOL CPop3Connection::ConnectAccount(const EmailAccountSettings& account)
{
    const std::u16string host = account.sPOP3server.toStdU16String();
    int security = POP3_SECURITY_NONE;
    if (account.bUseSslForPop3)
        security = account.bUseSslForPop3 == POP3_SECURITY_STLS ? POP3_SECURITY_STLS : POP3_SECURITY_TLS;
    return Connect(host.c_str(), UINT(account.iPort), security);
}

BOOL CPop3Connection::LoginAccount(const EmailAccountSettings& account)
{
    return Login(account.sLogin, account.POP3_passwd);
}

BOOL CPop3Connection::ConnectAndLogin(const EmailAccountSettings& account)
{
    return ConnectAccount(account) && LoginAccount(account);
}

BOOL CPop3Connection::StartTls()
{
    if (!SendCommand("STLS\r\n") || !ReadReply())
        return FALSE;
    // Nothing may follow the answer in the clear: it would be taken as protected.
    if (m_lastReply.contains(u'\n')) {
        Disconnect(FALSE, TRUE);
        return FALSE;
    }
    // The cast holds because Connect creates a CSslSocket whenever it sets m_stlsPending.
    auto* tls = static_cast<CSslSocket*>(m_socket.get());
    const std::u16string host = m_host.toStdU16String();
    if (!tls->StartTls(host.c_str())) {
        // The server said nothing about it: the socket's error names the reason (a
        // certificate that is not trusted, expired, or for another host).
        m_lastReply.clear();
        Disconnect(FALSE, TRUE);
        return FALSE;
    }
    m_stlsPending = false;
    return TRUE;
}

BOOL CPop3Connection::Login(const QString& user, const QString& password)
{
    if (!m_socket)
        return FALSE;
    bool refused = false;
    // The greeting is the first reply, before any command; with STLS pending the switch to TLS
    // must come before the password is sent.
    bool ok = ReadReply() && (!m_stlsPending || StartTls());
    if (ok) {
        const std::string userText = ToSystemCodePage(user);
        const std::string passwordText = ToSystemCodePage(password);
        if (!UsableCredential(userText) || !UsableCredential(passwordText)) {
            m_lastReply = QStringLiteral("The user name or password is too long or holds a line break.");
            ok = false;
        } else {
            ok = SendCommand("USER " + userText + "\r\n");
            // A socket still open means the server answered and turned the login down; a closed
            // one means the connection failed.
            if (ok && !ReadReply())
                ok = false, refused = m_socket != nullptr;
            if (ok)
                ok = SendCommand("PASS " + passwordText + "\r\n");
            if (ok && !ReadReply())
                ok = false, refused = m_socket != nullptr;
        }
    }
    if (ok)
        return TRUE;
    // The orderly QUIT keeps m_lastReply, so the caller can still show the server's reason.
    if (m_socket)
        Disconnect(FALSE, FALSE);
    // Set after Disconnect, which restores the error it found; an interrupted call keeps WSAEINTR.
    if (refused && WSAGetLastError() != WSAEINTR)
        WSASetLastError(ERROR_USER_EXISTS);
    return FALSE;
}

BOOL CPop3Connection::SendCommand(const std::string& command)
{
    if (!m_socket)
        return FALSE;
    if (m_socket->Send(command.data(), int(command.size())) == int(command.size()))
        return TRUE;
    Disconnect(FALSE, TRUE);
    return FALSE;
}

BOOL CPop3Connection::Stat(int* count, int* size)
{
    return SendCommand("STAT\r\n") && ReadStatReply(count, size);
}

BOOL CPop3Connection::ReadStatReply(int* count, int* size)
{
    std::string text;
    if (ReadResponse(text, 100, "\r\n", nullptr, kMaxLineBytes, false) != ReplyOk)
        return FALSE;
    KeepReply(text);
    if (text.compare(0, 3, "+OK") != 0)
        return FALSE;
    // "+OK 2 320" has blanks at 3 and 5, giving count 2 and size 320. m_messageCount changes only
    // when both numbers are there.
    const size_t first = text.find_first_of(" \t");
    if (first == std::string::npos)
        return FALSE;
    const size_t second = text.find_first_of(" \t", first + 1);
    if (second == std::string::npos)
        return FALSE;
    m_messageCount = ToInt(text.c_str() + first + 1);
    if (count)
        *count = m_messageCount;
    if (size)
        *size = ToInt(text.c_str() + second + 1);
    return TRUE;
}

BOOL CPop3Connection::ReadReply()
{
    std::string text;
    const int result = ReadResponse(text, 1000, "\r\n", nullptr, kMaxLineBytes, false);
    if (result == ReplyOk)
        KeepReply(text);
    return result == ReplyOk;
}

BOOL CPop3Connection::List()
{
    if (m_listDone)
        return TRUE;
    if (!SendCommand("LIST\r\n"))
        return FALSE;
    // Only a good answer is remembered; after a refusal the next call asks again.
    m_listDone = ReadListReply() == ReplyOk;
    return m_listDone;
}

int CPop3Connection::ReadListReply()
{
    return ReadMultiLineReply(m_list);
}

int CPop3Connection::ReadUidlReply()
{
    return ReadMultiLineReply(m_uidl);
}

BOOL CPop3Connection::ListUids()
{
    if (m_uidlDone)
        return TRUE;
    if (!SendCommand("UIDL\r\n"))
        return FALSE;
    const int result = ReadUidlReply();
    // A server without UIDL still gets ids, built from headers; a broken connection does not start
    // that.
    if (result == ReplyRefused)
        m_uidlDone = BuildUidsFromHeaders();
    else
        m_uidlDone = result == ReplyOk;
    if (m_uidlDone)
        MakeUidsUnique();
    return m_uidlDone;
}

int CPop3Connection::ReadMultiLineReply(std::map<int, std::string>& map)
{
    std::string text;
    // A good answer ends with a line holding just ".", a refusal with its first line break, hence
    // two terminators.
    const int result = ReadResponse(text, 4096, "\r\n.\r\n", "\r\n", kMaxListBytes, false);
    if (result == ReplyRefused)
        WSASetLastError(WSAEPROTONOSUPPORT);
    if (result != ReplyOk)
        return result;
    // The first line is the status. For an empty list, "+OK\r\n.\r\n", the terminator takes that
    // line's break too, so no '\n' is left and the map ends empty.
    const size_t lines = text.find('\n');
    ParsePop3ListLines(lines == std::string::npos ? std::string() : text.substr(lines + 1), map);
    return ReplyOk;
}

void CPop3Connection::ParsePop3ListLines(const std::string& text, std::map<int, std::string>& map)
{
    map.clear();
    std::vector<char> first(16);
    std::vector<char> second(1001);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The widths 15 and 1000 leave a byte for the NUL in the 16 and 1001 byte buffers. Parsing
        // stops at the first line without two words, keeping the entries before it.
        if (std::sscanf(line.c_str(), "%15s %1000s", first.data(), second.data()) != 2)
            break;
        map[ToInt(first.data())] = second.data();
        start = end + 1;
    }
}

int CPop3Connection::ReadResponse(std::string& text, size_t expectedSize, const char* terminator,
                                  const char* errorTerminator, size_t maxSize, bool progress)
{
    text.clear();
    // The expected size may come from the server, so the first reservation is capped; the text may
    // still grow up to maxSize.
    text.reserve(std::min(expectedSize, kMaxFirstBuffer));
    std::vector<char> chunk(ChunkFor(expectedSize));
    std::string ending = terminator;
    bool switched = false;
    // Each receive restarts the timer: the limit is on silence, not on the length of a download.
    int64_t lastData = NowMs();
    // Every failure closes the connection, so no half-read reply is left for the next
    // command to take as its own.
    auto fail = [&](int error, bool keepText) {
        if (keepText)
            KeepReply(text);
        else
            m_lastReply.clear();
        // Disconnect restores the error it found, so the wanted one is set after it.
        Disconnect(FALSE, TRUE);
        WSASetLastError(error);
        return int(ReplyFailed);
    };
    for (;;) {
        if (!m_socket)
            return ReplyFailed;
        const int64_t idle = NowMs() - lastData;
        if (m_timeoutMs > 0 && idle > m_timeoutMs)
            return fail(WSAETIMEDOUT, true);
        const int64_t left = m_timeoutMs > 0 ? m_timeoutMs - idle : 10000;
        // Rounded up to seconds and held within 1 to 10: 2500 ms left waits 3 seconds, 60000 waits
        // 10 and then checks again.
        const int ready = m_socket->WaitReadable(int(std::clamp<int64_t>((left + 999) / 1000, 1, 10)));
        if (ready < 0) {
            const int error = WSAGetLastError();
            return fail(error, error != WSAEINTR);
        }
        if (ready == 0)
            continue;
        // text cannot outgrow maxSize, and the size test at the end of the loop keeps room above 0
        // for the next round.
        const size_t room = maxSize - text.size();
        const int got = m_socket->Receive(chunk.data(), int(std::min(chunk.size(), room)));
        if (got <= 0) {
            const int error = got == 0 ? WSAECONNRESET : WSAGetLastError();
            return fail(error, error != WSAEINTR);
        }
        text.append(chunk.data(), size_t(got));
        lastData = NowMs();
        if (progress)
            PostProgress(got);
        // A refusal can arrive in pieces, so the test repeats until "-ERR" is complete.
        if (!switched && errorTerminator && text.size() >= 4 && text.compare(0, 4, "-ERR") == 0) {
            ending = errorTerminator;
            switched = true;
        }
        // Tested on the whole text, so a terminator split between two receives is still found.
        if (EndsWith(text, ending))
            break;
        if (text.size() >= maxSize)
            return fail(WSAEMSGSIZE, true);
    }
    text.resize(text.size() - ending.size());
    if (StartsWithNoCase(text, "+OK"))
        return ReplyOk;
    if (WSAGetLastError() == 0)
        WSASetLastError(WSAECONNABORTED);
    KeepReply(text);
    // Both keep the connection open; just "-ERR" counts as a refusal, anything else as failed.
    return text.compare(0, 4, "-ERR") == 0 ? ReplyRefused : ReplyFailed;
}

BOOL CPop3Connection::ReadMessage(CEmailRawMessage& message, int size, bool progress)
{
    std::string text;
    const size_t expected = size_t(std::max(size, 0)) + 100;
    if (ReadResponse(text, expected, "\r\n.\r\n", "\r\n", kMaxReplyBytes, progress) != ReplyOk) {
        if (m_socket)
            WSASetLastError(WSAEPROTONOSUPPORT);
        return FALSE;
    }
    const size_t body = text.find("\r\n");
    message.Attach(body == std::string::npos ? std::string() : Unstuff(text, body + 2));
    return TRUE;
}

// Returns 1 when found, -1 for a number not in the list and 0 when the list could not be read.
int CPop3Connection::GetMessageSize(int number, int* size)
{
    if (!List())
        return 0;
    const auto found = m_list.find(number);
    if (found == m_list.end())
        return -1;
    if (size)
        *size = ToInt(found->second.c_str());
    return 1;
}

int CPop3Connection::GetMessageUid(int number, std::string& uid)
{
    if (!ListUids())
        return 0;
    const auto found = m_uidl.find(number);
    if (found == m_uidl.end())
        return -1;
    uid = found->second;
    return 1;
}

// 0 stands for both an unknown id and a failed listing, as POP3 numbers begin at 1.
int CPop3Connection::FindMessageByUid(const std::string& uid)
{
    if (!ListUids())
        return 0;
    const auto found = m_firstByUid.find(uid);
    return found == m_firstByUid.end() ? 0 : found->second;
}

int CPop3Connection::CountUid(const std::string& uid)
{
    const auto found = m_uidCount.find(uid);
    return found == m_uidCount.end() ? 0 : found->second;
}

void CPop3Connection::IndexUids()
{
    m_firstByUid.clear();
    m_uidCount.clear();
    m_firstByUid.reserve(m_uidl.size());
    m_uidCount.reserve(m_uidl.size());
    for (const auto& [number, uid] : m_uidl) {
        m_firstByUid.emplace(uid, number); // ascending order: the first one stays
        ++m_uidCount[uid];
    }
}

int CPop3Connection::AppendOrdinals(const std::unordered_set<std::string>& duplicates)
{
    std::unordered_map<std::string, int> ordinals;
    int changed = 0;
    for (auto& [number, uid] : m_uidl) {
        if (!duplicates.count(uid))
            continue;
        int size = 0;
        GetMessageSize(number, &size);
        // Counted under the old id, so it must come before the append: two messages "a" of 10 and
        // 20 bytes become "a_0_10" and "a_1_20".
        const int ordinal = ordinals[uid]++;
        uid.append("_").append(std::to_string(ordinal)).append("_").append(std::to_string(size));
        ++changed;
    }
    IndexUids();
    return changed;
}

int CPop3Connection::MakeUidUnique(const std::string& uid)
{
    return AppendOrdinals({uid});
}

void CPop3Connection::MakeUidsUnique()
{
    IndexUids();
    std::unordered_set<std::string> duplicates;
    for (const auto& [uid, count] : m_uidCount)
        if (count > 1)
            duplicates.insert(uid);
    if (!duplicates.empty())
        AppendOrdinals(duplicates);
}

BOOL CPop3Connection::BuildUidsFromHeaders()
{
    // The list must be complete first: TopHeader then does not reload m_list while the loop walks
    // it.
    if (!List())
        return FALSE;
    m_uidl.clear();
    for (const auto& [number, sizeText] : m_list) {
        // A POP3 server refuses TOP for a message marked deleted.
        if (m_deleted.count(number))
            continue;
        CEmailRawMessage header;
        // One failure gives up the whole list; m_uidlDone then stays false and the next ListUids
        // starts over.
        if (TopHeader(number, header) != 1 || header.GetLength() <= 0)
            return FALSE;
        const std::string& text = header.GetText();
        const auto crc = int32_t(Crc32(text.data(), int(text.size())));
        m_uidl[number] = std::to_string(crc) + "-" + sizeText + "-" + ToSystemCodePage(header.GetDate()) + "-" +
                         ToSystemCodePage(header.GetMessageId());
    }
    return TRUE;
}

BOOL CPop3Connection::Retrieve(int number, CEmailRawMessage& message)
{
    int size = 0;
    if (GetMessageSize(number, &size) != 1)
        return FALSE;
    return SendCommand("RETR " + std::to_string(number) + "\r\n") && ReadMessage(message, size, true);
}

int CPop3Connection::TopHeader(int number, CEmailRawMessage& message)
{
    int size = 0;
    const int known = GetMessageSize(number, &size);
    if (known != 1)
        return known;
    return SendCommand("TOP " + std::to_string(number) + " 0\r\n") && ReadMessage(message, size, false) ? 1 : 0;
}

BOOL CPop3Connection::Delete(int number)
{
    // The list is read before the first DELE, because the server leaves marked messages out of
    // later listings. The mark is kept only once the server has agreed.
    if (!List() || !SendCommand("DELE " + std::to_string(number) + "\r\n") || !ReadReply())
        return FALSE;
    m_deleted.insert(number);
    return TRUE;
}

BOOL CPop3Connection::IsMarkedDeleted(int number) const
{
    return m_deleted.count(number) ? TRUE : FALSE;
}

BOOL CPop3Connection::Noop()
{
    return SendCommand("NOOP\r\n") && ReadReply();
}

BOOL CPop3Connection::Disconnect(BOOL bUpdateReply, BOOL bAbort)
{
    const int savedError = WSAGetLastError();
    if (!m_socket)
        return FALSE;
    BOOL ok = TRUE;
    if (!bAbort) {
        const QString kept = m_lastReply;
        ok = SendCommand("QUIT\r\n") && ReadReply();
        if (!bUpdateReply)
            m_lastReply = kept;
        m_listDone = m_uidlDone = false;
        m_deleted.clear();
    }
    std::unique_ptr<CTimeOutSocket> closing;
    {
        // The pointer is taken under the lock so that Cancel cannot reach a closing socket; Close
        // runs outside it and does not hold Cancel up.
        std::lock_guard guard(m_socketLock);
        closing = std::move(m_socket);
    }
    // A failed QUIT may have closed the socket already through a nested Disconnect, so closing can
    // be empty.
    if (closing)
        closing->Close();
    WSASetLastError(savedError);
    return ok;
}

void CPop3Connection::KeepReply(const std::string& text)
{
    m_lastReply = FromSystemCodePage(std::string_view(text).substr(0, kMaxKeptReplyBytes));
}

void CPop3Connection::SetProgressWindow(HWND window, UINT message)
{
    m_progressWindow = window;
    m_progressMessage = message;
}

void CPop3Connection::PostProgress(int bytes)
{
    // Each message carries only the bytes of one receive; the window has to add them up.
    if (m_progressWindow && IsWindow(m_progressWindow))
        PostMessage(m_progressWindow, m_progressMessage, 0, LPARAM(bytes));
}

void CPop3Connection::Cancel()
{
    std::lock_guard guard(m_socketLock);
    // The flag stays set until ResetCancel, so a Connect begun later is cancelled too.
    m_cancelled = true;
    if (m_connecting)
        m_connecting->Cancel();
    if (m_socket)
        m_socket->Cancel();
}

void CPop3Connection::ResetCancel()
{
    std::lock_guard guard(m_socketLock);
    m_cancelled = false;
    if (m_socket)
        m_socket->ResetCancel();
}
