#pragma once
#include "testsupport/ChildProcess.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>

class TestCertificates;

// Debian's dovecot serving POP3 (with STLS) and POP3 over TLS on free loopback ports, from
// a throwaway configuration and Maildirs under its own folder. Users log in with PLAIN,
// LOGIN, USER/PASS or CRAM-MD5. Start once per test program; the destructor stops it.
class DovecotServer {
public:
    DovecotServer() = default;
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Before Start.
    void AddUser(const std::string& user, const std::string& password);
    // Writes the configuration and starts the server with the certificate for "localhost";
    // false with the reason in LogText() when it did not come up.
    bool Start(const TestCertificates& certificates);
    void Stop();

    uint16_t Pop3Port() const { return m_pop3Port; }
    uint16_t Pop3sPort() const { return m_pop3sPort; }
    // The user's Maildir (with new/, cur/ and tmp/).
    std::string Maildir(const std::string& user) const;
    // Puts one message into the user's new/ folder, after every earlier one; returns its
    // file path.
    std::string Deliver(const std::string& user, const std::string& message);
    // Removes every message of the user.
    void ClearMailbox(const std::string& user);
    std::string Folder() const { return m_folder; }
    std::string LogText() const;

private:
    bool WriteConfiguration(const TestCertificates& certificates);
    void HandToMailUser(const std::string& path) const;

    std::map<std::string, std::string> m_users;
    std::string m_folder;
    uint16_t m_pop3Port = 0;
    uint16_t m_pop3sPort = 0;
    unsigned m_delivered = 0;
    std::minstd_rand m_names; // fixed seed: the same names every run
    ChildProcess m_process;
};
