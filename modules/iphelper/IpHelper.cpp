/*
 * Reads the machine's IPv4 adapters from the Linux kernel and gives the configured DNS servers as
 * an array. ReadAdapters joins the interface list, the routing table and the resolver
 * configuration into one record for each interface name. GetAdapters hands the records out in two
 * calls, first for the size and then for the data. GetListOfDNS makes both calls and takes the
 * servers of the first record, since the records all carry the same list.
 */
#include "modules/iphelper/IpHelper.h"

#include "platform/ResolverConfiguration.h"
#include "platform/VariantStringList.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {
std::string AddressText(const sockaddr* address)
{
    char text[INET_ADDRSTRLEN] = {};
    if (!address || address->sa_family != AF_INET)
        return "0.0.0.0";
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

// A file that cannot be opened or does not start with a number gives 0.
uint32_t ReadNumber(const std::string& path)
{
    std::ifstream in(path);
    uint32_t value = 0;
    in >> value;
    return value;
}

// The default routes of the kernel's routing table, by interface name.
std::map<std::string, std::vector<std::string>> Gateways()
{
    std::map<std::string, std::vector<std::string>> gateways;
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line); // the column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        if (!(fields >> name >> destination >> gateway) || destination != "00000000")
            continue;
        in_addr address{};
        address.s_addr = uint32_t(std::stoul(gateway, nullptr, 16)); // already in network order
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);
        gateways[name].push_back(text);
    }
    return gateways;
}

std::vector<AdapterRecord> ReadAdapters()
{
    std::vector<AdapterRecord> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return adapters;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    const std::vector<std::string> dnsServers = ResolverConfiguration::NameServers();
    const auto gateways = Gateways();
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come first.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        AdapterRecord* record = nullptr;
        // The list has one entry for each address. A second address of eth0 finds the record made
        // by the first and is only added to `addresses`; the current address stays the first one.
        for (AdapterRecord& known : adapters)
            if (known.name == entry->ifa_name)
                record = &known;
        if (!record) {
            record = &adapters.emplace_back();
            record->name = entry->ifa_name;
            record->description = entry->ifa_name;
            record->index = if_nametoindex(entry->ifa_name);
            record->type = ReadNumber("/sys/class/net/" + record->name + "/type");
            record->currentAddress = AddressText(entry->ifa_addr);
            record->currentMask = AddressText(entry->ifa_netmask);
            if (const auto found = gateways.find(record->name); found != gateways.end())
                record->gateways = found->second;
            record->dnsServers = dnsServers;
        }
        record->addresses.emplace_back(AddressText(entry->ifa_addr), AddressText(entry->ifa_netmask));
    }
    return adapters;
}
} // namespace

IpHelper::IpHelper(ComModule& module)
    : ComObject<IIpHelper>(module)
{
}

DWORD IpHelper::GetAdapters(AdapterRecord* records, size_t capacity, size_t* needed)
{
    std::vector<AdapterRecord> adapters = ReadAdapters();
    const size_t bytes = adapters.size() * sizeof(AdapterRecord);
    if (needed)
        *needed = bytes;
    if (!records || capacity < bytes)
        return ERROR_INSUFFICIENT_BUFFER;
    for (size_t i = 0; i < adapters.size(); ++i)
        records[i] = std::move(adapters[i]);
    return 0;
}

HRESULT IpHelper::GetListOfDNS(VARIANT* a_vaList)
{
    size_t needed = 0;
    // A null buffer gives ERROR_INSUFFICIENT_BUFFER even with no adapters, so only the size tells
    // that there are none.
    if (GetAdapters(nullptr, 0, &needed) != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(AdapterRecord))
        return E_FAIL;
    std::vector<AdapterRecord> records(needed / sizeof(AdapterRecord));
    // The adapters are read afresh here; if one has been added since the first call, the buffer is
    // too small and the call fails.
    if (GetAdapters(records.data(), records.size() * sizeof(AdapterRecord), &needed) != 0)
        return E_FAIL;
    QStringList list;
    for (const std::string& server : records.front().dnsServers)
        list.append(QString::fromStdString(server));
    // The empty list is tested first, so the caller's variant is not touched when there is no
    // server.
    if (list.isEmpty() || !StringArrayToVariant(a_vaList, list))
        return E_FAIL;
    return S_OK;
}
