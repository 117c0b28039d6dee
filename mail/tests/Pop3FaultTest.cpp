/*
 * Drives CPop3Connection against a scripted peer that refuses, stalls, hangs up or sends odd
 * replies, and checks the error code, the kept reply and the state of the connection afterwards. A
 * script runs alongside the client and has to read commands in exactly the order the client sends
 * them. What the peer received is compared after Join, when the script has finished. The last
 * tests need no connection: they parse message texts with CEmailRawMessage directly.
 */
#include "mail/accounts/CPop3Connection.h"

#include "ScriptedPop3Peer.h"
#include "platform/Messaging.h"
#include "platform/WinSock.h"

#include <gtest/gtest.h>

namespace {

// Greets and accepts any user and password.
void LogIn(ScriptedPop3Peer& peer)
{
    // The greeting goes out unasked; the two lines read after it are USER and PASS.
    peer.Send("+OK ready\r\n");
    peer.ReadLine();
    peer.Send("+OK\r\n");
    peer.ReadLine();
    peer.Send("+OK logged in\r\n");
}

// Answers each command with the next reply; the list ends with the client's QUIT.
void Answer(ScriptedPop3Peer& peer, std::initializer_list<std::string> replies)
{
    for (const std::string& reply : replies) {
        // Reading a command before sending keeps a reply from arriving ahead of its question. One
        // entry may hold a whole multi-line reply, including its final dot.
        peer.ReadLine();
        peer.Send(reply);
    }
}

class Pop3Faults : public testing::Test {
protected:
    bool Start(std::function<void(ScriptedPop3Peer&)> script, int timeoutMs = 5000)
    {
        pop.SetTimeout(timeoutMs);
        peer.Serve(std::move(script));
        // True means connected and logged in. Login is not tried when Connect fails, so the error
        // and reply of the failed connect stay readable.
        return pop.Connect(u"127.0.0.1", peer.Port(), POP3_SECURITY_NONE) && pop.Login("user", "secret");
    }
    void TearDown() override
    {
        // The client lets go first, because the script may still be waiting for a command and Join
        // would then wait for the script. Some tests have already joined and some never serve a
        // script, so Join has to accept both.
        pop.Disconnect(FALSE, TRUE);
        peer.Join();
    }
    // Declared before pop, so that pop is destroyed first, while its peer still exists.
    ScriptedPop3Peer peer;
    CPop3Connection pop;
};

TEST_F(Pop3Faults, RefusedGreetingEndsWithQuitAndKeepsTheGreeting)
{
    EXPECT_FALSE(Start([](ScriptedPop3Peer& p) {
        p.Send("-ERR too busy\r\n");
        Answer(p, {"+OK bye\r\n"});
    }));
    peer.Join();
    // No USER was sent after the refusal. The kept reply is still the greeting, not the answer to
    // QUIT, and the error differs from the one for a refused login, so a busy server is not taken
    // for a wrong password.
    EXPECT_EQ(peer.Received(), "QUIT\n");
    EXPECT_EQ(pop.GetServerReply(), "-ERR too busy");
    EXPECT_NE(WSAGetLastError(), ERROR_USER_EXISTS);
}

// A cancel that comes before the connection exists (the user cancels a check that has
// only just begun) ends its connect; ResetCancel lets the next check connect.
TEST_F(Pop3Faults, ACancelBeforeTheConnectionEndsItsConnect)
{
    // A peer of its own, without a script, leaves the fixture's peer unused for the Start below.
    ScriptedPop3Peer unanswered;
    pop.Cancel();
    EXPECT_FALSE(pop.Connect(u"127.0.0.1", unanswered.Port(), POP3_SECURITY_NONE));
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    pop.ResetCancel();
    EXPECT_TRUE(Start(LogIn));
}

TEST_F(Pop3Faults, UnusableCredentialsAreNeverSent)
{
    // The first password would put a second command, DELE 1, on the wire after PASS; the second is
    // too long. Both have to be refused before USER goes out, so QUIT is all the server sees.
    for (const QString& password : {QStringLiteral("pw\r\nDELE 1"), QString(200, u'x')}) {
        ScriptedPop3Peer server;
        server.Serve([](ScriptedPop3Peer& p) {
            p.Send("+OK ready\r\n");
            Answer(p, {"+OK bye\r\n"});
        });
        CPop3Connection connection(5000);
        ASSERT_TRUE(connection.Connect(u"127.0.0.1", server.Port(), POP3_SECURITY_NONE));
        EXPECT_FALSE(connection.Login("user", password));
        server.Join();
        EXPECT_EQ(server.Received(), "QUIT\n");
    }
}

TEST_F(Pop3Faults, RefusalsAndBrokenRepliesGiveAClearErrorAndNothingHalfRead)
{
    struct Case {
        const char* name;
        std::string reply; // to LIST
        bool closeAfter;
        int timeoutMs;
        int expectedError;
        const char* lastReply;
        bool stillConnected;
    };
    // A complete -ERR line leaves the connection in step, so it stays usable. In the other three
    // cases the end of the reply is unknown, so the connection is given up, and the text that did
    // arrive is kept as the last reply.
    const Case cases[] = {
        {"refused", "-ERR no list\r\n", false, 5000, WSAEPROTONOSUPPORT, "-ERR no list", true},
        {"line without CR LF", "+OK 2 messages", true, 5000, WSAECONNRESET, "+OK 2 messages", false},
        {"no end of the list", "+OK\r\n1 100\r\n2 200\r\n", false, 1500, WSAETIMEDOUT, "+OK\r\n1 100\r\n2 200\r\n", false},
        {"closed in the list", "+OK\r\n1 100\r\n2 2", true, 5000, WSAECONNRESET, "+OK\r\n1 100\r\n2 2", false},
    };
    for (const Case& c : cases) {
        ScriptedPop3Peer server;
        server.Serve([&](ScriptedPop3Peer& p) {
            LogIn(p);
            Answer(p, {c.reply});
            if (c.closeAfter)
                p.Close();
            else
                Answer(p, {"+OK\r\n", "+OK\r\n"}); // NOOP, QUIT
        });
        CPop3Connection connection(c.timeoutMs);
        ASSERT_TRUE(connection.Connect(u"127.0.0.1", server.Port(), POP3_SECURITY_NONE)) << c.name;
        ASSERT_TRUE(connection.Login("user", "pw")) << c.name;
        EXPECT_FALSE(connection.List()) << c.name;
        EXPECT_EQ(WSAGetLastError(), c.expectedError) << c.name;
        EXPECT_EQ(connection.GetServerReply().toStdString(), c.lastReply) << c.name;
        EXPECT_EQ(connection.IsConnected(), c.stillConnected) << c.name;
        // A closed connection fails every later call instead of reading a stale answer.
        EXPECT_EQ(connection.Noop(), c.stillConnected ? TRUE : FALSE) << c.name;
        // The second argument asks for an abort. The connection that is still up ends with QUIT
        // instead, which its script is waiting for.
        connection.Disconnect(FALSE, !c.stillConnected);
        server.Join();
    }
}

TEST_F(Pop3Faults, ListLinesStopAtTheFirstMalformedLine)
{
    std::map<int, std::string> map;
    CPop3Connection::ParsePop3ListLines("1 100\r\n2 200\nthree\r\n4 400\r\n", map);
    EXPECT_EQ(map, (std::map<int, std::string>{{1, "100"}, {2, "200"}}));
    // The first fifteen of the sixteen digits become the number and the last one, 2, the value, so
    // x is not taken. A map size of one also shows that the two earlier entries were cleared.
    CPop3Connection::ParsePop3ListLines("1000000000000002 x\r\n", map);
    ASSERT_EQ(map.size(), 1u); // "%15s" cuts the first field; the rest is the second
    EXPECT_EQ(map.begin()->second, "2");
}

TEST_F(Pop3Faults, DuplicateAndOneCharacterIdentifiers)
{
    ASSERT_TRUE(Start([](ScriptedPop3Peer& p) {
        LogIn(p);
        // These answer UIDL and then LIST. The identifier abc occurs three times, so each copy
        // gets its position among the duplicates and its listed size: message 3 is the second copy
        // with 300 bytes and becomes abc_1_300. The unique x stays as it is, and plain abc matches
        // nothing. All lookups are served from these two replies.
        Answer(p, {"+OK\r\n1 abc\r\n2 x\r\n3 abc\r\n4 abc\r\n.\r\n", "+OK\r\n1 100\r\n2 200\r\n3 300\r\n4 400\r\n.\r\n"});
    }));
    EXPECT_EQ(pop.FindMessageByUid("x"), 2);
    EXPECT_EQ(pop.FindMessageByUid("abc_0_100"), 1);
    EXPECT_EQ(pop.FindMessageByUid("abc_1_300"), 3);
    EXPECT_EQ(pop.FindMessageByUid("abc_2_400"), 4);
    EXPECT_EQ(pop.FindMessageByUid("abc"), 0);
    EXPECT_EQ(pop.CountUid("abc_1_300"), 1);
}

TEST_F(Pop3Faults, IdentifiersAreBuiltFromHeadersWhenUidlIsRefused)
{
    const std::string header = "Date: Tue, 2 Jan 2024 08:00:00 +0000\r\nMessage-ID: <same@x>\r\n\r\n";
    ASSERT_TRUE(Start([&](ScriptedPop3Peer& p) {
        LogIn(p);
        // UIDL is refused, so LIST supplies the sizes and one TOP per message the headers.
        // Messages 1 and 2 agree in size, date and Message-ID, which forces the duplicate suffix;
        // message 3 has no date.
        Answer(p, {"-ERR no UIDL\r\n", "+OK\r\n1 50\r\n2 50\r\n3 70\r\n.\r\n", "+OK\r\n" + header + ".\r\n",
                   "+OK\r\n" + header + ".\r\n", "+OK\r\nMessage-ID: <other@x>\r\n\r\n.\r\n"});
    }));
    std::string first, second, third;
    ASSERT_EQ(pop.GetMessageUid(1, first), 1);
    ASSERT_EQ(pop.GetMessageUid(2, second), 1);
    ASSERT_EQ(pop.GetMessageUid(3, third), 1);
    const std::string base = "-50-Tue, 2 Jan 2024 08:00:00 +0000-<same@x>";
    EXPECT_NE(first.find(base + "_0_50"), std::string::npos) << first;
    EXPECT_NE(second.find(base + "_1_50"), std::string::npos) << second;
    // Compares the part in front of the size, which has to be equal for equal messages. The search
    // starts at position 1, so a dash at the very start does not count as its end.
    EXPECT_EQ(first.substr(0, first.find('-', 1)), second.substr(0, second.find('-', 1)));
    // The missing date leaves an empty field, hence two dashes in a row.
    EXPECT_NE(third.find("-70--<other@x>"), std::string::npos) << third;
    peer.Join();
    // Three identifiers were asked for, yet UIDL, LIST and each TOP went out once, so the results
    // are remembered between calls.
    EXPECT_EQ(peer.Received(), "USER user\nPASS secret\nUIDL\nLIST\nTOP 1 0\nTOP 2 0\nTOP 3 0\n");
}

TEST_F(Pop3Faults, ListedSizesNeitherSizeTheBufferNorLimitTheMessage)
{
    const std::string big(300000, 'b');
    ASSERT_TRUE(Start([&](ScriptedPop3Peer& p) {
        LogIn(p);
        // The first entry answers LIST, the others RETR. Message 1 is listed with about 2 GB but
        // is tiny, and message 2 is listed with 10 bytes but carries 300000, so a buffer sized by
        // the list would be far too big or too small.
        Answer(p, {"+OK\r\n1 2147483000\r\n2 10\r\n3 20\r\n.\r\n", "+OK\r\nSubject: a\r\n\r\nsmall\r\n.\r\n",
                   "+OK\r\nSubject: b\r\n\r\n" + big + "\r\n.\r\n", "+OK\r\nSubject: c\r\n\r\nhalf of it"});
        p.Close();
    }));
    std::vector<int> progress;
    WindowHandle window([&](UINT message, WPARAM, LPARAM bytes) -> LRESULT {
        if (message == WM_MAILCHECK_PROGRESS)
            progress.push_back(int(bytes));
        return 0;
    });
    pop.SetProgressWindow(window.Handle());
    CEmailRawMessage message;
    ASSERT_TRUE(pop.Retrieve(1, message));
    EXPECT_EQ(message.GetBody(), "small");
    ASSERT_TRUE(pop.Retrieve(2, message));
    EXPECT_EQ(message.GetBody(), big);
    MSG posted{};
    // Progress messages are posted and wait in this thread's queue; without this loop the window
    // procedure would not see them and progress would stay empty.
    while (PeekMessage(&posted, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&posted);
    EXPECT_GT(progress.size(), 2u);
    size_t received = 0;
    for (int bytes : progress)
        received += size_t(bytes);
    // Each message counts as a number of newly read bytes. Their sum exceeds the body because
    // headers and reply lines are read as well.
    EXPECT_GT(received, big.size());

    // Closed in the middle of a message: nothing is taken, the connection is closed.
    CEmailRawMessage partial;
    EXPECT_FALSE(pop.Retrieve(3, partial));
    // A length of -1 means that no text is held, as after SetText(nullptr). The broken text
    // remains visible in the server reply alone.
    EXPECT_EQ(partial.GetLength(), -1);
    EXPECT_FALSE(pop.IsConnected());
    EXPECT_TRUE(pop.GetServerReply().endsWith("half of it"));
}

// A LIST that never ends fails at the list limit; what is kept of it for the user is its
// start, a few kilobytes.
TEST_F(Pop3Faults, AnEndlessListFailsAndKeepsOnlyTheStartOfTheReply)
{
    ASSERT_TRUE(Start([](ScriptedPop3Peer& p) {
        LogIn(p);
        p.ReadLine();
        p.Send("+OK endless\r\n");
        std::string lines;
        // Each line is well formed and 7 bytes long, 28672 bytes per block, so the missing final
        // dot is the one thing wrong with the list.
        for (int i = 0; i < 4096; ++i)
            lines += "1 100\r\n";
        p.SendEndlessly(lines);
    }));
    EXPECT_FALSE(pop.List());
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_FALSE(pop.IsConnected());
    const QString reply = pop.GetServerReply();
    EXPECT_TRUE(reply.startsWith(u"+OK endless\r\n1 100\r\n")) << reply.left(40).toStdString();
    // The reply is plain ASCII, so its characters can be compared with a limit in bytes.
    EXPECT_LE(size_t(reply.size()), CPop3Connection::kMaxKeptReplyBytes);
}

TEST_F(Pop3Faults, RepliesInOneByteSegmentsAndStuffedDots)
{
    ASSERT_TRUE(Start([](ScriptedPop3Peer& p) {
        LogIn(p);
        Answer(p, {"+OK\r\n1 30\r\n.\r\n"});
        p.ReadLine();
        // Sent byte by byte, a CR LF or the closing dot line can be split between two reads.
        // Unstuffing turns "..first" into ".first" and "..." into "..", and the lone dot ends the
        // message.
        for (char c : std::string("+OK 30 octets\r\n..first\r\nmid\r\n...\r\n.\r\n"))
            p.Send(std::string(1, c));
        Answer(p, {"+OK 1 30\r\n"});
    }));
    CEmailRawMessage message;
    ASSERT_TRUE(pop.Retrieve(1, message));
    EXPECT_EQ(message.GetText(), ".first\r\nmid\r\n..");
    int count = 0, size = 0;
    // Bytes left over from the message would be read as the answer to STAT, so correct numbers
    // show that the reply was consumed exactly.
    ASSERT_TRUE(pop.Stat(&count, &size));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(size, 30);
}

TEST_F(Pop3Faults, AnOverlongLineIsCutOff)
{
    ASSERT_TRUE(Start([](ScriptedPop3Peer& p) {
        LogIn(p);
        p.ReadLine();
        // No line end is ever sent, so the client has to give up by length. The ReadLine that
        // follows keeps the script going until the client has reacted.
        p.Send("+OK " + std::string(CPop3Connection::kMaxLineBytes + 10, 'z'));
        p.ReadLine();
    }));
    EXPECT_FALSE(pop.Noop());
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_FALSE(pop.IsConnected());
}

TEST(Pop3Message, HeaderFieldsUnfoldAndFallBack)
{
    CEmailRawMessage message;
    ASSERT_TRUE(message.SetText("Received: from a by b;\r\n\tMon, 1 Jan 2024 10:00:00 +0000\r\nSUBJECT: one\r\n two\t"
                                "three\r\nFrom: f@x\r\nsubject: again\r\n\r\nbody\r\nSubject: not a header\r\n"));
    // Field names match in any case. Unfolding removes the line end and keeps the space after it,
    // while the tab inside the value is dropped, which joins "two" and "three".
    EXPECT_EQ(message.GetSubject(), "one twothree");
    // The index counts from 0 among fields of the same name. The Subject line in the body is not
    // counted, so index 2 is empty.
    EXPECT_EQ(message.GetHeaderField("Subject", 1), "again");
    EXPECT_EQ(message.GetHeaderField("Subject", 2), "");
    // There is no Date field, so the date comes from the part of Received after the semicolon;
    // without a Reply-To, the reply address is likewise taken from From.
    EXPECT_EQ(message.GetDate(), "Mon, 1 Jan 2024 10:00:00 +0000");
    EXPECT_EQ(message.GetReplyAddress(), "f@x");
    EXPECT_EQ(std::string(message.GetBodyStart()), "body\r\nSubject: not a header\r\n");
    ASSERT_TRUE(message.SetText(nullptr));
    EXPECT_EQ(message.GetLength(), -1);
    EXPECT_EQ(message.GetSubject(), "");

    // A body is taken by its length: a NUL byte inside it ends nothing.
    const std::string withNul("Subject: nul\r\n\r\nbefore\0after\r\n", 30);
    message.Attach(withNul);
    EXPECT_EQ(message.GetBody(), std::string("before\0after\r\n", 14));
}

// Lines ending in a lone LF or CR, or mixed, split and unfold as CR LF lines do.
TEST(Pop3Message, AnyLineEndsSplitHeaderAndBody)
{
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"CR LF", "From: f@x\r\nSubject: one\r\n two\r\n\r\nbody\r\n"},
        {"LF", "From: f@x\nSubject: one\n two\n\nbody\r\n"},
        {"CR", "From: f@x\rSubject: one\r two\r\rbody\r\n"},
        {"mixed", "From: f@x\r\nSubject: one\n two\r\n\nbody\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CEmailRawMessage message;
        ASSERT_TRUE(message.SetText(c.text));
        // CR LF has to count as one line end. Taken as two, it would form a blank line after From,
        // and Subject would land in the body.
        EXPECT_EQ(message.GetSubject(), "one two");
        EXPECT_EQ(message.GetFrom(), "f@x");
        EXPECT_EQ(message.GetBody(), "body\r\n");
        EXPECT_EQ(std::string(message.GetBodyStart()), "body\r\n");
    }
    CEmailRawMessage headerOnly;
    // Without a blank line the whole text is header and the body is empty.
    ASSERT_TRUE(headerOnly.SetText("Subject: only\n"));
    EXPECT_EQ(headerOnly.GetSubject(), "only");
    EXPECT_EQ(headerOnly.GetBody(), "");
    // A name that is only the start of another field's name is not that field.
    ASSERT_TRUE(headerOnly.SetText("Subjects: no\nSubject:yes\n\n"));
    // The space after the colon is optional.
    EXPECT_EQ(headerOnly.GetSubject(), "yes");
}

} // namespace
