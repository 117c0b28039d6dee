/*
 * Plays a server's side of one connection on a background thread. The constructor already listens,
 * so a client can connect as soon as it knows the port; Serve then accepts and runs the script,
 * which talks through Send and ReadLine. No lock guards the shared state, so call Join before
 * reading Received.
 */
#include "ScriptedPop3Peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ScriptedPop3Peer::ScriptedPop3Peer()
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the system pick a free one, read back here; on failure m_port stays 0.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listener, 1) == 0 &&
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

ScriptedPop3Peer::~ScriptedPop3Peer()
{
    // The script may still be using the sockets, so they are closed only after it ends.
    Join();
    Close();
    if (m_listener >= 0)
        close(m_listener);
}

void ScriptedPop3Peer::Serve(std::function<void(ScriptedPop3Peer&)> script)
{
    m_thread = std::thread([this, script = std::move(script)] {
        m_connection = accept(m_listener, nullptr, nullptr);
        if (m_connection >= 0)
            script(*this);
    });
}

void ScriptedPop3Peer::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool ScriptedPop3Peer::Send(const std::string& bytes)
{
    size_t sent = 0;
    while (m_connection >= 0 && sent < bytes.size()) {
        // May take only part of the bytes; MSG_NOSIGNAL turns a vanished client into an error
        // instead of a SIGPIPE.
        const ssize_t n = send(m_connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return m_connection >= 0;
}

void ScriptedPop3Peer::SendEndlessly(const std::string& text)
{
    while (Send(text)) {
    }
}

std::string ScriptedPop3Peer::ReadLine()
{
    for (;;) {
        // One read may bring "A\r\nB\r\n": B stays in m_pending for the next call.
        const size_t end = m_pending.find("\r\n");
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 2);
            m_received += line + "\n";
            return line;
        }
        char buffer[512];
        const ssize_t n = m_connection >= 0 ? recv(m_connection, buffer, sizeof buffer, 0) : 0;
        if (n <= 0)
            return std::string();
        m_pending.append(buffer, size_t(n));
    }
}

void ScriptedPop3Peer::Close()
{
    if (m_connection >= 0) {
        close(m_connection);
        // Makes a second Close, such as the destructor's, do nothing.
        m_connection = -1;
    }
}
