/*
 * Produces the SMTP DATA stream in pieces and doubles dots at line starts on the way. The
 * constructor computes the total length, and Next walks through the message and then the end
 * marker, keeping its place between calls. The object only refers to the caller's message, which
 * must stay alive and unchanged until the last piece.
 */
#include "mail/smtp/SmtpDataPieces.h"

namespace {
const QString kEnd = QStringLiteral("\r\n\r\n.\r\n");
}

SmtpDataPieces::SmtpDataPieces(const QString& message) : m_message(message)
{
    // Each stuffed dot adds one character: "a\r\n.b" has 5, so the total is 5 + 1 + 7 = 13.
    m_total = message.size() + message.count(u"\r\n.") + kEnd.size();
    m_nextDot = message.indexOf(u"\r\n.");
}

QString SmtpDataPieces::Next()
{
    QString piece;
    piece.reserve(kPieceLength);
    while (piece.size() < kPieceLength && !m_inEnd) {
        if (m_pendingDot) {
            piece += u'.';
            m_pendingDot = false;
        } else if (m_position < m_message.size()) {
            // Copy up to the next dot that starts a line (which is then doubled), or as much
            // as fits.
            const qsizetype room = kPieceLength - piece.size();
            // The search runs again only once the found dot is copied: a piece may end inside
            // "\r\n.", and a search from there would miss it.
            if (m_nextDot != -1 && m_nextDot + 3 <= m_position)
                m_nextDot = m_message.indexOf(u"\r\n.", m_position);
            const qsizetype dot = m_nextDot;
            const qsizetype stop = dot < 0 ? m_message.size() : dot + 3;
            const qsizetype take = qMin(room, stop - m_position);
            piece += QStringView(m_message).mid(m_position, take);
            m_position += take;
            m_pendingDot = dot >= 0 && m_position == stop;
        } else {
            m_inEnd = true;
            m_position = 0;
        }
    }
    if (m_inEnd) {
        const qsizetype take = qMin(kPieceLength - piece.size(), kEnd.size() - m_position);
        piece += QStringView(kEnd).mid(m_position, take);
        m_position += take;
    }
    m_produced += piece.size();
    return piece;
}
