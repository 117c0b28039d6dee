#pragma once
// The MX look-up of the mail helper module. The system's DNS client answers where it exists;
// otherwise the module's own client asks over TCP (RFC 1035, port 53): first the computer's
// DNS server (from the DNS-server list module, once per process), following referrals, then
// a public resolver and four top-level-domain servers at once. Both paths give the
// exchangers lowest preference first, then in the order received, without repeats.
#include "modules/mailhelper/DnsResourceRecord.h"

#include "platform/HResult.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MxLookup {
public:
    static constexpr int kFirstBudgetMs = 4000;
    static constexpr int kParallelBudgetMs = 3000;
    static constexpr int kMaxReferralDepth = 8;

    // The IPv4 address (network order) of a host name, 0 when it has none.
    using HostResolver = std::function<uint32_t(const std::string&)>;
    static uint32_t ResolveHost(const std::string& host);

    // Slot 1 of the parallel step, then slots 2 to 5. Main-key values "DNS_PublicResolver"
    // and "DNS_TopLevelServers" (four names, comma-separated) replace the defaults.
    struct ParallelServers {
        std::string publicResolver;
        std::array<std::string, 4> topLevelServers;
    };
    static ParallelServers ParallelServerSettings();

    explicit MxLookup(HostResolver resolver = &MxLookup::ResolveHost);

    // S_OK with the ordered exchanger names; E_FAIL when none were found.
    HRESULT GetMXRecordsFromDnsForServer(const std::string& domain, std::vector<std::string>& names);

    // One MX query to address (network order) on port 53; referrals are followed. Nothing
    // when more than budgetMs have passed since startTick (Clock::TickMs) or at depth
    // kMaxReferralDepth.
    std::vector<DnsResourceRecord> QueryMxRecordsOverTcp(const std::string& domain, uint32_t address, int budgetMs,
                                                         int64_t startTick, int depth = 0) const;
    // Five workers, one per server; the records of the first slot that found any.
    std::vector<DnsResourceRecord> QueryMxInParallel(const std::string& domain, int budgetMs,
                                                     const ParallelServers& servers) const;
    // The computer's first DNS server from the DNS-server list module, or empty. Gives up
    // at once while the main-key value "DNS_detection" is "1": a former detection never came
    // back. Repairs the module's registration once when it cannot be created.
    static std::string GetSystemDnsServer();

    static std::vector<std::string> OrderExchangers(const std::vector<DnsResourceRecord>& records);

private:
    std::vector<DnsResourceRecord> OwnClient(const std::string& domain) const;

    HostResolver m_resolver;
};
