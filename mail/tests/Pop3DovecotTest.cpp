/*
 * Checks CPop3Connection against a running Dovecot server, in plain text, with STLS and with TLS
 * from the first byte. A global test environment starts the server before the first test and
 * deletes it after the last, and the tests share it through one pointer. The parameterised suite
 * fills alice's mailbox once for all modes, so a test that deletes messages has to fill it again
 * before the next mode runs. A separate test covers a certificate that does not match the host
 * name.
 */
#include "mail/accounts/CPop3Connection.h"

#include "platform/SecurityStatus.h"
#include "platform/WinSock.h"
#include "testsupport/MailTestServers.h"
#include "testsupport/DovecotServer.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr int kMessages = 300;

TestCertificates g_certificates;
// Null until the environment's SetUp has run, so code evaluated earlier, such as the suite's
// parameter list, must not dereference it.
DovecotServer* g_dovecot = nullptr;

class Dovecot : public testing::Environment {
public:
    void SetUp() override
    {
        TrustTestCertificates(g_certificates);
        StartTestDovecot(g_certificates, g_dovecot);
    }
    void TearDown() override { delete g_dovecot; }
};
// The variable exists so that registration happens during static initialisation, before the tests
// run. GoogleTest takes ownership of the environment and calls its SetUp ahead of the first
// SetUpTestSuite, which already needs the server.
const auto* const g_environment = testing::AddGlobalTestEnvironment(new Dovecot);

std::string Message(int n)
{
    std::ostringstream text;
    text << "From: Sender " << n << " <s" << n << "@example.org>\r\n"
         << "To: alice@example.org\r\nSubject: message " << n << "\r\n"
         << "Message-ID: <" << n << "@example.org>\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\n";
    // The body length varies with n: message 10 gets three of these lines, message 7 none.
    for (int line = 0; line < n % 7; ++line)
        text << "line " << line << " of message " << n << "\r\n";
    // POP3 doubles a leading dot on the wire, so the lone dot travels as two and does not end the
    // reply early. The client has to remove the extra dot again.
    if (n % 10 == 0)
        text << ".a line that begins with a dot\r\n..two dots\r\n.\r\n";
    return text.str();
}

struct Mode {
    const char* name;
    int security;
    // A member pointer instead of a number, because the modes are built before the server runs;
    // Account() calls it once the port can be known.
    uint16_t (DovecotServer::*port)() const;
};

class Pop3Dovecot : public testing::TestWithParam<Mode> {
protected:
    static void SetUpTestSuite()
    {
        // Delivering in order into an emptied mailbox makes POP3 number n the text of Message(n),
        // which the fetch checks rely on.
        g_dovecot->ClearMailbox("alice");
        for (int n = 1; n <= kMessages; ++n)
            g_dovecot->Deliver("alice", Message(n));
    }
    EmailAccountSettings Account(const char* password = "pop-secret") const
    {
        EmailAccountSettings account;
        account.sPOP3server = "localhost";
        account.iPort = (g_dovecot->*GetParam().port)();
        account.bUseSslForPop3 = GetParam().security;
        account.sLogin = "alice";
        account.POP3_passwd = password;
        return account;
    }
};

TEST_P(Pop3Dovecot, ListsFetchesAndDeletes)
{
    CPop3Connection pop(10000);
    ASSERT_TRUE(pop.ConnectAndLogin(Account())) << pop.GetServerReply().toStdString();
    int count = 0, total = 0;
    ASSERT_TRUE(pop.Stat(&count, &total));
    ASSERT_EQ(count, kMessages);

    // Sizes by number, identifiers by number and back.
    int sizes = 0;
    std::set<std::string> uids;
    for (int n = 1; n <= count; ++n) {
        int size = 0;
        std::string uid;
        ASSERT_EQ(pop.GetMessageSize(n, &size), 1);
        ASSERT_EQ(pop.GetMessageUid(n, uid), 1);
        EXPECT_EQ(pop.FindMessageByUid(uid), n);
        EXPECT_EQ(pop.CountUid(uid), 1);
        sizes += size;
        uids.insert(uid);
    }
    // The single sizes have to add up to the total that Stat gave, and the set drops duplicates,
    // so its full size proves that no two messages share an identifier.
    EXPECT_EQ(sizes, total);
    EXPECT_EQ(uids.size(), size_t(kMessages));
    int missing = 0;
    // A number past the end gives -1. An unknown identifier gives 0, which cannot be a message,
    // since numbering starts at 1.
    EXPECT_EQ(pop.GetMessageSize(kMessages + 1, &missing), -1);
    EXPECT_EQ(pop.FindMessageByUid("no such id"), 0);

    // Whole messages come back as delivered (without the last CR LF, which ends the
    // reply), dots unstuffed; headers only end at the blank line.
    for (int n : {1, 10, 150, kMessages}) {
        CEmailRawMessage whole, header;
        ASSERT_TRUE(pop.Retrieve(n, whole));
        const std::string expected = Message(n);
        EXPECT_EQ(whole.GetText(), expected.substr(0, expected.size() - 2)) << n;
        EXPECT_EQ(whole.GetSubject(), QStringLiteral("message %1").arg(n));
        ASSERT_EQ(pop.TopHeader(n, header), 1);
        // The + 2 keeps the CR LF of the last field and leaves out the blank line.
        EXPECT_EQ(header.GetText(), expected.substr(0, expected.find("\r\n\r\n") + 2)) << n;
        EXPECT_EQ(header.GetMessageId(), QStringLiteral("<%1@example.org>").arg(n));
    }
    CEmailRawMessage none;
    EXPECT_EQ(pop.TopHeader(kMessages + 5, none), -1);
    EXPECT_TRUE(pop.Noop());

    std::string doomed[3];
    for (int i = 0; i < 3; ++i) {
        // Marks messages 2, 5 and 8. Their identifiers are kept because the numbers shift in the
        // next session, once the deletions are committed.
        ASSERT_EQ(pop.GetMessageUid(2 + 3 * i, doomed[i]), 1);
        ASSERT_TRUE(pop.Delete(2 + 3 * i));
        EXPECT_TRUE(pop.IsMarkedDeleted(2 + 3 * i));
    }
    EXPECT_FALSE(pop.IsMarkedDeleted(3));
    EXPECT_TRUE(pop.Disconnect(TRUE, FALSE));
    EXPECT_FALSE(pop.IsConnected());

    ASSERT_TRUE(pop.ConnectAndLogin(Account()));
    ASSERT_TRUE(pop.Stat(&count, nullptr));
    EXPECT_EQ(count, kMessages - 3);
    for (const std::string& uid : doomed)
        EXPECT_EQ(pop.FindMessageByUid(uid), 0);
    // A deletion that ends in an abort instead of QUIT is not committed.
    ASSERT_TRUE(pop.Delete(1));
    EXPECT_TRUE(pop.Disconnect(FALSE, TRUE));
    ASSERT_TRUE(pop.ConnectAndLogin(Account()));
    ASSERT_TRUE(pop.Stat(&count, nullptr));
    EXPECT_EQ(count, kMessages - 3);
    pop.Disconnect(TRUE, FALSE);
    // The suite's setup runs once for all modes, so without this refill the next mode would find
    // 297 messages instead of 300.
    SetUpTestSuite();
}

TEST_P(Pop3Dovecot, WrongPasswordIsARefusedLogin)
{
    CPop3Connection pop(10000);
    // Connecting and logging in are separate calls here, to show that the connection succeeds and
    // the password alone is refused.
    ASSERT_TRUE(pop.ConnectAccount(Account("wrong")));
    EXPECT_FALSE(pop.LoginAccount(Account("wrong")));
    EXPECT_EQ(WSAGetLastError(), ERROR_USER_EXISTS);
    EXPECT_TRUE(pop.GetServerReply().startsWith("-ERR")) << pop.GetServerReply().toStdString();
    EXPECT_FALSE(pop.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Modes, Pop3Dovecot,
                         testing::Values(Mode{"Plain", POP3_SECURITY_NONE, &DovecotServer::Pop3Port},
                                         Mode{"Stls", POP3_SECURITY_STLS, &DovecotServer::Pop3Port},
                                         Mode{"ImplicitTls", POP3_SECURITY_TLS, &DovecotServer::Pop3sPort}),
                         [](const auto& info) { return std::string(info.param.name); });

// The server's certificate names localhost and 127.0.0.1, not this spelling of the address:
// refused from the first byte and after STLS, with the certificate as the reason and no
// reply that the server never gave.
TEST(Pop3DovecotTls, ACertificateForAnotherNameIsRefusedWithItsReason)
{
    {
        CPop3Connection pop(10000);
        EXPECT_FALSE(pop.Connect(u"127.1", g_dovecot->Pop3sPort(), POP3_SECURITY_TLS));
        EXPECT_EQ(WSAGetLastError(), SEC_E_WRONG_PRINCIPAL);
        EXPECT_FALSE(pop.IsConnected());
    }
    CPop3Connection pop(10000);
    // With STLS the connection starts in plain text, so Connect succeeds and the certificate is
    // refused inside Login; with implicit TLS above, Connect itself fails.
    ASSERT_TRUE(pop.Connect(u"127.1", g_dovecot->Pop3Port(), POP3_SECURITY_STLS));
    EXPECT_FALSE(pop.Login("alice", "pop-secret"));
    EXPECT_EQ(WSAGetLastError(), SEC_E_WRONG_PRINCIPAL);
    EXPECT_EQ(pop.GetServerReply(), QString());
    EXPECT_FALSE(pop.IsConnected());
}

} // namespace
