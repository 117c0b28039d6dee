#pragma once
#include "testsupport/ChildProcess.h"

#include <cstdint>
#include <string>
#include <vector>

// Debian's lighttpd serving a folder over HTTP on a free loopback port, from a throwaway
// configuration. It logs every request and every accepted connection, so a test can tell
// whether a client reached it at all. Start once per test program; the destructor stops it.
class LighttpdServer {
public:
    LighttpdServer() = default;
    ~LighttpdServer();
    LighttpdServer(const LighttpdServer&) = delete;
    LighttpdServer& operator=(const LighttpdServer&) = delete;

    // Serves the files put into DocumentRoot(); false with the reason in LogText() when the
    // server did not come up.
    bool Start();
    void Stop();

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    std::string DocumentRoot() const { return m_folder + "/www"; }
    void PutFile(const std::string& name, const std::string& content) const;

    // Forgets what came before: the counts below start again from zero.
    void MarkLogs();
    // Request lines ("GET /path") logged since the mark.
    std::vector<std::string> Requests() const;
    // Connections the server accepted since the mark.
    int AcceptedConnections() const;
    std::string LogText() const;

private:
    std::string m_folder;
    uint16_t m_port = 0;
    size_t m_errorMark = 0;
    ChildProcess m_process;
};
