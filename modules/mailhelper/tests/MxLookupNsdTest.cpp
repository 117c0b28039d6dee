// The MX look-up against real name servers: Debian's nsd on 127.0.53.1 (the computer's
// resolver in the test configuration) with a delegation to a second nsd on 127.0.53.2.
// Through the system client and through the module's own client the exchangers come back
// lowest preference first; nothing leaves the machine.
#include "foundation/RegisterComModule.h"
#include "foundation/RegistryAccess.h"
#include "modules/iphelper/IIpHelper.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "modules/mailhelper/MxLookup.h"
#include "platform/Clock.h"
#include "platform/ComRuntime.h"
#include "platform/SystemDnsClient.h"
#include "platform/VariantStringList.h"
#include "testsupport/NsdServer.h"
#include "testsupport/TestHome.h"

#include <arpa/inet.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <stdlib.h>

namespace {

const char* const kPrimary = "127.0.53.1";
const char* const kDelegated = "127.0.53.2";
const char* const kNobody = "127.0.53.9"; // nothing listens here

// The result is in network byte order, as inet_pton writes it, so it can go into a sockaddr
// without conversion. The zero start value means that text which is not an IPv4 address gives 0,
// the same value TableResolver gives for an unknown host.
uint32_t Address(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

// Host names of the test zones; every other name has no address (no look-up leaves the machine).
uint32_t TableResolver(const std::string& host)
{
    // The dotted addresses map to themselves, so a server may be given as a name or as an address.
    // Note that ns1.nowhere.invalid is absent on purpose of the referral test: it resolves to 0.
    static const std::map<std::string, std::string> table = {
        {"ns2.sub.calvoro.test", kDelegated}, {kPrimary, kPrimary}, {kDelegated, kDelegated}, {kNobody, kNobody}};
    const auto found = table.find(host);
    return found == table.end() ? 0 : Address(found->second.c_str());
}

// Shared by all tests of the suite, since starting the servers once is enough; the tests only read
// from them.
NsdServer* g_primary = nullptr;
NsdServer* g_delegated = nullptr;

// The suite set-up writes the resolver configuration, records the installation path in the
// registry and starts both servers. SetUp then resets, before each test, the two settings that
// tests change: the environment variable and "DNS_detection".
class MxLookupNsd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string conf = TestHome::Root() + "/resolv.conf";
        // The temporary stream is destroyed at the end of this statement, so the file is written
        // and closed before the variable points to it.
        std::ofstream(conf) << "# the test resolver\nnameserver " << kPrimary << "\n";
        setenv("CALVORO_RESOLV_CONF", conf.c_str(), 1);
        ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
        ASSERT_TRUE(WriteRegString(u"PATH", QStringLiteral(NETROVE_INSTALL), CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
        g_primary = new NsdServer;
        // "ordered" lists its higher preference first, so zone order alone does not give the
        // expected result. "ties" has two exchangers at 10 and one at 30. "sub" is delegated to
        // two names, of which only the second has an address in TableResolver.
        g_primary->AddZone("calvoro.test", "ordered IN MX 20 backup.calvoro.test.\n"
                                           "ordered IN MX 10 main.calvoro.test.\n"
                                           "ties IN MX 10 first.calvoro.test.\n"
                                           "ties IN MX 30 other.calvoro.test.\n"
                                           "ties IN MX 10 second.calvoro.test.\n"
                                           "nomx IN A 127.0.53.200\n"
                                           "sub IN NS ns1.nowhere.invalid.\n"
                                           "sub IN NS ns2.sub.calvoro.test.\n"
                                           "ns2.sub IN A 127.0.53.2\n");
        // Both servers hold slots.test with different exchangers, so the name in an answer tells
        // which server gave it.
        g_primary->AddZone("slots.test", "@ IN MX 10 primary.slots.test.\n");
        ASSERT_TRUE(g_primary->Start(kPrimary)) << g_primary->LogText();
        g_delegated = new NsdServer;
        g_delegated->AddZone("sub.calvoro.test", "@ IN NS ns2.sub.calvoro.test.\n"
                                                 "ns2 IN A 127.0.53.2\n"
                                                 "mail IN MX 5 mx.sub.calvoro.test.\n");
        g_delegated->AddZone("slots.test", "@ IN MX 10 delegated.slots.test.\n");
        ASSERT_TRUE(g_delegated->Start(kDelegated)) << g_delegated->LogText();
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so this also works when the set-up stopped before
        // a server was created.
        delete g_delegated;
        delete g_primary;
    }
    void SetUp() override
    {
        unsetenv("CALVORO_SYSTEM_RESOLVER");
        ASSERT_TRUE(WriteRegString(u"DNS_detection", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    }
    // Points the system client at a library name that is not meant to exist, which leaves the
    // module's own client. The variable holds for the whole process until the next SetUp removes
    // it.
    static void HideSystemClient() { setenv("CALVORO_SYSTEM_RESOLVER", "calvoro-no-such-resolver.so", 1); }

    std::vector<DnsResourceRecord> AskPrimary(const std::string& domain) const
    {
        // The server's address is passed in directly, so neither the system client nor the server
        // list module takes part. Callers put the records through OrderExchangers themselves.
        return m_lookup.QueryMxRecordsOverTcp(domain, Address(kPrimary), MxLookup::kFirstBudgetMs, Clock::TickMs());
    }

    MxLookup m_lookup{&TableResolver};
};

using Names = std::vector<std::string>;

TEST_F(MxLookupNsd, BothPathsOrderTheExchangers)
{
    // Only one exchanger is moved to the front; the others keep the order received and are not
    // sorted. That is why "other" with 30 stands before "second" with 10. If the set arrives as
    // other, second, first, the result is second, other, first.
    const std::vector<std::pair<std::string, Names>> cases = {
        {"ordered.calvoro.test", {"main.calvoro.test", "backup.calvoro.test"}},
        {"ties.calvoro.test", {"first.calvoro.test", "other.calvoro.test", "second.calvoro.test"}},
    };
    ASSERT_TRUE(SystemDnsClient::IsAvailable());
    for (const auto& [domain, expected] : cases) {
        Names names;
        ASSERT_EQ(m_lookup.GetMXRecordsFromDnsForServer(domain, names), S_OK) << domain;
        // nsd may rotate the set; the first is always a lowest-preference exchanger.
        EXPECT_EQ(names.size(), expected.size()) << domain;
        EXPECT_TRUE(names[0] == expected[0] || (domain == "ties.calvoro.test" && names[0] == "second.calvoro.test"));
        EXPECT_EQ(MxLookup::OrderExchangers(AskPrimary(domain)), names) << "both paths alike for " << domain;
    }
    // The first name exists but has just an address record, the second does not exist at all. Both
    // count as failure, and no address record is offered as an exchanger.
    for (const std::string domain : {"nomx.calvoro.test", "absent.calvoro.test"}) {
        Names names;
        EXPECT_EQ(m_lookup.GetMXRecordsFromDnsForServer(domain, names), E_FAIL) << domain;
        EXPECT_TRUE(AskPrimary(domain).empty()) << domain;
    }
}

TEST_F(MxLookupNsd, OrderingTakesLowestThenReceivedWithoutRepeats)
{
    auto mx = [](uint16_t preference, const char* target) {
        DnsResourceRecord record;
        record.owner = "d.test";
        record.type = 15;
        record.preference = preference;
        record.target = target;
        return record;
    };
    // The record with 5 is lowest and has an empty target, so its owner d.test stands in for it.
    // Then b, a and c follow as received, and the second b is dropped.
    EXPECT_EQ(MxLookup::OrderExchangers({mx(20, "b"), mx(10, "a"), mx(10, "c"), mx(20, "b"), mx(5, "")}),
              (Names{"d.test", "b", "a", "c"}));
    // 65535 is the largest preference the 16-bit field can hold, and it must still rank behind 1.
    EXPECT_EQ(MxLookup::OrderExchangers({mx(65535, "z"), mx(1, "y")}), (Names{"y", "z"}));
}

TEST_F(MxLookupNsd, ReferralIsFollowedPastANameLeadingNowhere)
{
    const auto records = AskPrimary("mail.sub.calvoro.test");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].target, "mx.sub.calvoro.test");
}

TEST_F(MxLookupNsd, OverlongDomainIsNotQueried)
{
    std::string domain;
    while (domain.size() < 255)
        domain += "abcdefghij.";
    // 24 rounds of 11 characters give 264, cut here to 255. Each label stays at ten characters or
    // fewer, so only the total is too long: on the wire the name takes 257 bytes, above the DNS
    // limit of 255.
    domain.resize(255);
    domain.back() = 't';
    HideSystemClient();
    Names names;
    ASSERT_TRUE(WriteRegString(u"DNS_detection", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(m_lookup.GetMXRecordsFromDnsForServer(domain, names), E_FAIL);
    // Here a working server is given, so the empty result comes from the domain and not from a
    // missing server.
    EXPECT_TRUE(AskPrimary(domain).empty());
}

TEST_F(MxLookupNsd, ParallelStepTakesTheFirstSlotWithRecords)
{
    // The slots before the winner yield nothing: no one listens at kNobody, and unknown.invalid
    // has no address. Both working servers have an answer, so the result must follow from slot
    // order and not from which one replies sooner.
    const MxLookup::ParallelServers delegatedFirst{kNobody, {kDelegated, kPrimary, kNobody, kNobody}};
    const MxLookup::ParallelServers primaryFirst{"unknown.invalid", {kNobody, kPrimary, kDelegated, kNobody}};
    auto first = [&](const MxLookup::ParallelServers& servers) {
        return MxLookup::OrderExchangers(m_lookup.QueryMxInParallel("slots.test", 3000, servers));
    };
    EXPECT_EQ(first(delegatedFirst), Names{"delegated.slots.test"});
    EXPECT_EQ(first(primaryFirst), Names{"primary.slots.test"});
}

// Must be called while COM is not initialized on this thread, because S_FALSE from a repeated
// CoInitialize also ends in false.
bool ServerListModuleCreatable()
{
    if (CoInitialize(nullptr) != S_OK)
        return false;
    IIpHelper* helper = nullptr;
    const bool created = CoCreateInstance(CLSID_IpHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IIpHelper,
                                          reinterpret_cast<void**>(&helper)) == S_OK;
    // The interface is released before CoUninitialize, after which its module may be unloaded.
    if (helper)
        helper->Release();
    CoUninitialize();
    return created;
}

// With the marker set, the unregistered server list module is neither asked nor repaired.
TEST_F(MxLookupNsd, DetectionMarkerKeepsTheServerListModuleUnasked)
{
    ASSERT_TRUE(RegisterComModule(FALSE, QStringLiteral(NETROVE_INSTALL) + u"/COM_modules/Netrove.dll"_qs));
    ASSERT_TRUE(WriteRegString(u"DNS_detection", u"1"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(MxLookup::GetSystemDnsServer(), "");
    // Still not creatable, which shows that the call above did not register the module again. With
    // the marker at "0" the same call finds the server and removes the marker.
    EXPECT_FALSE(ServerListModuleCreatable());
    EXPECT_EQ(GetRegString(u"DNS_detection", CALVORO_MAIN_KEY, HKEY_CURRENT_USER), u"1"_qs);
    ASSERT_TRUE(WriteRegString(u"DNS_detection", u"0"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    EXPECT_EQ(MxLookup::GetSystemDnsServer(), kPrimary);
    EXPECT_TRUE(GetRegString(u"DNS_detection", CALVORO_MAIN_KEY, HKEY_CURRENT_USER).isEmpty());
}

TEST_F(MxLookupNsd, ServerListModuleIsRepairedOnceWhenUnregistered)
{
    const QString module = QStringLiteral(NETROVE_INSTALL) + u"/COM_modules/Netrove.dll"_qs;
    ASSERT_TRUE(RegisterComModule(FALSE, module));
    // Confirms the starting state; otherwise the last check would pass even if nothing had been
    // repaired.
    EXPECT_FALSE(ServerListModuleCreatable());
    EXPECT_EQ(MxLookup::GetSystemDnsServer(), kPrimary);
    EXPECT_TRUE(ServerListModuleCreatable());
}

// The own client end to end through the mail helper module: the computer's DNS server comes
// from the server list module, and "DNS_detection" is gone afterwards.
TEST_F(MxLookupNsd, ModuleAnswersThroughTheOwnClient)
{
    HideSystemClient();
    ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE)));
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    IEmailHelper* helper = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_EmailHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IEmailHelper,
                               reinterpret_cast<void**>(&helper)),
              S_OK);
    // Both values of the flag must give the same host names in the same order.
    for (INT namesInsteadOfAddresses : {0, 1}) {
        VARIANT hosts;
        VariantInit(&hosts);
        EXPECT_EQ(helper->GetMXRecordsFromDnsForServer(SysAllocString(u"ordered.calvoro.test"), &hosts,
                                                        namesInsteadOfAddresses),
                  S_OK);
        EXPECT_EQ(hosts.vt, VT_ARRAY | VT_BSTR);
        QStringList names;
        EXPECT_TRUE(VariantToStringArray(names, &hosts, TRUE));
        EXPECT_EQ(names, (QStringList{u"main.calvoro.test"_qs, u"backup.calvoro.test"_qs}));
    }
    VARIANT untouched;
    VariantInit(&untouched);
    EXPECT_EQ(helper->GetMXRecordsFromDnsForServer(SysAllocString(u"nomx.calvoro.test"), &untouched, 1), E_FAIL);
    // On failure the caller's variant stays empty, so there is no array to free.
    EXPECT_EQ(untouched.vt, VT_EMPTY);
    helper->Release();
    CoUninitialize();
}

TEST_F(MxLookupNsd, SilentServerCostsAtMostTheBudgets)
{
    // A listener that accepts and never answers, as the computer's DNS server and in every
    // parallel slot.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 53 is where DNS clients connect. On Linux, binding a port this low normally needs extra
    // rights.
    address.sin_port = htons(53);
    address.sin_addr.s_addr = Address(kNobody);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // accept is never called: the kernel completes the connections waiting in the backlog, so
    // clients connect and then wait for an answer that does not come.
    ASSERT_EQ(listen(listener, 16), 0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_lookup.QueryMxRecordsOverTcp("ordered.calvoro.test", Address(kNobody), 1000, Clock::TickMs()).empty());
    EXPECT_TRUE(m_lookup.QueryMxInParallel("ordered.calvoro.test", 1000, {kNobody, {kNobody, kNobody, kNobody, kNobody}})
                    .empty());
    // The two calls may take 1000 ms each, which leaves 2000 ms to spare. Waiting for the four
    // listed slots one after another would bring the total to at least 5000 ms and fail.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000));
    // Frees the address again, because other tests count on nothing listening at kNobody.
    close(listener);
}

} // namespace
