#pragma once
#include "testsupport/ChildProcess.h"

#include <map>
#include <string>

// Debian's nsd serving throwaway zones on one loopback address, port 53 (UDP and TCP), which
// needs root as CI runs the tests. Start once per test program; the destructor stops it.
class NsdServer {
public:
    NsdServer() = default;
    ~NsdServer();
    NsdServer(const NsdServer&) = delete;
    NsdServer& operator=(const NsdServer&) = delete;

    // Before Start: a zone and its records in zone-file form ($ORIGIN is set to the zone).
    void AddZone(const std::string& name, const std::string& records);
    // False with the reason in LogText() when the server did not come up.
    bool Start(const std::string& address);
    void Stop();

    std::string Folder() const { return m_folder; }
    std::string LogText() const;

private:
    bool WriteConfiguration(const std::string& address) const;

    std::map<std::string, std::string> m_zones;
    std::string m_folder;
    ChildProcess m_process;
};
