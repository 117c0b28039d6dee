/*
 * Turns a domain into an ordered list of mail exchanger names. GetMXRecordsFromDnsForServer takes
 * its records either from the system client's reply or from OwnClient, and both paths end in
 * OrderExchangers. OwnClient asks the detected DNS server through QueryMxRecordsOverTcp and falls
 * back to QueryMxInParallel, whose workers run the same query. A budget and its start tick travel
 * together through the TCP query, its referrals and Exchange. Within the own client an empty
 * result stands for every kind of failure, so callers simply try the next server.
 */
#include "modules/mailhelper/MxLookup.h"

#include "foundation/CTimeOutSocket.h"
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "modules/iphelper/IIpHelper.h"
#include "modules/mailhelper/DnsMessage.h"
#include "platform/Clock.h"
#include "platform/ComRuntime.h"
#include "platform/SystemDnsClient.h"
#include "platform/VariantStringList.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <mutex>
#include <random>
#include <thread>

namespace {
uint16_t RandomQueryId()
{
    // One generator per thread, because the parallel workers draw ids at the same time and share
    // no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return uint16_t(generator());
}

int RemainingSeconds(int budgetMs, int64_t startTick)
{
    const int64_t left = budgetMs - (Clock::TickMs() - startTick);
    // Rounds up, so that 500 ms left still gives a timeout of 1 second; 0 is kept for a spent
    // budget, which Exchange takes as a reason not to connect.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

// Sends the query and gives the reply body; empty when the server did not answer in time.
std::string Exchange(uint32_t address, const std::string& query, int budgetMs, int64_t startTick)
{
    const int seconds = RemainingSeconds(budgetMs, startTick);
    if (seconds == 0)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    in_addr host{};
    host.s_addr = address;
    inet_ntop(AF_INET, &host, text, sizeof text);
    const std::u16string wideHost(text, text + std::char_traits<char>::length(text));
    CTimeOutSocket socket;
    socket.SetTimeout(seconds);
    if (!socket.Create() || !socket.Connect(reinterpret_cast<LPCWSTR>(wideHost.c_str()), 53, seconds))
        return {};
    std::string framed;
    // DNS over TCP puts a two-byte length, high byte first, before each message: a query of 300
    // bytes is preceded by 1 and 44.
    framed.push_back(char(query.size() >> 8));
    framed.push_back(char(query.size() & 0xFF));
    framed += query;
    if (socket.Send(framed.data(), int(framed.size())) != int(framed.size()))
        return {};
    unsigned char prefix[2];
    int got = 0;
    // TCP may deliver even these two bytes apart, so reading goes on until both are there; a
    // closed connection or an error ends the exchange.
    while (got < 2) {
        const int part = socket.Receive(prefix + got, 2 - got);
        if (part <= 0)
            return {};
        got += part;
    }
    const size_t length = size_t(prefix[0]) << 8 | prefix[1];
    // A DNS header alone takes 12 bytes, so anything shorter than 13 holds no question or record.
    if (length < 13)
        return {};
    std::string body(length, '\0');
    size_t have = 0;
    while (have < length) {
        const int part = socket.Receive(body.data() + have, int(length - have));
        if (part <= 0)
            return {};
        have += size_t(part);
    }
    return body;
}

std::string TakeSetting(LPCWSTR name, const char* fallback)
{
    // A value that is missing and one that is empty both give the fallback.
    const QString value = GetRegString(name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    return value.isEmpty() ? std::string(fallback) : value.toStdString();
}

QStringList AskDnsServerModule()
{
    QStringList servers;
    if (FAILED(CoInitialize(nullptr)))
        return servers;
    IIpHelper* helper = nullptr;
    auto create = [&] {
        return SUCCEEDED(CoCreateInstance(CLSID_IpHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IIpHelper,
                                          reinterpret_cast<void**>(&helper)));
    };
    if (!create()) {
        QString folder;
        ReadRegString(u"PATH", folder, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        RegisterComModule(TRUE, folder + QStringLiteral("/COM_modules/Netrove.dll"));
        // The second attempt's result shows only in helper, which stays null when the repaired
        // registration did not help either.
        create();
    }
    if (helper) {
        VARIANT list;
        // Initialised first so that VariantClear below is valid even when GetListOfDNS fails and
        // leaves the list unset.
        VariantInit(&list);
        if (SUCCEEDED(helper->GetListOfDNS(&list)))
            VariantToStringArray(servers, &list, TRUE);
        VariantClear(&list);
        // The object must be released before CoUninitialize, which may unload the module that
        // holds its code.
        helper->Release();
    }
    CoUninitialize();
    return servers;
}
} // namespace

MxLookup::MxLookup(HostResolver resolver)
    : m_resolver(std::move(resolver))
{
}

uint32_t MxLookup::ResolveHost(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // 0 stands for every failure, and QueryMxRecordsOverTcp refuses that address, so callers can
    // pass the result on unchecked.
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return 0;
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

MxLookup::ParallelServers MxLookup::ParallelServerSettings()
{
    ParallelServers servers;
    servers.publicResolver = TakeSetting(u"DNS_PublicResolver", "dns.quad9.net");
    const QStringList names =
        GetRegString(u"DNS_TopLevelServers", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).split(u',', Qt::SkipEmptyParts);
    // The setting counts only as a whole: "x,y,,z" leaves three names once the empty one is
    // dropped, so all four slots take the defaults, a.gtld-servers.net to d.gtld-servers.net.
    for (size_t i = 0; i < servers.topLevelServers.size(); ++i)
        servers.topLevelServers[i] = names.size() == 4 ? names[qsizetype(i)].trimmed().toStdString()
                                                       : std::string(1, char('a' + i)) + ".gtld-servers.net";
    return servers;
}

// Only the lowest preference is moved to the front; the rest is not sorted. Preferences 30, 10, 20
// for A, B, C give B, A, C. Among equal lowest ones the first received wins.
std::vector<std::string> MxLookup::OrderExchangers(const std::vector<DnsResourceRecord>& records)
{
    std::vector<std::string> names;
    if (records.empty())
        return names;
    const DnsResourceRecord* lowest = &records.front();
    for (const DnsResourceRecord& record : records)
        if (record.preference < lowest->preference)
            lowest = &record;
    auto nameOf = [](const DnsResourceRecord& record) { return record.target.empty() ? record.owner : record.target; };
    names.push_back(nameOf(*lowest));
    for (const DnsResourceRecord& record : records) {
        const std::string name = nameOf(record);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

std::vector<DnsResourceRecord> MxLookup::QueryMxRecordsOverTcp(const std::string& domain, uint32_t address,
                                                               int budgetMs, int64_t startTick, int depth) const
{
    std::string query;
    // Referrals pass on the same startTick, so the whole chain shares one budget; depths 0 to 7
    // may send a query.
    if (address == 0 || depth >= kMaxReferralDepth || Clock::TickMs() - startTick > budgetMs)
        return {};
    const uint16_t id = RandomQueryId();
    if (!DnsMessage::BuildMxQuery(domain, id, query))
        return {};
    DnsReply reply;
    // The id ties the reply to this query; an error code or a truncated reply counts as no result.
    if (!DnsMessage::ParseReply(Exchange(address, query, budgetMs, startTick), reply) || reply.id != id ||
        reply.responseCode != 0 || reply.truncated)
        return {};
    if (!reply.answers.empty())
        return reply.answers;
    // No answers: the name servers in the authority section are asked in turn, each one level
    // deeper, until one finds records.
    for (const DnsResourceRecord& server : reply.authority) {
        if (server.type != DnsMessage::kTypeNs || server.recordClass != DnsMessage::kClassIn)
            continue;
        if (Clock::TickMs() - startTick > budgetMs)
            break;
        std::vector<DnsResourceRecord> found =
            QueryMxRecordsOverTcp(domain, m_resolver(server.target), budgetMs, startTick, depth + 1);
        if (!found.empty())
            return found;
    }
    return {};
}

std::vector<DnsResourceRecord> MxLookup::QueryMxInParallel(const std::string& domain, int budgetMs,
                                                           const ParallelServers& servers) const
{
    struct Slot {
        std::string server;
        std::vector<DnsResourceRecord> result;
    };
    // The array never changes size, so the references held by the workers stay valid. Each worker
    // writes only its own slot, and the slots are read after the joins, so no lock is needed.
    std::array<Slot, 5> results;
    results[0].server = servers.publicResolver;
    for (size_t i = 0; i < servers.topLevelServers.size(); ++i)
        results[i + 1].server = servers.topLevelServers[i];
    std::vector<std::thread> workers;
    for (Slot& slot : results) {
        try {
            workers.emplace_back([this, &slot, &domain, budgetMs] {
                // A resolver given to the constructor must allow calls from several threads at
                // once. The start tick is taken after it returns, so resolving the server's name
                // does not use up the budget.
                const uint32_t address = m_resolver(slot.server);
                slot.result = QueryMxRecordsOverTcp(domain, address, budgetMs, Clock::TickMs());
            });
        } catch (const std::system_error&) {
            // A worker that cannot start leaves its slot empty.
        }
    }
    // All workers are waited for, even when one already has records, because they refer to locals
    // of this function.
    for (std::thread& worker : workers)
        worker.join();
    // Slot order decides, not speed: the public resolver's records win over those of the other
    // four.
    for (Slot& slot : results)
        if (!slot.result.empty())
            return std::move(slot.result);
    return {};
}

std::string MxLookup::GetSystemDnsServer()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
        return {};
    QString detection;
    ReadRegString(u"DNS_detection", detection, CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
    if (detection == u"1") {
        RegCloseKey(key);
        return {};
    }
    const char16_t marker[] = u"1";
    RegSetValueExW(key, u"DNS_detection", 0, REG_SZ, reinterpret_cast<const BYTE*>(marker), sizeof marker);
    // The marker is flushed before the module is called, so that it survives if the process dies
    // in there; later detections then return at once. It is deleted only after the call has come
    // back.
    RegFlushKey(key);
    const QStringList servers = AskDnsServerModule();
    RegDeleteValueW(key, u"DNS_detection");
    RegCloseKey(key);
    return servers.isEmpty() ? std::string() : servers.front().toStdString();
}

std::vector<DnsResourceRecord> MxLookup::OwnClient(const std::string& domain) const
{
    // The computer's DNS server is found once per process; a look-up meanwhile waits for it.
    static std::once_flag detected;
    static std::string dnsServer;
    // An empty result is kept as well: detection is not tried again in this process.
    std::call_once(detected, [] { dnsServer = GetSystemDnsServer(); });
    int budget = kFirstBudgetMs;
    if (const uint32_t address = dnsServer.empty() ? 0 : m_resolver(dnsServer)) {
        std::vector<DnsResourceRecord> records = QueryMxRecordsOverTcp(domain, address, budget, Clock::TickMs());
        if (!records.empty())
            return records;
        // The parallel step gets 3000 ms after a failed first query, but the full 4000 ms when
        // there was no server to ask.
        budget = kParallelBudgetMs;
    }
    return QueryMxInParallel(domain, budget, ParallelServerSettings());
}

HRESULT MxLookup::GetMXRecordsFromDnsForServer(const std::string& domain, std::vector<std::string>& names)
{
    std::vector<DnsResourceRecord> records;
    if (SystemDnsClient::IsAvailable()) {
        std::string reply;
        DnsReply parsed;
        // A failure of the system client is final: the own client is not tried, and names stays as
        // the caller passed it.
        if (!SystemDnsClient::QueryMx(domain, reply) || !DnsMessage::ParseReply(reply, parsed))
            return E_FAIL;
        for (const DnsResourceRecord& record : parsed.answers)
            if (record.type == DnsMessage::kTypeMx)
                records.push_back(record);
    } else if (domain.size() <= DnsMessage::kMaxDomainLength) {
        records = OwnClient(domain);
    }
    names = OrderExchangers(records);
    return names.empty() ? E_FAIL : S_OK;
}
