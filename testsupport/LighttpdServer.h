#pragma once
#include "testsupport/ChildProcess.h"

#include <cstdint>
#include <string>
#include <vector>

// Debian's lighttpd serving a folder over HTTP (and HTTPS when asked) on free loopback
// ports, from a throwaway configuration. Files ending in ".cgi" run as CGI programs, whose
// answers are passed on as they come. It logs every request and every accepted connection, so a test can tell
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
    // Before Start: serve HTTPS too, with this certificate (for "localhost") and key.
    void EnableHttps(const std::string& certificate, const std::string& key);
    void Stop();

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;
    // "https://localhost:<port>"
    std::string HttpsBaseUrl() const;
    std::string DocumentRoot() const { return m_folder + "/www"; }
    void PutFile(const std::string& name, const std::string& content) const;
    // A CGI program: the file made executable.
    void PutScript(const std::string& name, const std::string& content) const;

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
    uint16_t m_httpsPort = 0;
    std::string m_certificate;
    std::string m_key;
    size_t m_errorMark = 0;
    ChildProcess m_process;
};
