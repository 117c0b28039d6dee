/*
 * Checks the emoticon index through its public calls: which files it lists and in what order,
 * where its page places the rule, and whether odd file names survive the way into a link and back.
 * The fixture makes picture files in a temporary folder, raises their use counts and reads the
 * links out of the page text. The rule test fills the entries directly and needs no files.
 */
#include "ExtrasTestSetup.h"

#include "foundation/DataFolders.h"
#include "mailui/composer/extras/EmoticonIndex.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {
class Emoticons : public ExtrasTest {
protected:
    QString Folder(const QString& name)
    {
        const QString folder = m_root.path() + u'/' + name;
        QDir().mkpath(folder);
        return folder;
    }
    // Pictures with their use counts (0: none stored).
    void AddPictures(const QString& folder, const std::vector<std::pair<QString, int>>& pictures)
    {
        // The file is written before its uses are counted, one CountUse call for each use. Its six
        // bytes are only a GIF signature, which is enough here because nothing draws the picture.
        for (const auto& [name, uses] : pictures) {
            WriteFile(folder + u'/' + name, "GIF89a");
            for (int use = 0; use < uses; ++use)
                EmoticonIndex::CountUse(folder + u'/' + name);
        }
    }
    static QStringList Names(EmoticonIndex& index)
    {
        QStringList names;
        for (const EmoticonEntry& entry : index.Entries())
            names << entry.fileName;
        return names;
    }
    // The hrefs of the page, in page order, with the rule marked.
    static QStringList Links(const QByteArray& page)
    {
        QStringList links;
        // Either a link or the rule matches, so one pass keeps their order on the page. The
        // capture group is empty for the rule, which is why the whole match is compared below.
        static const QRegularExpression link(QStringLiteral("<a href=\"([^\"]*)\"|<HR>"));
        auto matches = link.globalMatch(QString::fromLatin1(page));
        while (matches.hasNext()) {
            const auto match = matches.next();
            links << (match.captured(0) == u"<HR>" ? QStringLiteral("HR") : match.captured(1));
        }
        return links;
    }

    // Each test gets its own fixture object and so its own folder, which is removed with it.
    QTemporaryDir m_root;
};
} // namespace

TEST_F(Emoticons, OrderIsByUseThenByNameAndOnlyPicturesAreListed)
{
    const QString install = Folder(QStringLiteral("install/emoticons"));
    const QString user = Folder(QStringLiteral("user"));
    AddPictures(install, {{QStringLiteral("smile.gif"), 0}, {QStringLiteral("Wink.gif"), 2}, {QStringLiteral("cry.gif"), 5}});
    // The page.html.gif file has the highest count of all, yet both expected lists lack it, so its
    // absence cannot come from the sorting.
    AddPictures(user, {{QStringLiteral("angel.png"), 2}, {QStringLiteral("page.html.gif"), 9}});
    // A directory with a picture's ending must not be listed either.
    QDir().mkpath(user + QStringLiteral("/folder.gif"));
    EmoticonIndex index;
    index.List({install, user}, false);
    // With use order off the counts are ignored. Capital letters sort before small ones, so
    // "Wink.gif" precedes "angel.png".
    EXPECT_EQ(Names(index), (QStringList{u"Wink.gif"_qs, u"angel.png"_qs, u"cry.gif"_qs, u"smile.gif"_qs}));
    index.List({install, user}, true);
    // Counts 5, 2, 2 and 0: the two pictures with equal counts fall back to the order by name,
    // again with "Wink.gif" first.
    EXPECT_EQ(Names(index), (QStringList{u"cry.gif"_qs, u"Wink.gif"_qs, u"angel.png"_qs, u"smile.gif"_qs}));
}

TEST_F(Emoticons, RuleGoesBeforeTheFifteenthUsedPictureOfMoreThanForty)
{
    struct Case {
        int pictures;
        int used;
        int ruleAt; // position in the page's links, -1 for none
    } const cases[] = {{50, 20, 14}, {41, 15, 14}, {40, 20, -1}, {50, 14, -1}};
    // The first two cases have a fifteenth used picture among more than 40, so links 0 to 13 come
    // before the rule at 14. In the third, 40 pictures are one too few; in the fourth, only 14 are
    // used.
    for (const Case& c : cases) {
        EmoticonIndex index;
        for (int i = 0; i < c.pictures; ++i) {
            EmoticonEntry entry;
            // Padding to two digits makes the order by name equal the order by number: "p02" comes
            // before "p10".
            entry.fileName = QStringLiteral("p%1.gif").arg(i, 2, 10, QLatin1Char('0'));
            entry.nativePath = "/e/" + entry.fileName.toLatin1();
            entry.path = QString::fromLatin1(entry.nativePath);
            // Counts fall with the number: with 20 used, p00 gets 20, p19 gets 1 and p20 onwards
            // get 0.
            entry.useCount = i < c.used ? c.used - i : 0;
            index.Entries().push_back(entry);
        }
        // List was not called, so the entries have to be sorted here before the page is made.
        index.Sort();
        const QStringList links = Links(index.PageText(false));
        EXPECT_EQ(links.count(u"HR"_qs), c.ruleAt < 0 ? 0 : 1) << c.pictures << "/" << c.used;
        if (c.ruleAt >= 0) {
            EXPECT_EQ(links.indexOf(u"HR"_qs), c.ruleAt) << c.pictures << "/" << c.used;
        }
    }
}

TEST_F(Emoticons, AwkwardNamesEnterThePageEscapedAndComeBackWhole)
{
    const QString folder = Folder(QStringLiteral("odd"));
    const QByteArray nativeFolder = QFile::encodeName(folder);
    // The byte E9 alone is not valid UTF-8, so a QString could not carry that name unchanged. The
    // names stay raw bytes, and the files are made with fopen instead of QFile.
    const QByteArray names[] = {QByteArray("say \"hi\" & <b>'.gif"), QByteArray("#1 smile.gif"),
                                QByteArray("caf\xE9 latin1.gif")};
    for (const QByteArray& name : names) {
        FILE* file = fopen((nativeFolder + '/' + name).constData(), "w");
        ASSERT_NE(file, nullptr);
        fputs("GIF89a", file);
        fclose(file);
    }
    EmoticonIndex index;
    index.List({folder}, false);
    ASSERT_EQ(index.Entries().size(), 3u);
    const QByteArray page = index.PageText(true);
    // Every address is plain ASCII without a quote, blank or "#" of its own.
    const QStringList links = Links(page);
    ASSERT_EQ(links.size(), 3);
    for (const QString& link : links) {
        EXPECT_TRUE(link.startsWith(u"file:///")) << link.toStdString();
        EXPECT_FALSE(link.contains(QRegularExpression(QStringLiteral("[\"'<>&# ]")))) << link.toStdString();
        // The way back: the link is parsed as an already encoded URL, and the entry found must
        // have one of the raw names after the folder and its slash.
        const EmoticonEntry* entry = index.Find(QUrl::fromEncoded(link.toLatin1()));
        ASSERT_NE(entry, nullptr) << link.toStdString();
        QFile file(QFile::decodeName(entry->nativePath));
        EXPECT_TRUE(std::find(std::begin(names), std::end(names), entry->nativePath.mid(nativeFolder.size() + 1)) !=
                    std::end(names));
    }
    EXPECT_TRUE(page.contains("class=\"fade\""));
    EXPECT_TRUE(page.contains("img.fade:hover"));
    // A name in the same folder that was not listed finds nothing.
    EXPECT_EQ(index.Find(QUrl::fromLocalFile(folder + QStringLiteral("/other.gif"))), nullptr);
    // The temporary folder cannot remove a name that is not valid in the file name encoding.
    for (const QByteArray& name : names)
        std::remove((nativeFolder + '/' + name).constData());
}
