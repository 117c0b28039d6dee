#pragma once
// Reads whole SMTP replies (RFC 5321 4.2): every "NNN-" line up to the "NNN " line, however
// the server's bytes are split across receives. Bytes after a reply wait for the next one.
#include <string>

class CTimeOutSocket;

class SmtpReplyReader {
public:
    explicit SmtpReplyReader(CTimeOutSocket& socket) : m_socket(socket) {}

    // true with the whole reply (its lines with their CR LF); false when the socket failed
    // (WSAGetLastError tells why; 0 when the server closed the connection) or the reply grew
    // past the limit; reply then holds what arrived.
    bool Read(std::string& reply);
    // Bytes received that belong to no reply yet.
    bool HasPending() const { return !m_pending.empty(); }
    void DiscardPending() { m_pending.clear(); }

    // Longest reply accepted.
    static constexpr size_t kMaxReply = 64 * 1024;

private:
    // Length of the first whole reply in m_pending, or 0 while it is incomplete.
    size_t WholeReplyLength() const;

    CTimeOutSocket& m_socket;
    std::string m_pending;
};
