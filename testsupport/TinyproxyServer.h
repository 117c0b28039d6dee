#pragma once
#include "testsupport/ChildProcess.h"

#include <cstdint>
#include <string>
#include <vector>

// Debian's tinyproxy on a free loopback port, from a throwaway configuration, logging every
// request it forwards. Start once per test program; the destructor stops it.
class TinyproxyServer {
public:
    TinyproxyServer() = default;
    ~TinyproxyServer();
    TinyproxyServer(const TinyproxyServer&) = delete;
    TinyproxyServer& operator=(const TinyproxyServer&) = delete;

    // false with the reason in LogText() when the proxy did not come up.
    bool Start();
    void Stop();

    uint16_t Port() const { return m_port; }
    // The request lines it was asked to forward ("GET http://... HTTP/1.1"), oldest first.
    std::vector<std::string> Requests() const;
    std::string LogText() const;

private:
    std::string m_folder;
    uint16_t m_port = 0;
    ChildProcess m_process;
};
