#pragma once
// The peers of a bounce, as a sender's domain would have them: nsd answering for the test
// domains, and exim on port 25 of its own loopback address as the exchanger their MX
// records name. Both need root, as CI runs the tests. Start once per test program, each
// program on loopback addresses of its own; the destructor stops both.
#include "testsupport/NsdServer.h"
#include "testsupport/SmtpTestServer.h"

#include <string>

class TestCertificates;

class BounceTestPeers {
public:
    BounceTestPeers(std::string nameServer, std::string exchanger);
    ~BounceTestPeers();
    BounceTestPeers(const BounceTestPeers&) = delete;
    BounceTestPeers& operator=(const BounceTestPeers&) = delete;

    // Before Start: a domain with an MX record naming the exchanger, or with an address only.
    void AddDomain(const std::string& domain, bool withExchanger);
    // Starts both and points the program's resolver at the name server through a file in
    // folder; false with the reason in LogText().
    bool Start(const TestCertificates& certificates, const std::string& folder);
    // Restarts the name server with an MX record for the domain.
    bool GiveExchanger(const std::string& domain);

    SmtpTestServer& Exchanger() { return m_exchanger; }
    std::string LogText() const;

private:
    std::string m_nameServerAddress;
    std::string m_exchangerAddress;
    NsdServer m_nameServer;
    SmtpTestServer m_exchanger;
};
