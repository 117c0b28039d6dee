// The tracking id, the tag in the body and the read-receipt address.
#include "foundation/DataFolders.h"
#include "mailui/sending/MessageTracking.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// The id prints Data1, Data2, Data3 and the first four bytes of Data4 in decimal, padded with
// zeros to 8, 4, 5 or fewer digits as they need, never cut.
TEST(MessageTracking, IdIsFourUnsignedNumbersWithMinimumWidths)
{
    // The bytes 01 02 03 04 are read as one little-endian number: 1 + 2*256 + 3*65536 + 4*16777216
    // = 67305985. The largest 32-bit value catches a signed format, which would print -1.
    const GUID guid{4294967295u, 1, 65535, {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}};
    EXPECT_EQ(FormatTrackingId(guid), QStringLiteral("4294967295-0001-65535-67305985"));
    // Short numbers are filled up to 8, 4, 4 and 8 digits, so 12 becomes 0012. The last four
    // bytes, 1 to 4, leave no trace in the id.
    const GUID small{7, 0, 12, {0, 0, 0, 0, 1, 2, 3, 4}};
    EXPECT_EQ(FormatTrackingId(small), QStringLiteral("00000007-0000-0012-00000000"));
    EXPECT_NE(NewTrackingId(), NewTrackingId());
}

TEST(MessageTracking, TagTextsAreWrittenExactly)
{
    const QString page = TrackingInformationPage();
    // The hidden tag asks for img=1 and the footer below for img=0. Both bring their own closing
    // BODY and HTML tags, because they take the place of those of the page.
    EXPECT_EQ(TrackingTagText(TRACK_HIDDEN, QStringLiteral("srv.example"), QStringLiteral("1-2-3-4")),
              QStringLiteral("<!-- Track your messages with CVOnline: ") + page +
                  QStringLiteral(" -->\r\n<img src=\"http://srv.example/CVOnline/mailwatch/mailwatch.php?srmid=1-2-3-4&img=1\" "
                                 "border=\"0\"></BODY></HTML>"));
    EXPECT_EQ(TrackingTagText(TRACK_FOOTER, QStringLiteral("srv.example"), QStringLiteral("1-2-3-4")),
              QStringLiteral("<p><table width=\"100%\" bgcolor=\"#eeeeee\"><tr><td width=\"100%\"><font color=black><a href=\"") +
                  page +
                  QStringLiteral("\"><img src=\"http://srv.example/CVOnline/mailwatch/mailwatch.php?srmid=1-2-3-4&img=0\" "
                                 "border=\"0\" alt=\"CVOnline service\"></a> has notified the sender that this message "
                                 "has been received.</td></tr></table><p>\r\n</BODY></HTML>"));
}

TEST(MessageTracking, TagGoesInAtClosingTagsOfAnyCaseAndSpacingOrAtTheEnd)
{
    // Built with the same arguments as the calls in the loop, so this test depends on where the
    // tag goes and not on its wording.
    const QString tag = TrackingTagText(TRACK_HIDDEN, QStringLiteral("s"), QStringLiteral("id"));
    const struct {
        const char* body;
        const char* before;
        // The last case has two closing pairs and expects a tag at both, so the count is 2.
        int tags;
    } cases[] = {
        {"<HTML><BODY>x</BODY></HTML>", "<HTML><BODY>x", 1},
        {"<html><body>x</body></html>", "<html><body>x", 1},
        {"<html><body>x</Body>\r\n  </hTml >\r\n", "<html><body>x", 1},
        {"<html><body>x</body ></html>tail", "<html><body>x", 1},
        {"<p>no closing tags", "<p>no closing tags", 1},
        {"a</body></html>b</BODY></HTML>", "a", 2},
    };
    for (const auto& c : cases) {
        const QString tagged = InsertTrackingTag(QString::fromLatin1(c.body), TRACK_HIDDEN, QStringLiteral("s"),
                                                 QStringLiteral("id"));
        EXPECT_TRUE(tagged.startsWith(QString::fromLatin1(c.before) + tag)) << c.body;
        // One hidden tag holds this text once, which makes its count the number of tags.
        EXPECT_EQ(tagged.count(QStringLiteral("srmid=id&img=1")), c.tags) << c.body;
    }
}

TEST(MessageTracking, ReceiptAddressOfTheOnlineServiceUsesTheListsMailDomain)
{
    EXPECT_EQ(ReadReceiptAddress(0, QStringLiteral("a@b.example"), QStringLiteral("c@d.example"), QStringLiteral("1")),
              QString());
    // Without a tracking id the online service yields no address, even when another address is
    // given.
    EXPECT_EQ(ReadReceiptAddress(2, QString(), QStringLiteral("c@d.example"), QString()), QString());
    const QString list = QString::fromUtf16(GetUserDataPath()) + QStringLiteral("/Live_update.dat2");
    // With no list file only the part before the domain is checked; the domain then comes from
    // elsewhere.
    QFile::remove(list);
    EXPECT_TRUE(ReadReceiptAddress(2, QString(), QString(), QStringLiteral("9-8-7-6")).startsWith(QStringLiteral("9-8-7-6@")));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[COMMON]\r\nMX_DOMAIN=track.example\r\n");
    file.close();
    // The same call as before the file was written must now see its MX_DOMAIN, so a domain kept
    // from the earlier call would fail here.
    EXPECT_EQ(ReadReceiptAddress(2, QString(), QString(), QStringLiteral("9-8-7-6")), QStringLiteral("9-8-7-6@track.example"));
    QFile::remove(list);
}
} // namespace
