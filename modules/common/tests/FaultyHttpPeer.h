#pragma once
// A scripted HTTP peer for the faults a real server does not make, run by Python on a free
// loopback port. The path of a request picks the answer:
//   /whole   1000 bytes as announced;
//   /drop    Content-Length 1000, then 500 bytes and the connection closed;
//   /surplus Content-Length 1000, then 2500 bytes;
//   /nolength 1000 bytes without Content-Length, ended by closing the connection;
//   /huge    Content-Length 4294967296, a few bytes, then nothing until the client leaves;
//   /silent  no answer at all until the client leaves.
#include "testsupport/ChildProcess.h"

#include <cstdint>
#include <string>

class FaultyHttpPeer {
public:
    FaultyHttpPeer() = default;
    ~FaultyHttpPeer();
    FaultyHttpPeer(const FaultyHttpPeer&) = delete;
    FaultyHttpPeer& operator=(const FaultyHttpPeer&) = delete;

    bool Start();
    std::string Url(const std::string& path) const;
    // Every request's header block as received, in order.
    std::string Received() const;

private:
    std::string m_folder;
    uint16_t m_port = 0;
    ChildProcess m_process;
};
