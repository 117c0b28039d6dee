/*
 * Exercises the project's sockets against a Dovecot server and an SMTP test server: POP3 in clear
 * text, after an STLS upgrade and with TLS from the start, then one SMTP session with STARTTLS,
 * login and delivery. A global environment starts both servers before the tests and leaves them in
 * shared pointers, from which the tests take ports and mail. After connecting, a test reads the
 * greeting and then works through Command, which sends a line and lets ReadUntil collect the
 * reply. An upgrade needs its order kept: plain mode, greeting, upgrade command, StartTls.
 */
#include "foundation/CSslSocket.h"

#include "testsupport/MailTestServers.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/SmtpTestServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TestCertificates g_certificates;
DovecotServer* g_dovecot = nullptr;
SmtpTestServer* g_smtp = nullptr;

class MailServers : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot);
        StartTestSmtp(g_certificates, true, g_smtp);
    }
    void TearDown() override
    {
        delete g_dovecot;
        delete g_smtp;
    }
};
// Runs during static initialization, so the environment is registered before the tests start;
// googletest takes ownership and deletes it.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new MailServers);

// Reads until the text ends with terminator (or the socket fails).
std::string ReadUntil(CTimeOutSocket& socket, const std::string& terminator)
{
    std::string text;
    char buffer[512];
    // The size test comes first because the subtraction would wrap around on a text shorter than
    // the terminator. Comparing the collected text, not the last chunk, also finds a terminator
    // split over two reads, such as "+OK\r" and then "\n".
    while (text.size() < terminator.size() || text.compare(text.size() - terminator.size(), terminator.size(), terminator) != 0) {
        const int got = socket.Receive(buffer, sizeof buffer - 1);
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
    }
    return text;
}

std::string Command(CTimeOutSocket& socket, const std::string& line, const std::string& terminator = "\r\n")
{
    // EXPECT, since googletest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(socket.Send(line.data(), int(line.size())), int(line.size()));
    return ReadUntil(socket, terminator);
}

void LogInAndCount(CTimeOutSocket& socket)
{
    EXPECT_EQ(Command(socket, "USER alice\r\n").substr(0, 3), "+OK");
    EXPECT_EQ(Command(socket, "PASS pop-secret\r\n").substr(0, 3), "+OK");
    EXPECT_EQ(Command(socket, "STAT\r\n").substr(0, 6), "+OK 1 ");
    EXPECT_EQ(Command(socket, "QUIT\r\n").substr(0, 3), "+OK");
}

// Leaves exactly one message in alice's mailbox before each test, which is the count that
// LogInAndCount expects from STAT, whatever ran before.
class DovecotGreeting : public testing::Test {
protected:
    void SetUp() override
    {
        g_dovecot->ClearMailbox("alice");
        g_dovecot->Deliver("alice", "From: a@example.org\r\nSubject: hello\r\n\r\nbody\r\n");
    }
};

TEST_F(DovecotGreeting, Plain)
{
    CTimeOutSocket socket;
    socket.SetTimeout(10);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(u"127.0.0.1", g_dovecot->Pop3Port()));
    EXPECT_EQ(ReadUntil(socket, "\r\n").substr(0, 3), "+OK");
    LogInAndCount(socket);
}

TEST_F(DovecotGreeting, Stls)
{
    CSslSocket socket;
    socket.SetTimeout(10);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.ConnectHost(u"localhost", g_dovecot->Pop3Port(), -1));
    // The server speaks clear text until it has accepted STLS, so plain mode must be on before the
    // greeting is read.
    socket.SetPlainMode(TRUE);
    EXPECT_EQ(ReadUntil(socket, "\r\n").substr(0, 3), "+OK");
    EXPECT_EQ(Command(socket, "STLS\r\n").substr(0, 3), "+OK");
    ASSERT_TRUE(socket.StartTls(u"localhost")) << std::hex << socket.GetError();
    LogInAndCount(socket);
    socket.Close();
}

TEST_F(DovecotGreeting, ImplicitTls)
{
    CSslSocket socket;
    socket.SetTimeout(10);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(u"localhost", g_dovecot->Pop3sPort())) << std::hex << socket.GetError();
    EXPECT_EQ(ReadUntil(socket, "\r\n").substr(0, 3), "+OK");
    LogInAndCount(socket);
    socket.Close();
}

// Just enough SMTP to show the fixture: STARTTLS, AUTH and a delivery into its Maildir.
TEST(SmtpServer, StartTlsAuthAndDelivery)
{
    CSslSocket socket;
    socket.SetTimeout(10);
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.ConnectHost(u"localhost", g_smtp->Port(), -1));
    socket.SetPlainMode(TRUE);
    EXPECT_EQ(ReadUntil(socket, "\r\n").substr(0, 4), "220 ");
    const std::string plainEhlo = Command(socket, "EHLO client.test\r\n", "\r\n");
    // "250 " with a space marks the last line of an SMTP reply, "250-" the ones before it.
    // ReadUntil may return after any line that ends a chunk, so a second read follows if the last
    // line is not there yet.
    const std::string ehlo = plainEhlo + (plainEhlo.find("\r\n250 ") == std::string::npos ? ReadUntil(socket, "\r\n") : "");
    EXPECT_NE(ehlo.find("STARTTLS"), std::string::npos) << ehlo;
    EXPECT_EQ(Command(socket, "STARTTLS\r\n").substr(0, 4), "220 ");
    ASSERT_TRUE(socket.StartTls(u"localhost")) << std::hex << socket.GetError();
    // EHLO is sent again because what the server offered before TLS no longer counts afterwards.
    std::string secureEhlo = Command(socket, "EHLO client.test\r\n");
    while (secureEhlo.find("\r\n250 ") == std::string::npos && secureEhlo.substr(0, 4) != "250 ")
        secureEhlo += ReadUntil(socket, "\r\n");
    EXPECT_NE(secureEhlo.find("AUTH"), std::string::npos) << secureEhlo;
    EXPECT_NE(secureEhlo.find("CRAM-MD5"), std::string::npos);
    EXPECT_NE(secureEhlo.find("LOGIN"), std::string::npos);
    // "\0sender\0smtp-secret"
    EXPECT_EQ(Command(socket, "AUTH PLAIN AHNlbmRlcgBzbXRwLXNlY3JldA==\r\n").substr(0, 4), "235 ");
    EXPECT_EQ(Command(socket, "MAIL FROM:<sender@example.org>\r\n").substr(0, 4), "250 ");
    EXPECT_EQ(Command(socket, "RCPT TO:<friend@example.org>\r\n").substr(0, 4), "250 ");
    EXPECT_EQ(Command(socket, "DATA\r\n").substr(0, 4), "354 ");
    EXPECT_EQ(Command(socket, "Subject: fixture\r\n\r\nhello\r\n.\r\n").substr(0, 4), "250 ");
    EXPECT_EQ(Command(socket, "QUIT\r\n").substr(0, 4), "221 ");
    socket.Close();
    const auto messages = g_smtp->DeliveredMessages(1);
    // Stops here on a wrong count, so messages[0] is not read from an empty list.
    ASSERT_EQ(messages.size(), 1u) << g_smtp->LogText();
    EXPECT_NE(messages[0].find("Subject: fixture"), std::string::npos);
}

} // namespace
