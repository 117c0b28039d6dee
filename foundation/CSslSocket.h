#pragma once
// A TCP client socket with a TLS layer: implicit TLS from the first byte (Connect) or after a
// plain-text start (plain mode, then StartTls). The server's chain must lead to a root of
// the system's trust store (SSL_CERT_FILE / SSL_CERT_DIR apply) and name the host.
#include "foundation/CTimeOutSocket.h"
#include "platform/SecurityStatus.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class CSslSocket : public CTimeOutSocket {
public:
    CSslSocket();
    ~CSslSocket() override;

    BOOL Create(UINT port = 0, int type = 0, LPCWSTR address = nullptr) override;
    // Whether the TLS layer can be used on this system.
    BOOL LoadSecurityInterface();
    // Connects and starts TLS at once.
    BOOL Connect(LPCWSTR host, UINT port, int timeoutSec = -1) override;
    // FALSE at once when TLS is already active.
    BOOL StartTls(LPCWSTR host);

    // With TLS active: length, or -1 when a record could not be encrypted or sent.
    // Without it: the plain send in plain mode, otherwise 0.
    int Send(const void* data, int length, int flags = 0) override;
    // With TLS active: plaintext bytes, 0 when the peer closed the session, -1 on a
    // transport or decryption failure (status kept). Without it: the plain receive in
    // plain mode, otherwise 0. The buffer is zeroed first.
    int Receive(void* buffer, int length, int flags = 0) override;
    // 1 at once while decrypted bytes wait, otherwise the socket's wait.
    int WaitReadable(int seconds) override;
    // Sends the close notification when TLS is active, then closes.
    void Close() override;

    void SetPlainMode(BOOL plain) { m_plainMode = plain; }
    BOOL IsPlainMode() const { return m_plainMode; }
    BOOL IsTlsActive() const { return m_tlsActive; }

    void SetError(int status);
    int GetError() const { return m_status; }

private:
    BOOL AcquireCredentials();
    BOOL Handshake(const char* host);
    void Shutdown();
    void FreeContext();
    // After an OpenSSL call that did not succeed: waits for what it wants (true: retry)
    // or keeps the failure's status (false).
    bool WaitForRecord(int result, int64_t deadline);
    void KeepFailure(int sslError);

    DWORD m_enabledProtocols = 0;
    int m_status = 0;
    SSL_CTX* m_credentials = nullptr;
    SSL* m_context = nullptr;
    BOOL m_tlsActive = FALSE;
    BOOL m_plainMode = FALSE;
};
