/*
 * Gives a non-blocking TCP descriptor blocking calls with deadlines. Connect, Receive and Send try
 * the system call first and, when it would block, enter WaitFor, which polls the socket together
 * with an eventfd that Cancel writes to. Name look-ups cannot be interrupted, so they run on a
 * detached thread that shares a reference-counted state with the caller and may outlive the call.
 * A BlockingCall object admits one such operation at a time, and Create has to succeed before a
 * connect can.
 */
#include "foundation/CTimeOutSocket.h"

#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// The steady clock keeps deadlines right when the system time is changed.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ToNarrow(LPCWSTR text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

// The state one host look-up shares with its worker thread. Each look-up owns its own, so
// an abandoned look-up can never disturb another caller's answer.
struct LookupState {
    // Guards the three flags and the address; doneEvent only wakes the caller and carries no
    // result.
    std::mutex lock;
    bool finished = false;
    bool abandoned = false;
    bool found = false;
    sockaddr_in address{};
    int doneEvent = -1;

    LookupState() : doneEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    // Runs when the later of caller and worker lets go, so the worker never writes to an event
    // that was closed or whose number was reused.
    ~LookupState()
    {
        if (doneEvent >= 0)
            close(doneEvent);
    }
};

void ResolveHost(const std::shared_ptr<LookupState>& state, const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const bool ok = getaddrinfo(host.c_str(), nullptr, &hints, &result) == 0 && result;
    {
        std::lock_guard guard(state->lock);
        if (ok && !state->abandoned) {
            // The AF_INET hint guarantees a sockaddr_in here. Only the first address of the list
            // is used.
            std::memcpy(&state->address, result->ai_addr, sizeof(sockaddr_in));
            state->found = true;
        }
        // Set on failure as well, and before the event is signalled, so that a woken caller finds
        // the outcome ready.
        state->finished = true;
    }
    if (result)
        freeaddrinfo(result);
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(state->doneEvent, &one, sizeof one);
}

} // namespace

// If the eventfd cannot be made, the member stays negative and Create reports WSAEMFILE.
CTimeOutSocket::CTimeOutSocket() : m_cancelEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CTimeOutSocket::~CTimeOutSocket()
{
    if (m_socket >= 0)
        close(m_socket);
    if (m_cancelEvent >= 0)
        close(m_cancelEvent);
}

void CTimeOutSocket::SetTimeout(int seconds)
{
    // Other negative values mean no limit too, because DeadlineFromNow tests for anything below
    // zero.
    m_timeoutMs = seconds == -1 ? -1 : seconds * 1000;
}

BOOL CTimeOutSocket::Create(UINT port, int, LPCWSTR address)
{
    if (m_cancelEvent < 0) {
        WSASetLastError(WSAEMFILE);
        return FALSE;
    }
    Close();
    // Non-blocking mode is what makes the time-outs work: a blocking recv or connect would sit in
    // the kernel where neither the deadline nor Cancel reaches it.
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        WSASetLastError(WSAErrorFromErrno(errno));
        return FALSE;
    }
    const int on = 1;
    // Small writes leave at once instead of waiting for earlier data to be acknowledged.
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Either part may be missing: port 0 lets the system choose one, and no address binds to all
    // interfaces.
    if (port != 0 || (address && *address)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(uint16_t(port));
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (address && *address && inet_pton(AF_INET, ToNarrow(address).c_str(), &local.sin_addr) != 1) {
            Close();
            WSASetLastError(WSAEINVAL);
            return FALSE;
        }
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            // Saved first, since closing the socket may change errno.
            const int error = WSAErrorFromErrno(errno);
            Close();
            WSASetLastError(error);
            return FALSE;
        }
    }
    return TRUE;
}

void CTimeOutSocket::Close()
{
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

void CTimeOutSocket::Cancel()
{
    // Polling does not consume the event's count, so it stays readable, and every wait keeps
    // ending, until ResetCancel reads it.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_cancelEvent, &one, sizeof one);
}

void CTimeOutSocket::ResetCancel()
{
    uint64_t count = 0;
    // One read takes the whole count: after three cancels it returns 3 and leaves 0. With no
    // cancel pending the non-blocking read returns at once.
    [[maybe_unused]] ssize_t got = read(m_cancelEvent, &count, sizeof count);
}

bool CTimeOutSocket::IsCancelled() const
{
    pollfd fd{m_cancelEvent, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

bool CTimeOutSocket::CheckCancel()
{
    if (!IsCancelled())
        return true;
    WSASetLastError(WSAEINTR);
    return false;
}

int64_t CTimeOutSocket::DeadlineFromNow(int timeoutMs) const
{
    return timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
}

int CTimeOutSocket::WaitFor(short events, int64_t deadlineMs)
{
    pollfd fds[2] = {{m_cancelEvent, POLLIN, 0}, {m_socket, events, 0}};
    for (;;) {
        int waitMs = -1;
        if (deadlineMs >= 0) {
            // Worked out anew on each pass, so a signal does not restart the wait. With a deadline
            // of 5000, a wait begun at 4200 lasts 800 ms; interrupted at 4500, it goes on for 500.
            // A poll that returns 0 also comes back here and is reported as a time-out.
            const int64_t left = deadlineMs - NowMs();
            if (left <= 0) {
                WSASetLastError(WSAETIMEDOUT);
                return 0;
            }
            waitMs = int(left);
        }
        const int ready = poll(fds, 2, waitMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            WSASetLastError(WSAErrorFromErrno(errno));
            return -1;
        }
        // Tested before the socket, so a cancel wins when both are ready.
        if (fds[0].revents) {
            WSASetLastError(WSAEINTR);
            return -1;
        }
        if (fds[1].revents)
            return 1; // errors and hang-ups show in the next socket call
    }
}

// exchange returns the old value: the first caller gets false and enters, and a second one gets
// true and is refused.
CTimeOutSocket::BlockingCall::BlockingCall(CTimeOutSocket& socket)
    : m_socket(socket), m_entered(!socket.m_inBlockingCall.exchange(true))
{
    if (!m_entered)
        WSASetLastError(WSAEINPROGRESS);
}

CTimeOutSocket::BlockingCall::~BlockingCall()
{
    // A refused object must not clear the flag, which belongs to the call still running.
    if (m_entered)
        m_socket.m_inBlockingCall = false;
}

BOOL CTimeOutSocket::Connect(LPCWSTR host, UINT port, int timeoutSec)
{
    return ConnectHost(host, port, timeoutSec);
}

BOOL CTimeOutSocket::ConnectHost(LPCWSTR host, UINT port, int timeoutSec)
{
    const std::string name = ToNarrow(host);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, name.c_str(), &address.sin_addr) != 1 && !LookupHost(&address, name.c_str()))
        return FALSE;
    address.sin_family = AF_INET;
    // Filled in after the look-up, which overwrites the whole structure with a result that has no
    // port.
    address.sin_port = htons(uint16_t(port));
    const int kept = m_timeoutMs;
    if (timeoutSec != -1)
        m_timeoutMs = timeoutSec * 1000;
    // LookupHost and ConnectHelper each claim the socket for themselves, so this method must not
    // hold a BlockingCall around them.
    const BOOL connected = ConnectHelper(reinterpret_cast<sockaddr*>(&address), sizeof address);
    m_timeoutMs = kept;
    return connected;
}

BOOL CTimeOutSocket::ConnectHelper(const sockaddr* address, int length)
{
    BlockingCall call(*this);
    if (!call.Entered())
        return FALSE;
    if (m_socket < 0) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    const int64_t deadline = DeadlineFromNow(m_timeoutMs);
    if (connect(m_socket, address, socklen_t(length)) == 0)
        return TRUE;
    // Kept before CheckCancel, whose poll may overwrite errno.
    const int error = WSAErrorFromErrno(errno);
    if (!CheckCancel())
        return FALSE;
    if (error != WSAEWOULDBLOCK) {
        WSASetLastError(error);
        return FALSE;
    }
    if (WaitFor(POLLOUT, deadline) != 1)
        return FALSE;
    // Being writable only says that the attempt has ended. SO_ERROR tells how: 0 for connected,
    // otherwise the error, such as a refused connection.
    int result = 0;
    socklen_t size = sizeof result;
    if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &result, &size) != 0)
        result = errno;
    WSASetLastError(WSAErrorFromErrno(result));
    return result == 0;
}

int CTimeOutSocket::Receive(void* buffer, int length, int flags)
{
    BlockingCall call(*this);
    if (!call.Entered())
        return 0;
    // One deadline covers the whole call, which returns with the first bytes that arrive and does
    // not try to fill the buffer.
    const int64_t deadline = DeadlineFromNow(m_timeoutMs);
    for (;;) {
        if (!CheckCancel())
            return SOCKET_ERROR;
        const ssize_t got = recv(m_socket, buffer, size_t(length), flags | MSG_NOSIGNAL);
        if (got >= 0)
            return int(got);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            WSASetLastError(WSAErrorFromErrno(errno));
            return SOCKET_ERROR;
        }
        if (WaitFor(POLLIN, deadline) != 1)
            return SOCKET_ERROR;
    }
}

int CTimeOutSocket::Send(const void* data, int length, int flags)
{
    BlockingCall call(*this);
    if (!call.Entered())
        return 0;
    const char* next = static_cast<const char*>(data);
    int left = length;
    while (left > 0) {
        if (!CheckCancel())
            return SOCKET_ERROR;
        // Renewed after each accepted piece, so the time-out limits a stall and not the transfer:
        // at 25 seconds, a long send may take minutes as long as some bytes go out in time.
        const int64_t deadline = DeadlineFromNow(m_timeoutMs);
        for (;;) {
            const ssize_t sent = send(m_socket, next, size_t(left), flags | MSG_NOSIGNAL);
            if (sent >= 0) {
                next += sent;
                left -= int(sent);
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN) {
                WSASetLastError(WSAErrorFromErrno(errno));
                return SOCKET_ERROR;
            }
            if (WaitFor(POLLOUT, deadline) != 1)
                return SOCKET_ERROR;
        }
    }
    return length;
}

int CTimeOutSocket::WaitReadable(int seconds)
{
    BlockingCall call(*this);
    if (!call.Entered() || m_socket < 0)
        return -1;
    const int ready = WaitFor(POLLIN, DeadlineFromNow(seconds < 0 ? -1 : seconds * 1000));
    return ready;
}

BOOL CTimeOutSocket::LookupHost(sockaddr_in* address, LPCSTR host)
{
    BlockingCall call(*this);
    if (!call.Entered())
        return FALSE;
    auto state = std::make_shared<LookupState>();
    if (state->doneEvent < 0) {
        WSASetLastError(WSAEMFILE);
        return FALSE;
    }
    const int64_t deadline = DeadlineFromNow(m_timeoutMs);
    try {
        // The thread gets its own copy of the name and a share of the state, because this stack
        // frame may be gone before getaddrinfo returns.
        std::thread(ResolveHost, state, std::string(host ? host : "")).detach();
    } catch (const std::system_error&) {
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    pollfd fds[2] = {{m_cancelEvent, POLLIN, 0}, {state->doneEvent, POLLIN, 0}};
    for (;;) {
        int waitMs = -1;
        // Unlike WaitFor, a deadline that has passed still leads to one poll with a zero wait,
        // followed by a last look at the state.
        if (deadline >= 0)
            waitMs = int(std::max<int64_t>(0, deadline - NowMs()));
        const int ready = poll(fds, 2, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        std::lock_guard guard(state->lock);
        // An answer that is already there wins over a cancel or time-out at the same moment. The
        // lock keeps the worker from finishing between this test and the setting of abandoned.
        if (state->finished) {
            if (!state->found) {
                // Every look-up failure, a temporary one included, is reported with this one code.
                WSASetLastError(WSAHOST_NOT_FOUND);
                return FALSE;
            }
            *address = state->address;
            return TRUE;
        }
        // Abandoned: the worker's late answer goes into the state it shares, never here.
        if (fds[0].revents) {
            state->abandoned = true;
            WSASetLastError(WSAEINTR);
            return FALSE;
        }
        if (ready == 0 || ready < 0) {
            state->abandoned = true;
            WSASetLastError(ready == 0 ? WSAETIMEDOUT : WSAErrorFromErrno(errno));
            return FALSE;
        }
    }
}
