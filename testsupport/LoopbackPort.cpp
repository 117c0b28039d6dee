/*
 * Finds free TCP ports for test servers and waits until a server accepts connections. A returned
 * port is not reserved, so callers should be ready to try another when their server does not come
 * up on it.
 */
#include "testsupport/LoopbackPort.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}
} // namespace

uint16_t FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose; getsockname() then reads the choice back. The function
    // returns 0 if either call fails.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

bool WaitForLoopbackListener(uint16_t port, int timeoutMs)
{
    return WaitForListener("127.0.0.1", port, timeoutMs);
}

bool WaitForListener(const char* host, uint16_t port, int timeoutMs)
{
    sockaddr_in address = Loopback(port);
    // Text that is not a dotted IPv4 address, such as a host name, fails at once without waiting.
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Each try takes a new socket, because one whose connect failed cannot be portably reused.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
