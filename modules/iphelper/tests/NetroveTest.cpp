// The DNS-server list module: registered from its file, created by class id, listing the
// name servers of the resolver configurations the tests write.
#include "foundation/RegisterComModule.h"
#include "modules/iphelper/IIpHelper.h"
#include "modules/iphelper/IpHelper.h"
#include "platform/ComRuntime.h"
#include "platform/ResolverConfiguration.h"
#include "platform/VariantStringList.h"
#include "testsupport/ModuleObjectTest.h"
#include "testsupport/TestHome.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <fstream>
#include <stdlib.h>

namespace {

// Creates the object from the registered module, while the adapter checks call
// IpHelper::GetAdapters directly. The cases steer both through the file named by
// CALVORO_RESOLV_CONF.
class NetroveModule : public ModuleObjectTest<IIpHelper, CLSID_IpHelper> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(NETROVE_MODULE))); }

    static void UseConfiguration(const std::string& text)
    {
        const std::string path = TestHome::Root() + "/resolv.conf";
        // The temporary stream is destroyed at the end of the statement, which closes the file, so
        // the text is complete before it is read.
        std::ofstream(path) << text;
        // The final 1 replaces the value set by an earlier case.
        setenv("CALVORO_RESOLV_CONF", path.c_str(), 1);
    }

    // Asks for the size only: the null buffer is always refused, and a size above 0 means that at
    // least one record exists.
    static bool HasAdapter()
    {
        size_t needed = 0;
        return IpHelper::GetAdapters(nullptr, 0, &needed) == ERROR_INSUFFICIENT_BUFFER && needed > 0;
    }
};

TEST_F(NetroveModule, ListsTheConfiguredServers)
{
    // The second text holds what a parser can trip over: lines commented out with # and with ;, a
    // comment after an address, leading blanks, a tab as separator and unrelated options. The
    // third keeps the interface suffix of a link-local address.
    const std::vector<std::pair<std::string, QStringList>> cases = {
        {"nameserver 127.0.53.1\nnameserver 127.0.53.2\n", {u"127.0.53.1"_qs, u"127.0.53.2"_qs}},
        {"# nameserver 127.0.53.7\n; nameserver 127.0.53.8\nsearch example.test\n"
         "nameserver 127.0.53.3 # the first\n  nameserver\t::1\noptions edns0\n",
         {u"127.0.53.3"_qs, u"::1"_qs}},
        {"nameserver fe80::1%eth0\n", {u"fe80::1%eth0"_qs}},
    };
    // Without an adapter GetListOfDNS fails whatever the configuration says, so this is checked
    // first and gives a clear message.
    ASSERT_TRUE(HasAdapter()) << "the machine needs a network adapter besides loopback";
    for (const auto& [text, expected] : cases) {
        UseConfiguration(text);
        VARIANT list;
        VariantInit(&list);
        ASSERT_EQ(m_object->GetListOfDNS(&list), S_OK) << text;
        EXPECT_EQ(list.vt, VT_ARRAY | VT_BSTR);
        QStringList servers;
        EXPECT_TRUE(VariantToStringArray(servers, &list, TRUE));
        EXPECT_EQ(servers, expected) << text;
    }
}

TEST_F(NetroveModule, NoServerGivesFailureAndLeavesTheList)
{
    for (const std::string text : {"", "# nameserver 127.0.53.1\nsearch example.test\n"}) {
        UseConfiguration(text);
        VARIANT list;
        VariantInit(&list);
        EXPECT_EQ(m_object->GetListOfDNS(&list), E_FAIL);
        // VT_EMPTY is what VariantInit set, so the failed call has not written to the variant.
        EXPECT_EQ(list.vt, VT_EMPTY);
    }
    // A configuration file that does not exist counts like one that names no server.
    setenv("CALVORO_RESOLV_CONF", (TestHome::Root() + "/no-such-file").c_str(), 1);
    VARIANT list;
    VariantInit(&list);
    EXPECT_EQ(m_object->GetListOfDNS(&list), E_FAIL);
}

TEST_F(NetroveModule, AdaptersLeaveLoopbackOutAndShareTheServers)
{
    UseConfiguration("nameserver 127.0.53.4\n");
    size_t needed = 0;
    ASSERT_EQ(IpHelper::GetAdapters(nullptr, 0, &needed), DWORD(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_GT(needed, 0u);
    std::vector<AdapterRecord> records(needed / sizeof(AdapterRecord));
    // One byte too few refuses the whole call but still sets `needed`, which the next call relies
    // on.
    EXPECT_EQ(IpHelper::GetAdapters(records.data(), needed - 1, &needed), DWORD(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_EQ(IpHelper::GetAdapters(records.data(), needed, &needed), 0u);
    for (const AdapterRecord& record : records) {
        EXPECT_NE(record.name, "lo");
        EXPECT_NE(record.currentAddress.rfind("127.", 0), 0u) << record.currentAddress;
        EXPECT_FALSE(record.addresses.empty());
        EXPECT_EQ(record.dnsServers, std::vector<std::string>{"127.0.53.4"});
        EXPECT_GT(record.index, 0u);
        EXPECT_TRUE(record.primaryWinsServer.empty() && record.dhcpServer.empty() && record.leaseObtained == 0);
    }
}

} // namespace
