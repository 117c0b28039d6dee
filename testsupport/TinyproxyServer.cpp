/*
 * Runs a tinyproxy process out of a temporary folder that holds its configuration, its log and its
 * console output. Start writes the configuration, launches the process and waits for its listener,
 * with a new try when the port does not open. Requests and LogText reread the files at each call,
 * so they have to be used before Stop deletes the folder.
 */
#include "testsupport/TinyproxyServer.h"

#include "testsupport/LoopbackPort.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const std::string& path)
{
    // A file that does not exist yet gives an empty string, so the logs can be asked for at any
    // stage of the start.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

TinyproxyServer::~TinyproxyServer()
{
    Stop();
}

bool TinyproxyServer::Start()
{
    char folder[] = "/tmp/calvoro-tinyproxy-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    m_folder = folder;
    // Started as root it runs as nobody, which must still write its log here.
    fs::permissions(m_folder, fs::perms::all);
    // A port found free can be taken by another process before tinyproxy binds it. Each attempt
    // therefore asks for a port again and rewrites the configuration with it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_port = FreeLoopbackPort();
        std::ofstream conf(m_folder + "/tinyproxy.conf");
        conf << "Port " << m_port << "\n"
             << "Listen 127.0.0.1\n"
             << "Timeout 30\n"
             << "LogFile \"" << m_folder << "/tinyproxy.log\"\n"
             << "LogLevel Info\n"
             << "MaxClients 20\n"
             << "Allow 127.0.0.1\n";
        if (getuid() == 0)
            conf << "User nobody\nGroup nogroup\n";
        // Closing writes out the buffered text, so the configuration is complete when tinyproxy
        // reads it.
        conf.close();
        if (!m_process.Start({"tinyproxy", "-d", "-c", m_folder + "/tinyproxy.conf"}, m_folder + "/console.log"))
            return false;
        if (WaitForLoopbackListener(m_port, 10000))
            return true;
        m_process.Stop();
    }
    return false;
}

void TinyproxyServer::Stop()
{
    // The process goes first so that it no longer writes into the folder being removed. Clearing
    // m_folder lets a second call, such as the destructor's after an explicit Stop, skip the
    // removal.
    m_process.Stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_folder.clear();
    }
}

std::vector<std::string> TinyproxyServer::Requests() const
{
    // "... Request (file descriptor 6): GET http://127.0.0.1:1234/a HTTP/1.1"
    std::vector<std::string> lines;
    std::istringstream log(ReadAll(m_folder + "/tinyproxy.log"));
    for (std::string line; std::getline(log, line);) {
        const auto at = line.find("): ");
        if (line.find("Request (file descriptor") != std::string::npos && at != std::string::npos)
            lines.push_back(line.substr(at + 3));
    }
    return lines;
}

std::string TinyproxyServer::LogText() const
{
    return ReadAll(m_folder + "/console.log") + ReadAll(m_folder + "/tinyproxy.log");
}
