// The texts a finished run shows: the background balloon within its line budget and the
// wizard's HTML page, and the rule that makes a fetched text the maker's message.
#include "upgrade/wizard/CustomMessage.h"
#include "upgrade/wizard/UpdateSummary.h"

#include "foundation/CLang.h"
#include "foundation/SystemColors.h"
#include "testsupport/DialogTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace LiveUpdate;

namespace {
// Loads the English language file before each test, because the expected texts contain its lines
// word for word.
class Summary : public testing::Test {
protected:
    void SetUp() override
    {
        DialogTest::Prepare();
        ASSERT_TRUE(GetAppLang().Load(QStringLiteral(CALVORO_ENGLISH_LAN)));
    }

    static CUpdateData Entry(const QString& name, const QString& description, const QString& whatsNew)
    {
        CUpdateData entry;
        entry.name = name;
        entry.description = description;
        entry.whatsNew = whatsNew;
        return entry;
    }
    // Numbered entries whose what's-new text is a single line, so each adds exactly three line
    // breaks to the balloon: after the name, after the text and one blank line.
    static CUpdateDataArray Entries(int count)
    {
        CUpdateDataArray entries;
        for (int i = 1; i <= count; ++i)
            entries.append(Entry(u"File%1.dll"_qs.arg(i), u"Module %1"_qs.arg(i), u"Faster."_qs));
        return entries;
    }
};

TEST_F(Summary, BalloonKeepsToTheLinesTheScreenHasRoomFor)
{
    // Both sides of each limit: 499 and 500 pixels, then 649 and 650.
    EXPECT_EQ(UpdateSummary::BalloonLineBudget(499), 20);
    EXPECT_EQ(UpdateSummary::BalloonLineBudget(500), 30);
    EXPECT_EQ(UpdateSummary::BalloonLineBudget(649), 30);
    EXPECT_EQ(UpdateSummary::BalloonLineBudget(650), 45);

    // The header holds 5 line breaks (one inside line 1450), each entry 3: entries go in
    // while fewer than 30 are there, so the ninth is the last; three ".." follow.
    const QString text = UpdateSummary::BalloonText(Entries(12), 600);
    EXPECT_TRUE(text.contains(u"9) File9.dll\nFaster.\n\n"_qs));
    EXPECT_FALSE(text.contains(u"10) "_qs));
    EXPECT_TRUE(text.endsWith(u"\n\n......\nPlease restart Calvoro in order to apply changes."_qs)) << text.toStdString();
    // The ninth entry goes in at 5 + 8 * 3 = 29 breaks and leaves 32. The count stops before the
    // dots, since the restart line brings one more break.
    EXPECT_EQ(text.left(text.indexOf(u"......"_qs)).count(u'\n'), 32);

    // An entry without what's-new text shows its description; no line break at the end.
    const QString one = UpdateSummary::BalloonText({Entry(u"a.txt"_qs, u"The A file"_qs, QString())}, 900);
    // Three breaks stand before the restart line: two end the entry and one opens the closing
    // line.
    EXPECT_EQ(one, u"Live update succesfuly downloaded new files for your Calvoro and those are ready to be installed.\n"
                   u"You may need administrator rights to perform this operation.\n\nList of updated files:\n\n"
                   u"1) a.txt\nThe A file\n\n\nPlease restart Calvoro in order to apply changes."_qs);
}

TEST_F(Summary, PageMatchesItsGoldenFileWithNetworkTextsEscaped)
{
    // One entry for each rule of the page: a line break that becomes a tag, markup in a name and a
    // text, and a missing what's-new text replaced by the description.
    const CUpdateDataArray entries{
        Entry(u"Calendar.dll"_qs, u"Calendar plug-in"_qs, u"Reminders repeat.\nWeeks start on Monday."_qs),
        Entry(u"<script>alert(1)</script>.txt"_qs, u"Odd name"_qs, u"a & b <b>bold</b>"_qs),
        Entry(u"English.lan"_qs, u"English language file"_qs, QString()),
    };
    // Three different bytes below 16 show both the leading zeros and the order: the page must say
    // 0A050F.
    const QString html = UpdateSummary::Html(entries, RGB(0x0A, 0x05, 0x0F), u"https://www.calvoro.com"_qs);
    QFile golden(QStringLiteral(SUMMARY_GOLDEN));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(html.toStdString(), golden.readAll().toStdString());
    // Checked apart from the golden file, so a golden file saved with an unescaped name would
    // still fail here.
    EXPECT_FALSE(html.contains(u"<script>"_qs));
}

TEST_F(Summary, OnlyThreeLeadingDigitsMakeAMessage)
{
    // Lengths three to five give a number without text. The fourth and fifth characters are
    // skipped whatever they are, so "123456" shows "6". Fewer than three characters, or a letter
    // among the first three, give no message.
    const struct {
        const char* text;
        bool counts;
        const char* number;
        const char* shown;
    } cases[] = {
        {"007\r\nNew servers.", true, "007", "New servers."},
        {"123", true, "123", ""},
        {"1234", true, "123", ""},
        {"12345", true, "123", ""},
        {"123456", true, "123", "6"},
        {"12x\r\nText", false, "", ""},
        {"x23\r\nText", false, "", ""},
        {"12", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        // Names the input in a failure report, as the cases share the same checks.
        SCOPED_TRACE(c.text);
        const auto message = CustomMessage::Parse(QString::fromLatin1(c.text));
        ASSERT_EQ(message.has_value(), c.counts);
        if (message) {
            EXPECT_EQ(message->number, QString::fromLatin1(c.number));
            EXPECT_EQ(message->text, QString::fromLatin1(c.shown));
        }
    }
}
} // namespace
