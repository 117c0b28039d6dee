/*
 * Plays the server side of TLS with OpenSSL working on two memory BIOs instead of the socket.
 * Receive moves bytes from the socket into m_in, and the records OpenSSL makes pile up in m_out
 * until TakeRecords or Flush empties it. Serve accepts one connection on a worker thread and runs
 * the script there; the script steps share the connection's state without a lock, so they belong
 * on that thread. The listener is open from the constructor on, so a client may connect before
 * Serve is called.
 */
#include "testsupport/TlsTestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

TlsTestPeer::TlsTestPeer(const std::string& certificate, const std::string& key, int maxVersion)
{
    m_context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(m_context, certificate.c_str());
    SSL_CTX_use_PrivateKey_file(m_context, key.c_str(), SSL_FILETYPE_PEM);
    if (maxVersion)
        SSL_CTX_set_max_proto_version(m_context, maxVersion);
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in address is still zero, which makes the system pick a free one; getsockname reads
    // it back below.
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 4);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
}

TlsTestPeer::~TlsTestPeer()
{
    // The script's thread uses the listener and the context, so it has to end before they are
    // released.
    Join();
    close(m_listener);
    SSL_CTX_free(m_context);
}

void TlsTestPeer::Serve(std::function<void(TlsTestPeer&)> script)
{
    // The script is captured by copy because the thread outlives this call and its argument.
    m_thread = std::thread([this, script] {
        m_connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int on = 1;
        // Turns off Nagle's algorithm, which could hold back a small write and merge it with the
        // next one, blurring the split the script chose.
        setsockopt(m_connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        m_ssl = SSL_new(m_context);
        m_in = BIO_new(BIO_s_mem());
        m_out = BIO_new(BIO_s_mem());
        // m_ssl owns both BIOs from here on, and SSL_free releases them with it; m_in and m_out
        // must not be freed separately or used after CloseConnection.
        SSL_set_bio(m_ssl, m_in, m_out);
        SSL_set_accept_state(m_ssl);
        script(*this);
        CloseConnection();
    });
}

void TlsTestPeer::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TlsTestPeer::SendCloseNotify()
{
    // This puts the close alert into m_out; it reaches the client with the Flush.
    SSL_shutdown(m_ssl);
    Flush();
}

void TlsTestPeer::CloseConnection()
{
    // Serve calls this again after the script, which may have closed the connection itself, so the
    // members are reset and checked.
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_connection >= 0) {
        close(m_connection);
        m_connection = -1;
    }
    ERR_clear_error();
}

bool TlsTestPeer::SendRaw(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result instead of a
        // SIGPIPE that would end the test program. send may take part of the bytes, hence the
        // loop.
        const ssize_t sent = send(m_connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += size_t(sent);
    }
    return true;
}

std::string TlsTestPeer::TakeRecords()
{
    std::string bytes(size_t(BIO_ctrl_pending(m_out)), '\0');
    if (!bytes.empty())
        BIO_read(m_out, bytes.data(), int(bytes.size()));
    return bytes;
}

bool TlsTestPeer::Flush()
{
    return SendRaw(TakeRecords());
}

bool TlsTestPeer::Receive()
{
    char buffer[65536];
    const ssize_t got = recv(m_connection, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    BIO_write(m_in, buffer, int(got));
    return true;
}

bool TlsTestPeer::Handshake()
{
    for (;;) {
        const int result = SSL_do_handshake(m_ssl);
        if (result == 1)
            return true;
        // WANT_READ means that OpenSSL needs bytes from the client. What it has produced must go
        // out first, or both sides would wait for each other. On success the loop returns without
        // a Flush, so a script can add Write's records to the last flight and send both together.
        if (SSL_get_error(m_ssl, result) != SSL_ERROR_WANT_READ)
            return false;
        if (!Flush() || !Receive())
            return false;
    }
}

void TlsTestPeer::Write(const std::string& plaintext)
{
    size_t done = 0;
    while (done < plaintext.size()) {
        const int written = SSL_write(m_ssl, plaintext.data() + done, int(plaintext.size() - done));
        if (written <= 0)
            return;
        done += size_t(written);
    }
}

std::string TlsTestPeer::Read()
{
    char buffer[16384];
    for (;;) {
        const int got = SSL_read(m_ssl, buffer, sizeof buffer);
        if (got > 0)
            return std::string(buffer, size_t(got));
        // A close alert, a TLS error and, below, a closed socket all end in the same empty string.
        if (SSL_get_error(m_ssl, got) != SSL_ERROR_WANT_READ)
            return {};
        Flush(); // session tickets and the like
        if (!Receive())
            return {};
    }
}

std::string TlsTestPeer::ReadRaw()
{
    // These bytes bypass m_in, so OpenSSL does not see them and a later Read cannot decrypt them.
    char buffer[65536];
    const ssize_t got = recv(m_connection, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, size_t(got)) : std::string();
}
