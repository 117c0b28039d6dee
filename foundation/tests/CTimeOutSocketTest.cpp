/*
 * Checks how CTimeOutSocket waits, gives up and reports errors, using real loopback connections.
 * SilentPeer supplies a listening port and the raw far end, and Connected joins a socket to it, so
 * a test decides exactly when the far end sends, reads or closes. Failures are read from
 * WSAGetLastError straight after the call. Cancelling is tried from a second thread during a wait
 * and also before a connect has begun.
 */
#include "foundation/CTimeOutSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A loopback listener that accepts and then does only what the test tells it.
struct SilentPeer {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int connection = -1;
    uint16_t port = 0;

    SilentPeer()
    {
        // The port stays 0, so the system picks a free one and getsockname reads it back; tests
        // can then run side by side without clashing.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The look-up test makes 80 connections that are never accepted, so they all have to find
        // room in this queue.
        listen(listener, 512);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~SilentPeer()
    {
        if (connection >= 0)
            close(connection);
        close(listener);
    }
    void Accept() { connection = accept(listener, nullptr, nullptr); }
};

// Connect can finish before Accept is called because the system completes loopback connections
// into the listen queue; one thread can therefore do both. The function returns void because the
// ASSERT macros need that.
void Connected(CTimeOutSocket& socket, SilentPeer& peer, const char16_t* host = u"127.0.0.1")
{
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(host, peer.port)) << WSAGetLastError();
    peer.Accept();
}

TEST(CTimeOutSocket, SilentPeerTimesOutAtTheSetTime)
{
    SilentPeer peer;
    CTimeOutSocket socket;
    Connected(socket, peer);
    socket.SetTimeout(1);
    char buffer[16];
    const auto start = Clock::now();
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    // The lower limit proves that Receive really waited, with a little slack for timer rounding;
    // the upper one is wide for slow machines.
    EXPECT_GE(SecondsSince(start), 0.9);
    EXPECT_LT(SecondsSince(start), 10.0);
    EXPECT_EQ(socket.WaitReadable(1), 0);
}

TEST(CTimeOutSocket, CancelFromAnotherThreadEndsAnEndlessWaitAtOnce)
{
    SilentPeer peer;
    CTimeOutSocket socket;
    Connected(socket, peer);
    socket.SetTimeout(-1);
    Clock::time_point cancelled;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Taken just before Cancel, so the latency includes the cancel call itself. The sleep
        // gives Receive time to enter its wait.
        cancelled = Clock::now();
        socket.Cancel();
    });
    char buffer[16];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    const double latency = SecondsSince(cancelled);
    canceller.join();
    // Far below the endless wait, with room for a loaded sanitizer build.
    EXPECT_LT(latency, 5.0);

    // The cancel holds for later calls until it is reset; then the socket works again.
    EXPECT_EQ(socket.Send("x", 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    socket.ResetCancel();
    ASSERT_EQ(send(peer.connection, "+OK\r\n", 5, 0), 5);
    EXPECT_EQ(socket.WaitReadable(5), 1);
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 5);
}

TEST(CTimeOutSocket, SendsEverythingAndSeesTheClose)
{
    SilentPeer peer;
    CTimeOutSocket socket;
    Connected(socket, peer, u"localhost");
    // More than the socket buffers hold, so Send has to wait for the reader.
    const std::string data(8 * 1024 * 1024, 'm');
    std::string received;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t got;
        while (received.size() < data.size() && (got = recv(peer.connection, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, size_t(got));
        // Closes the sending direction alone, which the client's Receive below sees as an orderly
        // end and reports as 0.
        shutdown(peer.connection, SHUT_WR);
    });
    EXPECT_EQ(socket.Send(data.data(), int(data.size())), int(data.size()));
    reader.join();
    EXPECT_EQ(received, data);
    char buffer[16];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
}

TEST(CTimeOutSocket, ConnectFailuresCarryTheirCodes)
{
    // The peer's destructor closes the listener at the end of the block, leaving a port number
    // that was valid a moment ago and now refuses connections.
    uint16_t closedPort;
    {
        SilentPeer gone;
        closedPort = gone.port;
    }
    CTimeOutSocket socket;
    ASSERT_TRUE(socket.Create());
    EXPECT_FALSE(socket.Connect(u"127.0.0.1", closedPort));
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);

    CTimeOutSocket cancelled;
    ASSERT_TRUE(cancelled.Create());
    cancelled.Cancel();
    // This peer is listening, so the failure can come from the earlier Cancel and not from a
    // refused connection.
    SilentPeer peer;
    EXPECT_FALSE(cancelled.Connect(u"localhost", peer.port));
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
}

// Many look-ups at once, half of them abandoned: an abandoned one never takes or spoils
// the answer of another.
TEST(CTimeOutSocket, ConcurrentLookupsKeepTheirOwnAnswers)
{
    SilentPeer peer;
    std::vector<std::thread> threads;
    std::atomic<int> connected{0}, interrupted{0}, wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                CTimeOutSocket socket;
                // A socket that can't be created is counted nowhere, so the totals below fall
                // short and the test still fails.
                if (!socket.Create())
                    continue;
                // Each thread cancels 10 of its 20 rounds: thread 3 connects at i = 0 (sum 3) and
                // cancels at i = 1 (sum 4). Over 8 threads that makes 80 of each kind.
                const bool cancel = (t + i) % 2 == 0;
                if (cancel)
                    socket.Cancel();
                const BOOL ok = socket.Connect(u"localhost", peer.port);
                const int error = WSAGetLastError();
                if (cancel && !ok && error == WSAEINTR)
                    ++interrupted;
                else if (!cancel && ok)
                    ++connected;
                else
                    ++wrong;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(connected, 80);
    EXPECT_EQ(interrupted, 80);
}

} // namespace
