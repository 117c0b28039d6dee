/*
 * Turns a numeric socket or TLS error code into a fixed English sentence. The sentences live in
 * one table that is searched from the top, and the operating system is never asked, so the wording
 * does not change with the language of the system. Some entries are worded for a mail dialogue
 * rather than for the general meaning of their code.
 */
#include "mail/smtp/SmtpSession.h"

#include "platform/SecurityStatus.h"
#include "platform/WinSock.h"

// Depends on nothing but its argument and keeps no state. WSAECONNREFUSED, for example, runs down
// the table to its own entry and returns that sentence, while 0 matches no entry and falls through
// to the empty string.
QString GetSystemErrorText(int errorCode)
{
    // One signed int holds both families: Winsock codes are positive, while the SEC_E codes are
    // HRESULT failures and therefore negative, so the two cannot collide.
    struct Entry {
        int code;
        const char* text;
    };
    // If a code were entered twice, the first entry would win; otherwise the order is free.
    static const Entry kTexts[] = {
        {WSAEINTR, "A blocking operation was interrupted (cancelled)."},
        {WSAEACCES, "An attempt was made to access a socket in a way forbidden by its access permissions."},
        {WSAEINVAL, "An invalid argument was supplied."},
        {WSAEMFILE, "Too many open sockets."},
        {WSAEWOULDBLOCK, "A non-blocking socket operation could not be completed immediately."},
        {WSAEINPROGRESS, "A blocking operation is currently executing."},
        {WSAENOTSOCK, "An operation was attempted on something that is not a socket."},
        {WSAEMSGSIZE, "The server sent a reply longer than the limit."},
        {WSAEADDRNOTAVAIL, "The requested address is not valid in its context."},
        {WSAENETDOWN, "A socket operation encountered a dead network."},
        {WSAENETUNREACH, "A socket operation was attempted to an unreachable network."},
        {WSAECONNABORTED, "An established connection was aborted by the software in your host machine."},
        {WSAECONNRESET, "An existing connection was forcibly closed by the remote host."},
        {WSAENOBUFS, "No buffer space is available for the socket operation."},
        {WSAENOTCONN, "The socket is not connected."},
        {WSAESHUTDOWN, "The connection has been shut down."},
        {WSAETIMEDOUT, "A connection attempt failed because the connected party did not properly respond after a "
                       "period of time, or the connected host has failed to respond."},
        {WSAECONNREFUSED, "No connection could be made because the target machine actively refused it."},
        {WSAEHOSTUNREACH, "A socket operation was attempted to an unreachable host."},
        {WSAHOST_NOT_FOUND, "No such host is known."},
        {WSATRY_AGAIN, "The host name could not be looked up now; try again later."},
        {SEC_E_INTERNAL_ERROR, "The TLS layer could not be used."},
        {SEC_E_NO_CREDENTIALS, "No TLS credentials are available."},
        {SEC_E_INCOMPLETE_MESSAGE, "The TLS connection ended before the record was complete."},
        {SEC_E_WRONG_PRINCIPAL, "The server's certificate is for another host name."},
        {SEC_E_UNTRUSTED_ROOT, "The server's certificate chain is not trusted."},
        {SEC_E_ILLEGAL_MESSAGE, "The server sent a TLS message that is not valid."},
        {SEC_E_CERT_UNKNOWN, "The server's certificate could not be checked."},
        {SEC_E_CERT_EXPIRED, "The server's certificate has expired or is not valid yet."},
        {SEC_E_DECRYPT_FAILURE, "A TLS record could not be decrypted."},
        {ERROR_VC_DISCONNECTED, "The connection ended during the TLS handshake."},
        {SEC_E_ALGORITHM_MISMATCH, "The client and the server share no TLS protocol or cipher."},
    };
    // The texts must stay within Latin-1, because each byte becomes one character here; UTF-8
    // sequences would come out garbled.
    for (const Entry& entry : kTexts)
        if (entry.code == errorCode)
            return QString::fromLatin1(entry.text);
    return QString();
}
