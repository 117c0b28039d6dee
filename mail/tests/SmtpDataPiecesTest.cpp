#include "mail/smtp/SmtpDataPieces.h"

#include <gtest/gtest.h>

// The stuffed stream equals the message with "\r\n." doubled and the end marker, whatever
// piece a doubled dot or the end falls into.
TEST(SmtpDataPieces, StuffsDotsAcrossPieceBorders)
{
    const QString end = QStringLiteral("\r\n\r\n.\r\n");
    const qsizetype piece = SmtpDataPieces::kPieceLength;
    struct Case {
        const char* name;
        QString message;
    } cases[] = {
        {"no dots", QString(5000, u'a')},
        {"dot line", QStringLiteral("a\r\n.b\r\n..c\r\n.")},
        // Stuffed length plus end is an exact multiple of the piece length.
        {"exact multiple", QString(2 * piece - end.size(), u'x')},
        // "\r\n." straddles the first border, and its doubled dot lands on the next piece.
        {"dot at border", QString(piece - 2, u'y') + QStringLiteral("\r\n.z")},
        {"dot ends piece", QString(piece - 3, u'y') + QStringLiteral("\r\n.z")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString expected = c.message;
        expected.replace(QStringLiteral("\r\n."), QStringLiteral("\r\n.."));
        expected += end;
        SmtpDataPieces pieces(c.message);
        EXPECT_EQ(pieces.TotalLength(), expected.size());
        QString joined;
        int count = 0;
        while (!pieces.AtEnd()) {
            const QString next = pieces.Next();
            ASSERT_FALSE(next.isEmpty());
            ASSERT_LE(next.size(), piece);
            joined += next;
            ++count;
            EXPECT_EQ(pieces.Produced(), joined.size());
        }
        EXPECT_EQ(joined, expected);
        EXPECT_EQ(count, (expected.size() + piece - 1) / piece);
    }
}
