/*
 * Runs a private lighttpd in a temporary folder and reads its error log to tell what clients did.
 * Start() creates the folder, so files and scripts can be put there only afterwards, while HTTPS
 * has to be enabled before. MarkLogs() remembers how long the log is, and Requests() and
 * AcceptedConnections() parse only what was written after that point. Stop() deletes the folder
 * together with the logs.
 */
#include "testsupport/LighttpdServer.h"

#include "testsupport/LoopbackPort.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A missing file, or an offset at its end, gives an empty string.
std::string ReadFrom(const std::string& path, size_t offset)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t FileSize(const std::string& path)
{
    // The error code overload does not throw: a log that does not exist yet counts as size 0, so a
    // mark taken then covers the whole log.
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size_t(size);
}
} // namespace

LighttpdServer::~LighttpdServer()
{
    Stop();
}

std::string LighttpdServer::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LighttpdServer::PutFile(const std::string& name, const std::string& content) const
{
    // The temporary stream is closed at the end of the statement, so the content is on disk when
    // the call returns. An existing file is replaced.
    std::ofstream(DocumentRoot() + "/" + name, std::ios::binary) << content;
}

std::string LighttpdServer::HttpsBaseUrl() const
{
    return "https://localhost:" + std::to_string(m_httpsPort);
}

void LighttpdServer::EnableHttps(const std::string& certificate, const std::string& key)
{
    // Only remembered here; Start() writes both into the configuration, and a non-empty
    // certificate path is what switches HTTPS on.
    m_certificate = certificate;
    m_key = key;
}

void LighttpdServer::PutScript(const std::string& name, const std::string& content) const
{
    PutFile(name, content);
    // The configuration gives ".cgi" no interpreter, so the server executes the file itself and
    // needs the execute permission.
    fs::permissions(DocumentRoot() + "/" + name, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                      fs::perms::others_read | fs::perms::others_exec);
}

bool LighttpdServer::Start()
{
    char folder[] = "/tmp/calvoro-lighttpd-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    m_folder = folder;
    fs::create_directories(DocumentRoot());
    fs::permissions(m_folder, fs::perms::all);
    // The port is free when chosen but not reserved, so another program may take it before
    // lighttpd binds it. Each attempt chooses again and overwrites the configuration file.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = FreeLoopbackPort();
        std::ofstream conf(m_folder + "/lighttpd.conf");
        conf << "server.bind = \"127.0.0.1\"\n"
             << "server.port = " << m_port << "\n"
             << "server.document-root = \"" << DocumentRoot() << "\"\n"
             << "server.errorlog = \"" << m_folder << "/error.log\"\n"
             // The error log is written at once: every accepted connection leaves a line,
             // requests or not (pre-connects), and every request its header lines.
             << "debug.log-state-handling = \"enable\"\n"
             << "debug.log-request-header = \"enable\"\n"
             << "server.max-keep-alive-idle = 2\n"
             << "mimetype.assign = (\".html\" => \"text/html\", \".css\" => \"text/css\", "
                "\".png\" => \"image/png\", \".js\" => \"text/javascript\", \".woff\" => \"font/woff\", "
                "\"\" => \"application/octet-stream\")\n"
             // Tests rewrite files between requests: every answer must see the file as it is.
             << "server.stat-cache-engine = \"disable\"\n"
             << "server.modules += (\"mod_cgi\")\n"
             << "cgi.assign = (\".cgi\" => \"\")\n"
             // CGI answers go out as they are made, so one without a length stays so.
             << "server.stream-response-body = 2\n";
        if (!m_certificate.empty()) {
            m_httpsPort = FreeLoopbackPort();
            conf << "server.modules += (\"mod_openssl\")\n"
                 << "$SERVER[\"socket\"] == \"127.0.0.1:" << m_httpsPort << "\" {\n"
                 << "  ssl.engine = \"enable\"\n"
                 << "  ssl.pemfile = \"" << m_certificate << "\"\n"
                 << "  ssl.privkey = \"" << m_key << "\"\n"
                 << "}\n";
        }
        // Flushes the configuration to disk before the server reads it.
        conf.close();
        if (!m_process.Start({"lighttpd", "-D", "-f", m_folder + "/lighttpd.conf"}, m_folder + "/console.log"))
            return false;
        // An HTTPS port of 0 means HTTPS was not asked for, and the second wait is skipped.
        if (WaitForLoopbackListener(m_port, 10000) && (!m_httpsPort || WaitForLoopbackListener(m_httpsPort, 10000))) {
            // The waits above connect to the server themselves; marking here leaves what they have
            // logged so far out of the counts.
            MarkLogs();
            return true;
        }
        m_process.Stop();
    }
    return false;
}

void LighttpdServer::Stop()
{
    // The server has to end first, as it writes its logs into the folder removed below.
    m_process.Stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_folder.clear();
    }
}

void LighttpdServer::MarkLogs()
{
    m_errorMark = FileSize(m_folder + "/error.log");
}

std::vector<std::string> LighttpdServer::Requests() const
{
    std::vector<std::string> lines;
    std::istringstream log(ReadFrom(m_folder + "/error.log", m_errorMark));
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find(" rqst: ");
        // Header lines carry the same " rqst: " tag, and requiring " HTTP/" after it picks out the
        // request line. The tag is 7 characters long, so a line ending in " rqst: GET /a.css
        // HTTP/1.1" gives "GET /a.css HTTP/1.1".
        if (at != std::string::npos && line.find(" HTTP/", at) != std::string::npos)
            lines.push_back(line.substr(at + 7));
    }
    return lines;
}

int LighttpdServer::AcceptedConnections() const
{
    // A connection's first state line opens it; "connection closed for fd N" ends it.
    std::istringstream log(ReadFrom(m_folder + "/error.log", m_errorMark));
    // Descriptors seen and not yet closed. The system reuses numbers, so closing must remove them:
    // three state lines for fd 9 count once, and fd 9 counts again after its "connection closed"
    // line.
    std::set<int> open;
    int count = 0;
    for (std::string line; std::getline(log, line);) {
        int fd = -1;
        if (const auto at = line.find(") fd:"); at != std::string::npos) {
            fd = std::atoi(line.c_str() + at + 5);
            // insert() reports true only for a descriptor not in the set, so further state lines
            // of the same connection add nothing.
            if (fd >= 0 && open.insert(fd).second)
                ++count;
        } else if (const auto closed = line.find("connection closed for fd "); closed != std::string::npos) {
            open.erase(std::atoi(line.c_str() + closed + 25));
        }
    }
    return count;
}

std::string LighttpdServer::LogText() const
{
    // Reads both logs from the beginning, whatever the mark, so that start-up messages are
    // included.
    return ReadFrom(m_folder + "/console.log", 0) + ReadFrom(m_folder + "/error.log", 0);
}
