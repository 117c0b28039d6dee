/*
 * Runs a TLS client session over the non-blocking descriptor of the base socket. After Create and
 * a TCP connect, StartTls gets the long-lived OpenSSL context and Handshake makes a new session
 * object for the connection. While TLS is active, Send and Receive go through that session;
 * otherwise they reach the base class only in plain mode. Connect, read and write attempts that
 * cannot finish go to WaitForRecord, which waits for the socket so that the caller can retry, or
 * turns the failure into a status. SetError stores that status and mirrors it as the WSA error.
 */
#include "foundation/CSslSocket.h"

#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <poll.h>

namespace {

// Folds OpenSSL's verify codes into four statuses: wrong name, no trusted root, outside the
// validity period, and SEC_E_CERT_UNKNOWN for the rest, such as a revoked certificate.
SECURITY_STATUS StatusFromVerifyResult(long result)
{
    switch (result) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return SEC_E_WRONG_PRINCIPAL;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
        return SEC_E_UNTRUSTED_ROOT;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return SEC_E_CERT_EXPIRED;
    default:
        return SEC_E_CERT_UNKNOWN;
    }
}

} // namespace

CSslSocket::CSslSocket() = default;

// Sends no close notification; an orderly end needs Close before destruction.
CSslSocket::~CSslSocket()
{
    FreeContext();
    if (m_credentials)
        SSL_CTX_free(m_credentials);
}

void CSslSocket::SetError(int status)
{
    m_status = status;
    WSASetLastError(status);
}

BOOL CSslSocket::LoadSecurityInterface()
{
    // OpenSSL writes to the socket with write(); a peer that is gone must give an error,
    // not end the program.
    static const bool ignoresBrokenPipe = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    // The static initialiser runs once per process, so a failed signal() call is remembered and
    // fails every later call too.
    if (!ignoresBrokenPipe || OPENSSL_init_ssl(0, nullptr) != 1) {
        SetError(SEC_E_INTERNAL_ERROR);
        return FALSE;
    }
    return TRUE;
}

BOOL CSslSocket::Create(UINT port, int type, LPCWSTR address)
{
    if (!CTimeOutSocket::Create(port, type, address)) {
        SetError(WSAGetLastError());
        return FALSE;
    }
    return LoadSecurityInterface();
}

BOOL CSslSocket::Connect(LPCWSTR host, UINT port, int timeoutSec)
{
    if (!ConnectHost(host, port, timeoutSec)) {
        SetError(WSAGetLastError());
        return FALSE;
    }
    // timeoutSec does not reach the handshake: ConnectHost has put the socket's own time-out back
    // by now, and Handshake takes its deadline from that.
    return StartTls(host);
}

BOOL CSslSocket::AcquireCredentials()
{
    if (m_credentials)
        return TRUE;
    m_credentials = SSL_CTX_new(TLS_client_method());
    if (!m_credentials || SSL_CTX_set_default_verify_paths(m_credentials) != 1) {
        SetError(SEC_E_NO_CREDENTIALS);
        return FALSE;
    }
    // Without this mode a client handshake completes even when the chain or name check fails. With
    // it SSL_connect fails and leaves the reason for KeepFailure to read.
    SSL_CTX_set_verify(m_credentials, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_min_proto_version(m_credentials, TLS1_2_VERSION);
    SSL_CTX_set_mode(m_credentials, SSL_MODE_AUTO_RETRY);
    return TRUE;
}

BOOL CSslSocket::StartTls(LPCWSTR host)
{
    if (m_tlsActive)
        return FALSE;
    if (!AcquireCredentials())
        return FALSE;
    // A null host becomes an empty name, which Handshake refuses with SEC_E_WRONG_PRINCIPAL, since
    // there would be nothing to compare the certificate with.
    const std::string name = QString::fromUtf16(host ? host : u"").toStdString();
    // Set only after a complete handshake, because KeepFailure uses the flag to tell a handshake
    // failure from one in a running session.
    if (Handshake(name.c_str()))
        m_tlsActive = TRUE;
    return m_tlsActive;
}

void CSslSocket::FreeContext()
{
    if (m_context) {
        // SSL_set_fd does not hand over ownership of the descriptor, so the socket stays open here
        // and is closed by the base class.
        SSL_free(m_context);
        m_context = nullptr;
    }
}

void CSslSocket::KeepFailure(int sslError)
{
    // Taken before the queue is cleared below; the reason code is needed afterwards to recognise
    // an unexpected end of stream.
    const unsigned long queued = ERR_peek_last_error();
    // The verify result goes first during a handshake: a rejected certificate also arrives as
    // SSL_ERROR_SSL and would otherwise be reported as SEC_E_ILLEGAL_MESSAGE. An expired one thus
    // gives SEC_E_CERT_EXPIRED.
    if (sslError == SSL_ERROR_SSL && m_context && !m_tlsActive) {
        const long verify = SSL_get_verify_result(m_context);
        if (verify != X509_V_OK) {
            ERR_clear_error();
            SetError(StatusFromVerifyResult(verify));
            return;
        }
    }
    ERR_clear_error();
    // Depending on its release, OpenSSL reports a peer that drops the connection without a close
    // notification in either of these two forms. Handshake, Send and Receive zero errno before
    // each attempt, so a 0 there means the stream ended without a system error.
    if (sslError == SSL_ERROR_SYSCALL || (sslError == SSL_ERROR_SSL && ERR_GET_REASON(queued) == SSL_R_UNEXPECTED_EOF_WHILE_READING)) {
        // The connection ended under the record layer.
        if (!m_tlsActive)
            SetError(errno ? WSAErrorFromErrno(errno) : ERROR_VC_DISCONNECTED);
        else
            SetError(errno ? WSAErrorFromErrno(errno) : SEC_E_INCOMPLETE_MESSAGE);
        return;
    }
    if (sslError == SSL_ERROR_SSL) {
        if (!m_tlsActive)
            SetError(SEC_E_ILLEGAL_MESSAGE);
        else
            SetError(SEC_E_DECRYPT_FAILURE);
        return;
    }
    SetError(SEC_E_INTERNAL_ERROR);
}

// The direction to wait for comes from OpenSSL and not from the caller, because a write may first
// have to read a protocol message and a read may have to write one. SSL_get_error has to come
// directly after the failed call, as it also looks at the thread's error queue.
bool CSslSocket::WaitForRecord(int result, int64_t deadline)
{
    const int sslError = SSL_get_error(m_context, result);
    if (sslError == SSL_ERROR_WANT_READ || sslError == SSL_ERROR_WANT_WRITE) {
        if (WaitFor(sslError == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline) == 1)
            return true;
        SetError(WSAGetLastError());
        return false;
    }
    KeepFailure(sslError);
    return false;
}

BOOL CSslSocket::Handshake(const char* host)
{
    BlockingCall call(*this);
    if (!call.Entered()) {
        SetError(WSAEINPROGRESS);
        return FALSE;
    }
    FreeContext();
    // An old entry left in the queue could make SSL_get_error misjudge the first SSL_connect.
    ERR_clear_error();
    m_context = SSL_new(m_credentials);
    if (!m_context || SSL_set_fd(m_context, Handle()) != 1) {
        SetError(SEC_E_INSUFFICIENT_MEMORY);
        FreeContext();
        return FALSE;
    }
    in_addr literal{};
    const bool isAddress = inet_pton(AF_INET, host, &literal) == 1;
    X509_VERIFY_PARAM* param = SSL_get0_param(m_context);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // A dotted address is matched against the certificate's IP entries and sent without a server
    // name, since that TLS extension carries host names only. A host name is both sent and set as
    // the name to match.
    const bool named = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(param, host) == 1
                                 : (SSL_set_tlsext_host_name(m_context, host) == 1 && SSL_set1_host(m_context, host) == 1);
    if (!*host || !named) {
        SetError(SEC_E_WRONG_PRINCIPAL);
        FreeContext();
        return FALSE;
    }
    // One deadline spans all round trips of the handshake, so a slow peer cannot extend it message
    // by message.
    const int64_t deadline = DeadlineFromNow(GetTimeoutMs());
    for (;;) {
        if (!CheckCancel()) {
            SetError(WSAEINTR);
            FreeContext();
            return FALSE;
        }
        errno = 0;
        const int result = SSL_connect(m_context);
        if (result == 1)
            return TRUE;
        if (!WaitForRecord(result, deadline)) {
            FreeContext();
            return FALSE;
        }
    }
}

int CSslSocket::Send(const void* data, int length, int flags)
{
    // The base call must come before the BlockingCall below: it claims the socket itself and would
    // be refused if this method already held it.
    if (!m_tlsActive)
        return m_plainMode ? CTimeOutSocket::Send(data, length, flags) : 0;
    BlockingCall call(*this);
    if (!call.Entered())
        return 0;
    const char* next = static_cast<const char*>(data);
    int left = length;
    while (left > 0) {
        // Each record has its own time-out; a record that can not go out whole is a failure
        // of the session, never skipped.
        const int64_t deadline = DeadlineFromNow(GetTimeoutMs());
        for (;;) {
            if (!CheckCancel()) {
                SetError(WSAEINTR);
                return SOCKET_ERROR;
            }
            errno = 0;
            // OpenSSL expects a retried write to repeat the same buffer and length, so next and
            // left move only after a success.
            const int sent = SSL_write(m_context, next, left);
            if (sent > 0) {
                next += sent;
                left -= sent;
                break;
            }
            if (!WaitForRecord(sent, deadline))
                return SOCKET_ERROR;
        }
    }
    return length;
}

int CSslSocket::Receive(void* buffer, int length, int flags)
{
    if (length > 0)
        std::memset(buffer, 0, size_t(length));
    if (!m_tlsActive)
        return m_plainMode ? CTimeOutSocket::Receive(buffer, length, flags) : 0;
    if (length <= 0)
        return 0;
    BlockingCall call(*this);
    if (!call.Entered())
        return 0;
    const int64_t deadline = DeadlineFromNow(GetTimeoutMs());
    for (;;) {
        // Bytes already decrypted are still delivered after a cancel; the cancel takes effect once
        // the session has none left.
        if (SSL_pending(m_context) == 0 && !CheckCancel()) {
            SetError(WSAEINTR);
            return SOCKET_ERROR;
        }
        errno = 0;
        const int got = SSL_read(m_context, buffer, length);
        if (got > 0)
            return got;
        const int sslError = SSL_get_error(m_context, got);
        // An orderly close is sorted out before WaitForRecord, which would record it as an
        // internal error.
        if (sslError == SSL_ERROR_ZERO_RETURN)
            return 0;
        if (!WaitForRecord(got, deadline))
            return SOCKET_ERROR;
    }
}

int CSslSocket::WaitReadable(int seconds)
{
    // Polling cannot see these bytes, as they have left the kernel. If a 10000-byte record is read
    // with a 4096-byte buffer, 5904 bytes stay pending and the next two reads are served from
    // them.
    if (m_tlsActive && SSL_pending(m_context) > 0)
        return 1;
    return CTimeOutSocket::WaitReadable(seconds);
}

void CSslSocket::Shutdown()
{
    m_tlsActive = FALSE;
    ERR_clear_error();
    // One try: the close notification is a courtesy and must not hold up closing.
    const int result = SSL_shutdown(m_context);
    // A result of 0 means the notification went out and the peer's has not come yet, which is
    // enough here.
    if (result < 0) {
        const int sslError = SSL_get_error(m_context, result);
        if (sslError != SSL_ERROR_WANT_WRITE && sslError != SSL_ERROR_WANT_READ)
            KeepFailure(sslError);
    }
    FreeContext();
}

void CSslSocket::Close()
{
    // The notification needs the descriptor, so it precedes the base Close. CTimeOutSocket::Create
    // also gets here through the virtual call, which ends an old session before the object is
    // reused.
    if (m_tlsActive)
        Shutdown();
    FreeContext();
    CTimeOutSocket::Close();
}
