#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct bio_st BIO;

// A scripted TLS server on a loopback port for the faults a real server does not produce
// (a greeting in the handshake's last flight, a close in the middle of a record, garbage).
// It keeps the TLS records it makes until Flush sends them, so a script decides exactly
// which bytes leave in which write.
class TlsTestPeer {
public:
    // maxVersion: 0 for the library's highest, else e.g. TLS1_2_VERSION.
    TlsTestPeer(const std::string& certificate, const std::string& key, int maxVersion = 0);
    ~TlsTestPeer();
    TlsTestPeer(const TlsTestPeer&) = delete;
    TlsTestPeer& operator=(const TlsTestPeer&) = delete;

    uint16_t Port() const { return m_port; }
    // Accepts one connection and runs the script on a thread of its own.
    void Serve(std::function<void(TlsTestPeer&)> script);
    void Join();

    // Script steps.
    bool Handshake();                       // leaves the server's last flight unsent
    void Write(const std::string& plaintext); // makes records, not yet sent
    std::string TakeRecords();              // the records made and not sent
    bool Flush();
    bool SendRaw(const std::string& bytes);
    std::string Read();                     // plaintext of the next record(s); "" at the end
    std::string ReadRaw();                  // bytes as they come, "" at the end
    void SendCloseNotify();
    void CloseConnection();

private:
    bool Receive();

    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    BIO* m_in = nullptr;
    BIO* m_out = nullptr;
    int m_listener = -1;
    int m_connection = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};
