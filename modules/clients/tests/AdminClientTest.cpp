/*
 * Tests the client side of the elevated helper without starting a real one. ScriptedHelper listens
 * on the path the client uses, records each request on its own thread and answers with fixed
 * bytes, so the tests can check both what is sent and how replies are read. It must be constructed
 * before a client sends and outlive that exchange. The remaining tests cover refusals: a helper
 * that is not installed, and programs that others could change.
 */
#include "foundation/RegistryAccess.h"
#include "modules/clients/CAdminProcess.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {
// A helper stand-in on the real socket path: each connection reads one request and
// writes the scripted reply bytes.
class ScriptedHelper {
public:
    explicit ScriptedHelper(std::string reply)
        : m_reply(std::move(reply))
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = AdminPipePath();
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // A socket file left by an earlier run would make bind fail with "address in use".
        unlink(path.c_str());
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(listen(m_fd, 4), 0);
        // Started last, when the socket already listens: a client that connects before the first
        // accept waits in the queue.
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedHelper()
    {
        // The shutdown wakes the thread from its blocking accept, which then fails and ends Serve.
        // Closing comes after the join, so the thread never uses a descriptor number that has been
        // given away again.
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
        unlink(AdminPipePath().c_str());
    }
    std::vector<std::vector<unsigned char>> requests;

private:
    void Serve()
    {
        for (;;) {
            const int client = accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            // The buffer is larger than the 528 bytes of a request, so surplus bytes that arrive
            // with it show up in the recorded size.
            std::vector<unsigned char> request(600);
            size_t got = 0;
            // A stream socket may deliver a request in pieces, so reading goes on until 528 bytes
            // are there. A client that closes early ends the loop and leaves a short record.
            while (got < 528) {
                const ssize_t n = recv(client, request.data() + got, request.size() - got, 0);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            request.resize(got);
            // Recorded before the reply goes out, so a client that has its answer finds its
            // request in the list.
            requests.push_back(request);
            send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    std::string m_reply;
    int m_fd = -1;
    std::thread m_thread;
};

std::string Reply(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

int32_t Int32At(const std::vector<unsigned char>& bytes, size_t offset)
{
    // Puts the value together from the lowest byte up: 5, 0, 0, 0 gives 5. The casts to unsigned
    // keep the shift by 24 from running into the sign bit of an int.
    return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16
                   | uint32_t(bytes[offset + 3]) << 24);
}

TEST(AdminClient, RegisterRequestHasTheFixedLayout)
{
    const QString dll = u"/opt/calvoro/COM_modules/Corvane.dll"_qs;
    std::vector<std::vector<unsigned char>> seen;
    {
        ScriptedHelper helper(Reply(0));
        CAdminProcess admin;
        EXPECT_TRUE(admin.RegisterComDll(dll));
        // Copied out because the helper and its list end with this block.
        seen = helper.requests;
    }
    ASSERT_EQ(seen.size(), 1u);
    const std::vector<unsigned char>& request = seen[0];
    ASSERT_EQ(request.size(), 528u);
    EXPECT_EQ(Int32At(request, 0), 5);
    const std::string path = dll.toStdString();
    EXPECT_EQ(std::string(request.begin() + 4, request.begin() + 4 + long(path.size())), path);
    // The layout is a 4-byte command, two texts of 260 bytes and a 4-byte number: 4 + 260 + 260 +
    // 4 = 528. The path here has 36 bytes, so zeros must run from offset 40 to 263.
    for (size_t i = 4 + path.size(); i < 264; ++i)
        ASSERT_EQ(request[i], 0) << "first text not zero-filled at " << i;
    for (size_t i = 264; i < 524; ++i)
        ASSERT_EQ(request[i], 0) << "second text not empty at " << i;
    EXPECT_EQ(Int32At(request, 524), 1);
}

TEST(AdminClient, RepliesAndTransportFailures)
{
    AdminRequest rights{};
    rights.command = ADMIN_CHECK_RIGHTS;
    {
        ScriptedHelper helper(Reply(int32_t(0x80070005)));
        CNamedPipeServer client;
        EXPECT_EQ(client.Transact(rights), int32_t(0x80070005));
        CAdminProcess admin;
        EXPECT_FALSE(admin.RegisterComDll(u"/opt/calvoro/x.dll"_qs));
    }
    {
        // The length is given because a plain literal would end at its first zero byte. Two bytes
        // are half of a 4-byte reply.
        ScriptedHelper helper(std::string("\0\0", 2));
        CNamedPipeServer client;
        EXPECT_EQ(client.Transact(rights), ERROR_BAD_LENGTH);
    }
    {
        // A path that the request cannot hold whole is refused before anything is sent,
        // and so is one the code page cannot carry.
        ScriptedHelper helper(Reply(0));
        CAdminProcess admin;
        // This path has 13 + 260 + 4 = 277 bytes, more than the 260 of the text field.
        EXPECT_FALSE(admin.RegisterComDll(u"/opt/calvoro/"_qs + QString(260, u'a') + u".dll"_qs));
        EXPECT_FALSE(admin.RegisterComDll(u"/opt/calvoro/\u65e5\u672c.dll"_qs));
        EXPECT_TRUE(helper.requests.empty());
    }
    // No helper at all: the socket never appears.
    CNamedPipeServer client;
    EXPECT_EQ(client.Transact(rights), ERROR_FILE_NOT_FOUND);
}

TEST(AdminClient, StartRefusesAHelperThatIsNotInstalled)
{
    ASSERT_TRUE(CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY));
    ASSERT_TRUE(WriteRegString(u"PATH", u"/nonexistent/calvoro"_qs, CALVORO_MAIN_KEY, HKEY_CURRENT_USER));
    // It listens although Start must fail, so that a request sent by mistake would be recorded.
    ScriptedHelper helper(Reply(0));
    {
        CAdminProcess admin;
        EXPECT_FALSE(admin.Start(0));
    }
    // Nothing was sent, not even the quit request on destruction.
    EXPECT_TRUE(helper.requests.empty());
}

// Only a program that root alone can change is started with root's rights: no link, and
// no folder above it that others may write to.
TEST(AdminClient, TrustedProgramIsRootsAndResolved)
{
    namespace fs = std::filesystem;
    const fs::path open = fs::path(TestHome::Root()) / "open";
    fs::create_directories(open);
    // Set explicitly, because the umask normally strips write access for others from a new folder.
    fs::permissions(open, fs::perms::all);
    fs::copy_file("/usr/bin/true", open / "CalvoroAdmin", fs::copy_options::overwrite_existing);
    fs::create_symlink("/usr/bin/true", open / "link");
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/true", "/usr/bin/true"},
        {"/usr/bin/../bin/true", "/usr/bin/true"},
        {(open / "link").string(), ""},         // the link's target is trusted, the link is not
        {(open / "CalvoroAdmin").string(), ""}, // the folder may be written by anyone
        {"/usr/bin", ""},
        {"/nonexistent/CalvoroAdmin", ""},
    };
    // The path is printed with a mismatch, as the cases share one check.
    for (const auto& [path, trusted] : cases)
        EXPECT_EQ(CNamedPipeServer::TrustedProgramPath(path), trusted) << path;
}
} // namespace
