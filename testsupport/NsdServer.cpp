/*
 * Runs nsd as a child process from a configuration and zone files generated in a temporary folder.
 * AddZone only stores zones in memory; Start makes the folder, writes the files, launches the
 * server and waits for its port, so a zone added after Start is not served. Stop ends the process
 * before deleting the folder, and the logs go with it, so they have to be read first.
 */
#include "testsupport/NsdServer.h"

#include "testsupport/LoopbackPort.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

namespace fs = std::filesystem;

NsdServer::~NsdServer()
{
    Stop();
}

void NsdServer::AddZone(const std::string& name, const std::string& records)
{
    // Adding a name again replaces its earlier records.
    m_zones[name] = records;
}

bool NsdServer::WriteConfiguration(const std::string& address) const
{
    std::ofstream conf(m_folder + "/nsd.conf");
    conf << "server:\n"
         << "  ip-address: " << address << "\n"
         << "  port: 53\n"
         << "  username: \"\"\n"
         << "  chroot: \"\"\n"
         << "  server-count: 1\n"
         << "  zonesdir: \"" << m_folder << "\"\n"
         << "  database: \"\"\n"
         << "  zonelistfile: \"" << m_folder << "/zone.list\"\n"
         << "  xfrdfile: \"" << m_folder << "/xfrd.state\"\n"
         << "  xfrdir: \"" << m_folder << "\"\n"
         << "  pidfile: \"" << m_folder << "/nsd.pid\"\n"
         << "  logfile: \"" << m_folder << "/nsd.log\"\n"
         << "remote-control:\n  control-enable: no\n";
    for (const auto& [name, records] : m_zones) {
        conf << "zone:\n  name: " << name << "\n  zonefile: " << name << ".zone\n";
        std::ofstream zone(m_folder + "/" + name + ".zone");
        zone << "$ORIGIN " << name << ".\n$TTL 300\n"
             << "@ IN SOA ns.invalid. hostmaster.invalid. 1 3600 600 86400 300\n"
             << records;
        // A zone file that could not be opened fails here too, since writes to it leave the stream
        // in a failed state.
        if (!zone)
            return false;
    }
    return bool(conf);
}

bool NsdServer::Start(const std::string& address)
{
    // mkdtemp overwrites the six X characters in place, so the path needs a writable buffer and
    // holds the real name afterwards.
    std::string pattern = (fs::temp_directory_path() / "calvoro-nsd-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    m_folder = pattern;
    if (!WriteConfiguration(address) ||
        !m_process.Start({"/usr/sbin/nsd", "-d", "-c", m_folder + "/nsd.conf"}, m_folder + "/console.log"))
        return false;
    return WaitForListener(address.c_str(), 53, 10000);
}

void NsdServer::Stop()
{
    m_process.Stop();
    // Clearing the name below makes a second call, such as the destructor's after an explicit
    // Stop, skip the removal.
    if (!m_folder.empty()) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        m_folder.clear();
    }
}

std::string NsdServer::LogText() const
{
    std::stringstream text;
    for (const char* name : {"/console.log", "/nsd.log"}) {
        std::ifstream in(m_folder + name);
        text << in.rdbuf();
    }
    return text.str();
}
