/*
 * Runs CSslSocket against a scripted TLS server on this machine, covering certificate checks,
 * reads of decrypted data, the step from plain text to TLS, and damaged streams. A test hands its
 * TlsTestPeer a script through Serve, connects to peer.Port() and then plays the client side
 * itself. What a script stores in captured variables is compared after Join, when the script has
 * finished. The fixture makes the shared test certificates trusted once, before the first test,
 * and the successful connects depend on that.
 */
#include <functional>
#include "foundation/CSslSocket.h"

#include "testsupport/MailTestServers.h"
#include "testsupport/TestCertificates.h"
#include "testsupport/TestHome.h"
#include "testsupport/TlsTestPeer.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>
#include <string>

namespace {

TestCertificates g_certificates;

class SslSocketTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TrustTestCertificates(g_certificates);
    }

    // Reads until at least the expected number of bytes is in, since one Receive may return just
    // part of the text. It stops early on 0 or an error and returns what it has, so a broken
    // stream shows up as a failed comparison.
    static std::string ReceiveAll(CSslSocket& socket, int bufferSize, size_t expected)
    {
        std::string text;
        std::string buffer(size_t(bufferSize), '\0');
        while (text.size() < expected) {
            const int got = socket.Receive(buffer.data(), bufferSize);
            if (got <= 0)
                break;
            text.append(buffer.data(), size_t(got));
        }
        return text;
    }
};

TEST_F(SslSocketTest, GreetingInTheHandshakesLastFlightIsKept)
{
    // In TLS 1.2 the server sends the last Finished message, in TLS 1.3 the client does. With 1.2
    // the greeting can therefore arrive in the same read as the end of the handshake, and those
    // extra bytes must be kept for Receive.
    for (int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        SCOPED_TRACE(version);
        TlsTestPeer peer(g_certificates.ServerCert(), g_certificates.ServerKey(), version);
        std::string command;
        peer.Serve([&](TlsTestPeer& server) {
            if (!server.Handshake())
                return;
            server.Write("+OK POP3 ready\r\n");
            server.Flush(); // the last handshake bytes and the greeting in one write
            command = server.Read();
            server.SendCloseNotify();
        });
        CSslSocket socket;
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(u"localhost", peer.Port())) << std::hex << socket.GetError();
        EXPECT_TRUE(socket.IsTlsActive());
        EXPECT_EQ(ReceiveAll(socket, 256, 16), "+OK POP3 ready\r\n");
        EXPECT_EQ(socket.Send("QUIT\r\n", 6), 6);
        char buffer[16];
        EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0); // clean close
        peer.Join();
        EXPECT_EQ(command, "QUIT\r\n");
        socket.Close();
    }
}

TEST_F(SslSocketTest, CertificateChecks)
{
    struct Case {
        const char* name;
        std::string certificate, key;
        const char16_t* host;
        // SEC_E_OK means Connect must succeed; another status must make it fail, leave TLS
        // inactive and come back from GetError.
        SECURITY_STATUS expected;
    } cases[] = {
        {"address in the certificate", g_certificates.ServerCert(), g_certificates.ServerKey(), u"127.0.0.1", SEC_E_OK},
        {"certificate for another name", g_certificates.OtherNameCert(), g_certificates.OtherNameKey(), u"localhost",
         SEC_E_WRONG_PRINCIPAL},
        {"untrusted root", g_certificates.UntrustedCert(), g_certificates.UntrustedKey(), u"localhost",
         SEC_E_UNTRUSTED_ROOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTestPeer peer(c.certificate, c.key);
        peer.Serve([](TlsTestPeer& server) { server.Handshake(); });
        CSslSocket socket;
        ASSERT_TRUE(socket.Create());
        const BOOL connected = socket.Connect(c.host, peer.Port());
        EXPECT_EQ(connected, c.expected == SEC_E_OK);
        EXPECT_EQ(socket.IsTlsActive(), connected);
        if (!connected) {
            EXPECT_EQ(socket.GetError(), c.expected) << std::hex << socket.GetError();
        }
        socket.Close();
        peer.Join();
    }
}

TEST_F(SslSocketTest, OneByteReadsDrainPendingPlaintext)
{
    // Grows to exactly 5000 bytes: ten lines of 8 bytes, ninety of 9 and 411 of 10. That fits in
    // one TLS record, so after the first byte the rest may already be decrypted and held inside
    // the socket object.
    std::string text;
    for (int i = 0; text.size() < 5000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    TlsTestPeer peer(g_certificates.ServerCert(), g_certificates.ServerKey());
    peer.Serve([&](TlsTestPeer& server) {
        if (!server.Handshake())
            return;
        server.Write(text);
        server.SendCloseNotify();
    });
    CSslSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.Connect(u"localhost", peer.Port()));
    std::string received;
    char byte;
    while (socket.Receive(&byte, 1) == 1) {
        received += byte;
        // Checked at 1, 1001, 2001, 3001 and 4001 bytes. WaitReadable must count plaintext that is
        // already decrypted, because the network socket itself may have nothing more to read.
        if (received.size() < text.size() && received.size() % 1000 == 1) {
            EXPECT_EQ(socket.WaitReadable(0), 1);
        }
    }
    EXPECT_EQ(received, text);
    peer.Join();
}

TEST_F(SslSocketTest, PlainStartThenStartTls)
{
    TlsTestPeer peer(g_certificates.ServerCert(), g_certificates.ServerKey());
    std::string plainCommand, secureCommand;
    peer.Serve([&](TlsTestPeer& server) {
        server.SendRaw("220 ready\r\n");
        plainCommand = server.ReadRaw();
        server.SendRaw("220 go ahead\r\n");
        if (!server.Handshake())
            return;
        // The handshake may leave its last bytes buffered, and no Write follows that would carry
        // them out before the script waits in Read.
        server.Flush();
        secureCommand = server.Read();
    });
    CSslSocket socket;
    ASSERT_TRUE(socket.Create());
    ASSERT_TRUE(socket.ConnectHost(u"localhost", peer.Port(), -1));
    char buffer[64];
    // Neither TLS nor plain mode: nothing goes either way.
    EXPECT_EQ(socket.Send("NOOP\r\n", 6), 0);
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
    socket.SetPlainMode(TRUE);
    EXPECT_EQ(ReceiveAll(socket, sizeof buffer, 11), "220 ready\r\n");
    EXPECT_EQ(socket.Send("STARTTLS\r\n", 10), 10);
    EXPECT_EQ(ReceiveAll(socket, sizeof buffer, 14), "220 go ahead\r\n");
    ASSERT_TRUE(socket.StartTls(u"localhost")) << std::hex << socket.GetError();
    // A second start on a running session is refused and must leave that session usable, as the
    // next Send shows.
    EXPECT_FALSE(socket.StartTls(u"localhost"));
    EXPECT_TRUE(socket.IsTlsActive());
    EXPECT_EQ(socket.Send("EHLO me\r\n", 9), 9);
    socket.Close();
    peer.Join();
    EXPECT_EQ(plainCommand, "STARTTLS\r\n");
    EXPECT_EQ(secureCommand, "EHLO me\r\n");
}

// A damaged stream is an error (-1 with a status), never a clean close or a hang.
TEST_F(SslSocketTest, BrokenStreamsFail)
{
    struct Case {
        const char* name;
        std::function<void(TlsTestPeer&)> fault;
    } cases[] = {
        {"closed in the middle of a record",
         [](TlsTestPeer& server) {
             server.Write(std::string(4000, 'x'));
             const std::string records = server.TakeRecords();
             // The record header announces the full length but half of the bytes never follow, so
             // the reader is left waiting inside a record.
             server.SendRaw(records.substr(0, records.size() / 2));
         }},
        {"garbage instead of a record", [](TlsTestPeer& server) { server.SendRaw(std::string(64, '\x17') + "garbage"); }},
        {"one record byte changed",
         [](TlsTestPeer& server) {
             server.Write("+OK hello\r\n");
             std::string records = server.TakeRecords();
             // Flipping one bit near the end leaves the record header and length intact, so it
             // takes the record's integrity check to notice the change.
             records[records.size() - 3] ^= 0x40;
             server.SendRaw(records);
         }},
        {"closed without a close notification",
         [](TlsTestPeer& server) {
             server.Write("+OK");
             std::string records = server.TakeRecords();
             // Three bytes are fewer than the five of a TLS record header, so the stream stops
             // before the record's length is known.
             server.SendRaw(records.substr(0, 3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsTestPeer peer(g_certificates.ServerCert(), g_certificates.ServerKey());
        peer.Serve([&](TlsTestPeer& server) {
            if (!server.Handshake())
                return;
            // Sends what the handshake left buffered first, so the fault hits application data and
            // Connect can still succeed.
            server.Flush();
            c.fault(server);
        });
        CSslSocket socket;
        ASSERT_TRUE(socket.Create());
        // Bounds the wait if the damage goes unnoticed; the WSAETIMEDOUT check below then tells
        // such a hang from a real stream error.
        socket.SetTimeout(10);
        ASSERT_TRUE(socket.Connect(u"localhost", peer.Port()));
        char buffer[8192];
        int got;
        while ((got = socket.Receive(buffer, sizeof buffer)) > 0) {
        }
        EXPECT_EQ(got, SOCKET_ERROR);
        EXPECT_NE(socket.GetError(), 0);
        EXPECT_NE(socket.GetError(), WSAETIMEDOUT);
        peer.Join();
    }
}

} // namespace
