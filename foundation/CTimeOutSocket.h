#pragma once
// A blocking IPv4 TCP client socket whose every wait has a time-out and can be cancelled
// from another thread at once. Errors are reported through WSAGetLastError().
#include "platform/WinSock.h"
#include "platform/WinTypes.h"

#include <atomic>

struct sockaddr;
struct sockaddr_in;

class CTimeOutSocket {
public:
    CTimeOutSocket();
    virtual ~CTimeOutSocket();
    CTimeOutSocket(const CTimeOutSocket&) = delete;
    CTimeOutSocket& operator=(const CTimeOutSocket&) = delete;

    // seconds -1: no limit.
    void SetTimeout(int seconds);
    int GetTimeoutMs() const { return m_timeoutMs; }

    // Creates the stream socket (the type is ignored), bound to address:port when given.
    virtual BOOL Create(UINT port = 0, int type = 0, LPCWSTR address = nullptr);
    virtual BOOL Connect(LPCWSTR host, UINT port, int timeoutSec = -1);
    // A dotted IPv4 address is used as it is; a name is looked up on a worker thread.
    // timeoutSec -1 uses the socket's time-out, any other value replaces it for this call.
    BOOL ConnectHost(LPCWSTR host, UINT port, int timeoutSec);
    // Bytes received (0: the peer closed) or SOCKET_ERROR.
    virtual int Receive(void* buffer, int length, int flags = 0);
    // length when every byte was sent, else SOCKET_ERROR.
    virtual int Send(const void* data, int length, int flags = 0);
    // 1 readable, 0 nothing within the seconds, -1 error.
    virtual int WaitReadable(int seconds);
    virtual void Close();

    // Callable from any thread: ends the running wait and every later one with WSAEINTR
    // until ResetCancel. The cancel stays set so that a cancel between two calls is not lost.
    void Cancel();
    void ResetCancel();
    bool IsCancelled() const;

    BOOL LookupHost(sockaddr_in* address, LPCSTR host);

    int Handle() const { return m_socket; }

protected:
    BOOL ConnectHelper(const sockaddr* address, int length);

    // Waits until the socket is ready for the poll events, the deadline (a steady-clock
    // millisecond count, -1 none) passes or a cancel arrives: 1 ready, 0 time-out,
    // -1 cancelled or failed, with the WSA error set.
    int WaitFor(short events, int64_t deadlineMs);
    // Fails with WSAEINTR when a cancel is pending.
    bool CheckCancel();
    int64_t DeadlineFromNow(int timeoutMs) const;

    // Marks one blocking call; a second one on the same socket fails with WSAEINPROGRESS.
    class BlockingCall {
    public:
        explicit BlockingCall(CTimeOutSocket& socket);
        ~BlockingCall();
        bool Entered() const { return m_entered; }

    private:
        CTimeOutSocket& m_socket;
        bool m_entered;
    };

private:
    int m_socket = -1;
    int m_cancelEvent = -1;
    int m_timeoutMs = 25000;
    std::atomic<bool> m_inBlockingCall{false};
};
