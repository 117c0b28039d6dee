/*
 * Cuts the server's byte stream into whole SMTP replies. Read receives until WholeReplyLength
 * finds a complete reply at the front of m_pending, hands that out and keeps the rest for the next
 * call.
 */
#include "mail/smtp/SmtpReplyReader.h"

#include "foundation/CTimeOutSocket.h"

namespace {
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

size_t SmtpReplyReader::WholeReplyLength() const
{
    // With "250-a\r\n250 b\r\n" the first line moves start to 7, and the second ends the reply at
    // length 14.
    size_t start = 0;
    for (;;) {
        const size_t end = m_pending.find('\n', start);
        if (end == std::string::npos)
            return 0;
        // A line "NNN-text" continues the reply; any other line ends it.
        const bool continues = end - start >= 4 && IsDigit(m_pending[start]) && IsDigit(m_pending[start + 1]) &&
                               IsDigit(m_pending[start + 2]) && m_pending[start + 3] == '-';
        start = end + 1;
        if (!continues)
            return start;
    }
}

bool SmtpReplyReader::Read(std::string& reply)
{
    char buffer[4096];
    size_t length;
    while ((length = WholeReplyLength()) == 0) {
        if (m_pending.size() > kMaxReply) {
            reply.swap(m_pending);
            m_pending.clear();
            WSASetLastError(WSAEMSGSIZE);
            return false;
        }
        // A closed connection sets no error, so clearing the old one lets callers tell it (0) from
        // a failed receive.
        WSASetLastError(0);
        const int got = m_socket.Receive(buffer, sizeof buffer);
        if (got <= 0) {
            reply.swap(m_pending);
            m_pending.clear();
            return false;
        }
        m_pending.append(buffer, size_t(got));
    }
    reply.assign(m_pending, 0, length);
    m_pending.erase(0, length);
    return true;
}
