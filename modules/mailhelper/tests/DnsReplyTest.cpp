// The reply reader and the own client against a scripted peer that answers with damaged
// replies: nothing is found from such a server, within the budget, without reading past the
// end of the reply.
#include "modules/mailhelper/DnsMessage.h"
#include "modules/mailhelper/MxLookup.h"
#include "platform/Clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

// High byte first, the network order of DNS fields: 0x1234 is written as 12 34.
void Put16(std::string& out, uint16_t value)
{
    out.push_back(char(value >> 8));
    out.push_back(char(value & 0xFF));
}

// Encodes a dotted name as length-prefixed labels with a zero byte at the end: "mx.test" becomes 2
// "mx" 4 "test" 0, nine bytes. Label lengths are not checked, so callers must keep them to 63,
// beyond which the top bits of the length byte mean something else.
std::string Name(const std::string& dotted)
{
    std::string out;
    size_t start = 0;
    while (start < dotted.size()) {
        // The last label has no dot after it; taking the smaller of npos and the size makes it end
        // with the text.
        const size_t dot = std::min(dotted.find('.', start), dotted.size());
        out.push_back(char(dot - start));
        out += dotted.substr(start, dot - start);
        start = dot + 1;
    }
    out.push_back('\0');
    return out;
}

// Six 16-bit fields make the fixed 12 bytes; the last one, the count of additional records, stays
// 0.
std::string Header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers, uint16_t authority)
{
    std::string out;
    for (uint16_t value : {id, flags, questions, answers, authority, uint16_t(0)})
        Put16(out, value);
    return out;
}

// Type 15 is MX and class 1 is Internet.
std::string Question(const std::string& domain)
{
    std::string out = Name(domain);
    Put16(out, 15);
    Put16(out, 1);
    return out;
}

// Owner and exchange must already be in wire form, which lets a caller pass either a full Name()
// or a compression pointer. The data length is taken from the bytes actually built, so these
// records are well-formed; RecordWithData is the one that can lie about it.
std::string MxRecord(const std::string& owner, uint16_t preference, const std::string& exchange)
{
    std::string data;
    Put16(data, preference);
    data += exchange;
    std::string out = owner;
    Put16(out, 15);
    Put16(out, 1);
    // The explicit length keeps the zero bytes, which would otherwise end the literal at once. The
    // four bytes read as a time to live of 256.
    out += std::string("\0\0\1\0", 4);
    Put16(out, uint16_t(data.size()));
    return out + data;
}

// A reply to id for example.test; body is the answer section, with answers records.
std::string Reply(uint16_t id, uint16_t answers, const std::string& body, uint16_t flags = 0x8180)
{
    return Header(id, flags, 1, answers, 0) + Question("example.test") + body;
}

// 12 is the offset of the question name, so a pointer C0 0C names "example.test".
const std::string kOwner("\xC0\x0C", 2);

TEST(DnsMessage, QueryLayoutAndRefusedDomains)
{
    std::string query;
    ASSERT_TRUE(DnsMessage::BuildMxQuery("example.test", 0x1234, query));
    EXPECT_EQ(query, Header(0x1234, 0x0100, 1, 0, 0) + Question("example.test"));
    // 12 bytes of header, the name with one leading length and one closing zero, and 4 bytes of
    // type and class: 12 + 2 + 4 = 18 beyond the dotted text.
    EXPECT_EQ(query.size(), std::string("example.test").size() + 18);
    const std::string label63(63, 'a');
    EXPECT_TRUE(DnsMessage::BuildMxQuery(label63 + ".test.", 1, query));
    // Refused are empty names, empty labels, a label of 64 characters and a name that is too long
    // as a whole. In the last one the dots leave labels of 60 characters or fewer, so the total
    // length alone is at fault: 255 characters need 257 bytes on the wire, above the DNS limit of
    // 255.
    for (const std::string& refused : {std::string(), std::string("."), std::string("a..test"),
                                       std::string(".test"), label63 + "a.test",
                                       std::string(255, 'a').replace(60, 1, ".").replace(120, 1, ".")
                                           .replace(180, 1, ".").replace(240, 1, ".")})
        EXPECT_FALSE(DnsMessage::BuildMxQuery(refused, 1, query)) << refused;
}

TEST(DnsMessage, ReadsCompressedRecordsInNetworkOrder)
{
    // The first exchange is spelled out, the second is "mx1" followed by a pointer to the question
    // name. The records come back in message order, not sorted by preference. The flags end in 3,
    // and that error code is reported while the parse itself still succeeds.
    const std::string body = MxRecord(kOwner, 20, Name("mx2.example.test")) +
                             MxRecord(kOwner, 10, std::string("\3mx1\xC0\x0C", 6));
    DnsReply reply;
    ASSERT_TRUE(DnsMessage::ParseReply(Reply(0xBEEF, 2, body, 0x8183), reply));
    EXPECT_EQ(reply.id, 0xBEEF);
    EXPECT_EQ(reply.responseCode, 3);
    ASSERT_EQ(reply.answers.size(), 2u);
    EXPECT_EQ(reply.answers[0].owner, "example.test");
    EXPECT_EQ(reply.answers[0].preference, 20);
    EXPECT_EQ(reply.answers[0].target, "mx2.example.test");
    EXPECT_EQ(reply.answers[1].preference, 10);
    EXPECT_EQ(reply.answers[1].target, "mx1.example.test");
    EXPECT_EQ(reply.answers[1].timeToLive, 256u);
}

// Takes the declared length apart from the data, so a record can claim more or fewer bytes than it
// carries.
std::string RecordWithData(const std::string& data, uint16_t declaredLength, uint16_t type = 15)
{
    std::string out = kOwner;
    Put16(out, type);
    Put16(out, 1);
    out += std::string(4, '\0');
    Put16(out, declaredLength);
    return out + data;
}

// Damaged replies to a query with id 7; every one is unreadable.
std::vector<std::pair<const char*, std::string>> DamagedReplies()
{
    // Five labels of 64 bytes with their length bytes and the closing zero make 321 bytes. Each
    // label is legal by itself; the name as a whole is over the 255-byte limit.
    const std::string longLabel(63, 'x');
    std::string overLong;
    for (int i = 0; i < 5; ++i)
        overLong += char(63) + longLabel;
    overLong.push_back('\0');
    // Octal 12 is 10, so these two bytes are a preference of 10. The length argument is needed
    // because the first byte is zero.
    std::string exchange("\0\12", 2);
    // The pointer cases rest on fixed offsets. The header takes 12 bytes and the question 18, so
    // the first record starts at 30, which is 0x1E, and C0 1E there points to itself. In the loop
    // case the owner and fixed fields take 12 bytes and the preference 2, so the exchange starts
    // at 44, which is 0x2C, and its closing pointer leads back there. A change to the question
    // name or the record layout moves these offsets.
    return {
        {"header only half there", Header(7, 0x8180, 1, 1, 0).substr(0, 7)},
        {"absurd counts", Header(7, 0x8180, 1, 65535, 65535) + Question("example.test")},
        {"record cut short", Reply(7, 1, MxRecord(kOwner, 10, Name("mx.example.test")).substr(0, 9))},
        {"name past the end", Reply(7, 1, std::string("\x20short", 6))},
        {"pointer past the end", Reply(7, 1, std::string("\xC0\xFF", 2))},
        {"pointer loop", Reply(7, 1, RecordWithData(exchange + "\3mx1\xC0\x2C", 8))},
        {"pointer to itself", Reply(7, 1, std::string("\xC0\x1E", 2))},
        {"name over its field", Reply(7, 1, RecordWithData(exchange + overLong, uint16_t(2 + overLong.size())))},
        {"data length past the end", Reply(7, 1, RecordWithData(exchange + Name("mx.test"), 200))},
        {"short MX record", Reply(7, 1, RecordWithData("\0\12", 2))},
        {"MX name past its data", Reply(7, 1, RecordWithData(exchange + Name("mx.test"), 4))},
        {"reserved label type", Reply(7, 1, std::string("\x80\x01", 2))},
    };
}

TEST(DnsMessage, DamagedRepliesAreUnreadable)
{
    for (const auto& [what, bytes] : DamagedReplies()) {
        DnsReply reply;
        EXPECT_FALSE(DnsMessage::ParseReply(bytes, reply)) << what;
    }
}

// A DNS server over TCP on 127.0.53.20:53 whose answer the test writes. The script gets
// the query and returns the bytes to send (length prefix included) or nothing to stay
// silent; the connection is then held open until the next one or the end.
class ScriptedDnsPeer {
public:
    using Script = std::function<std::optional<std::string>(const std::string& query)>;

    // Listening starts before the constructor returns, so a client may connect at once. If binding
    // port 53, listening or making the pipe fails, no thread is started and Ready() is false; the
    // tests assert on it before they ask.
    explicit ScriptedDnsPeer(Script script)
        : m_script(std::move(script))
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        // Successive tests bind the same address and port, and connections left over from an
        // earlier peer could otherwise make bind fail.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        inet_pton(AF_INET, kAddress, &address.sin_addr);
        m_ready = bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                  listen(m_listener, 8) == 0 && pipe(m_stop) == 0;
        if (m_ready)
            m_thread = std::thread([this] { Serve(); });
    }
    // The byte in the pipe wakes the poll in Serve. The join has to come before the descriptors
    // are closed, since the thread uses them until it ends.
    ~ScriptedDnsPeer()
    {
        if (m_thread.joinable()) {
            [[maybe_unused]] ssize_t written = write(m_stop[1], "x", 1);
            m_thread.join();
            close(m_stop[0]);
            close(m_stop[1]);
        }
        close(m_listener);
    }
    bool Ready() const { return m_ready; }
    static uint32_t Address()
    {
        in_addr address{};
        inet_pton(AF_INET, kAddress, &address);
        return address.s_addr;
    }

    static constexpr const char* kAddress = "127.0.53.20";

private:
    // Serves one connection after another on the peer's own thread, where the script runs too. A
    // connection that ends before a full query has arrived is skipped without calling the script.
    void Serve()
    {
        // Closing right after the answer would tell the client that nothing more follows. Keeping
        // the connection open makes it wait, which is what the silence test measures.
        int held = -1;
        for (;;) {
            pollfd waits[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (poll(waits, 2, -1) < 0 || waits[1].revents)
                break;
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            if (held >= 0)
                close(held);
            held = connection;
            // DNS over TCP puts a two-byte length before the message. MSG_WAITALL gathers the
            // bytes even if they arrive in pieces.
            unsigned char prefix[2];
            if (recv(connection, prefix, 2, MSG_WAITALL) != 2)
                continue;
            std::string query(size_t(prefix[0] << 8 | prefix[1]), '\0');
            if (recv(connection, query.data(), query.size(), MSG_WAITALL) != ssize_t(query.size()))
                continue;
            // MSG_NOSIGNAL turns a client that has already gone into an ignored error, where
            // SIGPIPE would end the test program.
            if (const std::optional<std::string> answer = m_script(query))
                [[maybe_unused]] ssize_t sent = send(connection, answer->data(), answer->size(), MSG_NOSIGNAL);
        }
        if (held >= 0)
            close(held);
    }

    Script m_script;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    bool m_ready = false;
    std::thread m_thread;
};

// Adds the TCP length prefix; the message must stay below 65536 bytes to fit it.
std::string Framed(const std::string& message)
{
    std::string out;
    Put16(out, uint16_t(message.size()));
    return out + message;
}

// The casts to uint8_t stop bytes of 0x80 and above from being sign-extended into the result. The
// query must hold at least two bytes.
uint16_t IdOf(const std::string& query)
{
    return uint16_t(uint8_t(query[0]) << 8 | uint8_t(query[1]));
}

// The callback given to the lookup returns 0 for whatever name it gets; the peer's address is
// passed directly to the query instead.
std::vector<DnsResourceRecord> AskPeer(int budgetMs = 1000)
{
    const MxLookup lookup([](const std::string&) { return 0u; });
    return lookup.QueryMxRecordsOverTcp("example.test", ScriptedDnsPeer::Address(), budgetMs, Clock::TickMs());
}

TEST(DnsOwnClient, ReadsTheAnswerOfTheQueryItSent)
{
    // Declared before the peer, so that it outlives the thread whose script writes to it.
    std::vector<uint16_t> ids;
    ScriptedDnsPeer peer([&](const std::string& query) {
        ids.push_back(IdOf(query));
        EXPECT_EQ(uint8_t(query[2]) & 0x01, 0x01) << "recursion desired";
        return Framed(Reply(IdOf(query), 1, MxRecord(kOwner, 5, Name("mx.example.test"))));
    });
    ASSERT_TRUE(peer.Ready());
    const auto first = AskPeer();
    const auto second = AskPeer();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].target, "mx.example.test");
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(ids.size(), 2u);
}

TEST(DnsOwnClient, DamagedOrRefusingRepliesFindNothing)
{
    // The script reads this on each query, so one peer can serve the whole list; it is set before
    // the client asks.
    std::string current;
    ScriptedDnsPeer peer([&](const std::string& query) {
        std::string reply = current;
        // With a matching id the reply has to be rejected for its damage or flags, not as an
        // answer to some other query.
        if (reply.size() >= 2) { // answer the query's id
            reply[0] = query[0];
            reply[1] = query[1];
        }
        return Framed(reply);
    });
    ASSERT_TRUE(peer.Ready());
    auto cases = DamagedReplies();
    const std::string good = MxRecord(kOwner, 5, Name("mx.example.test"));
    // Both carry a good record, so the flags alone must cause the refusal: 0x8182 ends in response
    // code 2, and 0x8380 has the truncation bit 0x0200 set.
    cases.push_back({"error code", Reply(7, 1, good, 0x8182)});
    cases.push_back({"truncated flag", Reply(7, 1, good, 0x8380)});
    for (const auto& [what, bytes] : cases) {
        current = bytes;
        EXPECT_TRUE(AskPeer().empty()) << what;
    }
}

TEST(DnsOwnClient, WrongIdFindsNothing)
{
    ScriptedDnsPeer peer([](const std::string& query) {
        // The cast wraps 65535 + 1 to 0, so the id differs from the query's in that case as well.
        return Framed(Reply(uint16_t(IdOf(query) + 1), 1, MxRecord(kOwner, 5, Name("mx.example.test"))));
    });
    ASSERT_TRUE(peer.Ready());
    EXPECT_TRUE(AskPeer().empty());
}

TEST(DnsOwnClient, SilentPeersCostAtMostTheBudget)
{
    std::string answer;
    ScriptedDnsPeer peer([&](const std::string&) -> std::optional<std::string> {
        if (answer.empty())
            return std::nullopt;
        return answer;
    });
    ASSERT_TRUE(peer.Ready());
    // Three ways to stall: no byte at all, half of the length prefix, and a prefix announcing 64
    // bytes followed by three. Each holds the client at a different read.
    for (const std::string& silence : {std::string(), std::string("\x00", 1), std::string("\x00\x40", 2) + "abc"}) {
        answer = silence;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(AskPeer(1000).empty());
        const auto took = std::chrono::steady_clock::now() - started;
        // The bound is looser than the 1000 ms budget, which leaves room for a busy machine, yet a
        // client that started a new budget for each read would risk exceeding it.
        EXPECT_LT(took, std::chrono::milliseconds(2500)) << "silence of " << silence.size() << " bytes";
    }
}

} // namespace
