/*
 * Pairs a name server with a mail exchanger on port 25 and directs name lookups to them through
 * CALVORO_RESOLV_CONF, which the destructor unsets. Domains are added as zones, and one can be
 * given an exchanger later by restarting the name server.
 */
#include "testsupport/BounceTestPeers.h"

#include <fstream>
#include <stdlib.h>

BounceTestPeers::BounceTestPeers(std::string nameServer, std::string exchanger)
    : m_nameServerAddress(std::move(nameServer))
    , m_exchangerAddress(std::move(exchanger))
{
}

BounceTestPeers::~BounceTestPeers()
{
    unsetenv("CALVORO_RESOLV_CONF");
}

void BounceTestPeers::AddDomain(const std::string& domain, bool withExchanger)
{
    m_nameServer.AddZone(domain, withExchanger ? "@ IN MX 10 " + m_exchangerAddress + ".\n"
                                               : "@ IN A " + m_nameServerAddress + "\n");
}

bool BounceTestPeers::Start(const TestCertificates& certificates, const std::string& folder)
{
    if (!m_nameServer.Start(m_nameServerAddress))
        return false;
    const std::string conf = folder + "/bounce-resolv.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // variable names it.
    std::ofstream(conf) << "nameserver " << m_nameServerAddress << "\n";
    setenv("CALVORO_RESOLV_CONF", conf.c_str(), 1);
    m_exchanger.SetListenAddress(m_exchangerAddress, 25);
    return m_exchanger.Start(certificates);
}

bool BounceTestPeers::GiveExchanger(const std::string& domain)
{
    // Stopped while the zone changes and started again on the same address, so the resolver file
    // stays valid.
    m_nameServer.Stop();
    AddDomain(domain, true);
    return m_nameServer.Start(m_nameServerAddress);
}

std::string BounceTestPeers::LogText() const
{
    return m_nameServer.LogText() + m_exchanger.LogText();
}
