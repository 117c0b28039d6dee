#pragma once
#include "testsupport/ChildProcess.h"

#include <cstdint>
#include <string>
#include <vector>

class TestCertificates;

// Debian's exim in the foreground on a free loopback port, from a throwaway configuration:
// EHLO with STARTTLS (certificate for "localhost") on one port, TLS from the first byte with
// the same certificate on another, AUTH LOGIN, PLAIN and CRAM-MD5 for one user, and every
// accepted message delivered into one Maildir that the test reads.
// Start once per test program; the destructor stops it.
class SmtpTestServer {
public:
    SmtpTestServer() = default;
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // Before Start. With requireAuth, recipients are refused until the client logged in.
    void SetUser(const std::string& user, const std::string& password);
    void SetRequireAuth(bool requireAuth) { m_requireAuth = requireAuth; }
    // Before Start: RCPT TO for this address is refused with 550.
    void SetRefusedRecipient(const std::string& address) { m_refusedRecipient = address; }
    // Before Start: listen on this loopback address and port (25 for mail handed over as
    // from one server to another, which needs root) instead of a free port of 127.0.0.1.
    void SetListenAddress(const std::string& address, uint16_t port)
    {
        m_address = address;
        m_fixedPort = port;
    }

    // false with the reason in LogText() when it did not come up.
    bool Start(const TestCertificates& certificates);
    void Stop();

    uint16_t Port() const { return m_port; }
    // The port that starts TLS at once, before the greeting.
    uint16_t TlsPort() const { return m_tlsPort; }
    std::string Maildir() const { return m_folder + "/maildir"; }
    // The full text of every delivered message (exim adds Received and Return-path lines),
    // oldest first; waits up to timeoutMs for at least minimum of them.
    std::vector<std::string> DeliveredMessages(size_t minimum = 0, int timeoutMs = 5000) const;
    std::string Folder() const { return m_folder; }
    std::string LogText() const;

private:
    bool WriteConfiguration();

    std::string m_user = "sender";
    std::string m_password = "secret";
    bool m_requireAuth = false;
    std::string m_refusedRecipient;
    std::string m_address = "127.0.0.1";
    uint16_t m_fixedPort = 0;
    std::string m_folder;
    uint16_t m_port = 0;
    uint16_t m_tlsPort = 0;
    ChildProcess m_process;
};
