// What a forward rule sends of a message: the excerpt around the rule's text, then the cut
// or split to the device's length.
#include "mail/filters/FilterActionSender.h"

#include <gtest/gtest.h>

namespace {

// When there is no excerpt to make (excerpt off, an empty search text, a text that isn't found),
// the whole body comes back instead of an empty message.
TEST(ForwardedText, ExcerptAroundTheRulesText)
{
    const QString body = QStringLiteral("Dear customer, your ORDER 12345 has shipped. Track order 12345 online.");
    // Two blocks with the match in the middle and ten characters on each side, so windows of 10
    // end exactly at the blocks' edges and the 40 dashes between them give way to the "..." line.
    const QString far = QStringLiteral("0123456789ORDERabcdefghij") + QString(40, u'-') +
                        QStringLiteral("0123456789orderabcdefghij");
    struct Case {
        const char* name;
        QString body;
        BOOL excerpt;
        // Characters kept around the match, held to 5..9999 and then to the body's ends: 5 and 6
        // give "your " and " 12345", while 0 and -3 both become 5 and give "your " and " 1234".
        int before, after;
        QString find;
        BOOL caseSensitive, all;
        QString expected;
    } cases[] = {
        {"excerpt off", body, FALSE, 5, 5, "ORDER", FALSE, FALSE, body},
        {"empty text", body, TRUE, 5, 5, "", FALSE, FALSE, body},
        {"text not in the body", body, TRUE, 5, 5, "invoice", FALSE, TRUE, body},
        {"first occurrence, any case", body, TRUE, 5, 6, "order", FALSE, FALSE, "your ORDER 12345"},
        {"with case", body, TRUE, 6, 6, "order", TRUE, FALSE, "Track order 12345"},
        {"with case, not found", body, TRUE, 5, 5, "Order", TRUE, FALSE, body},
        {"window clipped at both ends", "ORDER", TRUE, 100, 100, "order", FALSE, FALSE, "ORDER"},
        {"lengths below 5 count as 5", body, TRUE, 0, -3, "ORDER", FALSE, FALSE, "your ORDER 1234"},
        {"lengths above 9999 count as 9999", body, TRUE, 20000, 20000, "ORDER", FALSE, FALSE, body},
        {"all occurrences, apart", far, TRUE, 10, 10, "order", FALSE, TRUE,
         "0123456789ORDERabcdefghij\n...\n0123456789orderabcdefghij"},
        {"all occurrences, only with case", far, TRUE, 10, 10, "order", TRUE, TRUE, "0123456789orderabcdefghij"},
        {"windows that meet are joined", "aaaaaXbbbbbXccccc", TRUE, 5, 5, "x", FALSE, TRUE, "aaaaaXbbbbbXccccc"},
        {"first only stops after one", "aaaaaXbbbbbbbbbbbbbbbbXccccc", TRUE, 5, 5, "X", FALSE, FALSE, "aaaaaXbbbbb"},
    };
    // In the joined row the windows cover characters 0-10 and 6-16; the five b's lie in both and
    // come out once.
    for (const Case& c : cases)
        EXPECT_EQ(ExcerptForwardedText(c.body, c.excerpt, c.before, c.after, c.find, c.caseSensitive, c.all),
                  c.expected)
            << c.name;
}

TEST(ForwardedText, SplitOrCutToTheDevicesLength)
{
    const QString text = QStringLiteral("abcdefghij");
    struct Case {
        int maxLength;
        BOOL split;
        // 0 means no limit, here and for maxLength. Ten characters at 4 a part give 4 + 4 + 2;
        // with two parts at most, "ij" is dropped.
        int maxParts;
        QStringList expected;
    } cases[] = {
        {0, TRUE, 0, {"abcdefghij"}},
        {10, TRUE, 0, {"abcdefghij"}},
        {4, FALSE, 0, {"abcd"}},
        {4, TRUE, 0, {"abcd", "efgh", "ij"}},
        {4, TRUE, 2, {"abcd", "efgh"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitForwardedText(text, c.maxLength, c.split, c.maxParts), c.expected)
            << c.maxLength << " " << c.split << " " << c.maxParts;
}

} // namespace
