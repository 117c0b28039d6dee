#pragma once
// The DATA stream of one message, cut into pieces of at most kPieceLength characters: the
// message with every "\r\n." turned into "\r\n.." and the end "\r\n\r\n.\r\n" appended.
// The stuffed stream is made piece by piece, so a large message is never copied whole.
#include <QString>

class SmtpDataPieces {
public:
    static constexpr qsizetype kPieceLength = 2048;

    explicit SmtpDataPieces(const QString& message);

    // Characters of the whole stuffed stream, end included.
    qint64 TotalLength() const { return m_total; }
    // Characters handed out so far.
    qint64 Produced() const { return m_produced; }
    bool AtEnd() const { return m_produced == m_total; }
    // The next piece (empty at the end).
    QString Next();

private:
    const QString& m_message;
    qint64 m_total = 0;
    qint64 m_produced = 0;
    qsizetype m_position = 0;  // in m_message, then in the end marker
    bool m_inEnd = false;      // the message is done; the end marker follows
    qsizetype m_nextDot = -1;  // the next "\r\n." whose dot is not written yet (-1: none)
    bool m_pendingDot = false;  // a stuffing dot still to be written
};
