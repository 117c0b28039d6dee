/*
 * Tests the folder list's pictures, scores, tracking cells and sort orders, then creating,
 * renaming and removing user folders, and the folder column of the find results. The row tests
 * build CCachedEmail values in memory through Row and Tracked. The folder tests work on real
 * directories under the mail root, and their UserFolders fixture adds a scripted presenter that
 * records message boxes. Refusals are checked twice, by the returned value and by what is left on
 * disk.
 */
#include "foundation/LangLine.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mailui/CUserDefMailFolders.h"
#include "mailui/folders/CEmailFindDlg.h"
#include "mailui/folders/FolderListRows.h"
#include "mailui/folders/UserFolderRemoval.h"
#include "mailui/folders/tests/FoldersTestStore.h"
#include "platform/DialogService.h"
#include "testsupport/TestHome.h"
#include "testsupport/ScriptedDialogPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

namespace {
// The arguments are positional and follow the falling weights of FolderRowStateScore, except that
// read comes first as the heaviest.
CCachedEmail Row(bool read, bool spam, bool bounced, bool failed, bool forwarded, bool replied)
{
    CCachedEmail row;
    row.m_bRead = read;
    row.m_bSpam = spam;
    row.m_bBounced = bounced;
    row.m_bBounceFailed = failed;
    row.m_bForwarded = forwarded;
    row.m_bReplied = replied;
    return row;
}

// Passing READ_TRACKING_INFO::kNotTracked as the count gives an untracked row; 0 gives a tracked
// row that nobody has read yet.
CCachedEmail Tracked(int32_t count, const COleDateTime& first = {}, const COleDateTime& last = {})
{
    CCachedEmail row;
    row.m_ReadTracking.m_nReadCount = count;
    row.m_ReadTracking.m_dtFirstRead = first;
    row.m_ReadTracking.m_dtLastRead = last;
    return row;
}

// Lets tests count and read the message boxes a refused operation shows, without a real dialog.
class UserFolders : public FoldersTestStore {
protected:
    void SetUp() override
    {
        FoldersTestStore::SetUp();
        DialogService::SetPresenter(&presenter);
    }
    // The service holds a pointer to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    void TearDown() override { DialogService::SetPresenter(nullptr); }
    ScriptedDialogPresenter presenter;
};
} // namespace

TEST(FolderRows, StatePictureAndScoreFollowTheFlags)
{
    // Each picture from 0 to 7 appears once. The spam row shows that spam adds 50 to the score but
    // leaves the picture alone: unread and forwarded is 3 + 1 = 4, and the score is 50 + 5 = 55.
    // The bounced row sums to 100 + 20 + 10 + 5 + 1 = 136.
    const struct {
        CCachedEmail row;
        int image;
        int score;
    } cases[] = {
        {Row(true, false, false, false, false, false), 0, 100},
        {Row(true, false, false, false, true, true), 1, 106}, // forwarded wins over replied
        {Row(true, false, false, false, false, true), 2, 101},
        {Row(false, false, false, false, false, false), 3, 0},
        {Row(false, true, false, false, true, false), 4, 55},
        {Row(false, false, false, false, false, true), 5, 1},
        {Row(true, false, true, true, true, true), 6, 136}, // bounced wins over everything
        {Row(false, false, false, true, true, false), 7, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderRowImage(c.row), c.image);
        EXPECT_EQ(FolderRowStateScore(c.row), c.score);
    }
}

TEST(FolderRows, TrackingColumnsSortUntrackedAndUnreadRowsAtTheirSentinels)
{
    const CCachedEmail untracked;
    const CCachedEmail unread = Tracked(0);
    // The sentinels are ordinary dates, so a real read time in 1985 sorts even before the
    // untracked rows at 1990.
    const CCachedEmail early = Tracked(1, COleDateTime(1985, 5, 1, 0, 0, 0), COleDateTime(1985, 5, 1, 0, 0, 0));
    const CCachedEmail read = Tracked(3, COleDateTime(1995, 5, 1, 0, 0, 0), COleDateTime(2001, 1, 1, 0, 0, 0));
    EXPECT_EQ(TrackingSortTime(untracked, false), double(COleDateTime(1990, 1, 1, 1, 1, 1)));
    EXPECT_EQ(TrackingSortTime(unread, true), double(COleDateTime(1991, 1, 1, 1, 1, 1)));
    for (const FolderSortField field : {FolderSortField::FirstRead, FolderSortField::LastRead}) {
        EXPECT_LT(CompareFolderRows(early, untracked, field), 0);
        EXPECT_LT(CompareFolderRows(untracked, unread, field), 0);
        EXPECT_LT(CompareFolderRows(unread, read, field), 0);
        // Two unread rows share the 1991 sentinel and must tie.
        EXPECT_EQ(CompareFolderRows(unread, Tracked(0), field), 0);
    }
    // By count the order is -1 for untracked, 0 for unread and 3 for read.
    EXPECT_LT(CompareFolderRows(untracked, unread, FolderSortField::ReadCount), 0);
    EXPECT_LT(CompareFolderRows(unread, read, FolderSortField::ReadCount), 0);

    CCachedEmail a, b;
    // "Z" is U+005A and "a" is U+0061, so a case-sensitive comparison puts "Zebra" first.
    a.m_sSubject = u"Zebra"_qs;
    b.m_sSubject = u"apple"_qs;
    // Character order: capitals first.
    EXPECT_LT(CompareFolderRows(a, b, FolderSortField::Subject), 0);
    // Compared as numbers; as texts "2000" would also follow "100", so the sign alone tells only
    // that the larger length sorts later.
    a.m_nTextLength = 2000;
    b.m_nTextLength = 100;
    EXPECT_GT(CompareFolderRows(a, b, FolderSortField::Size), 0);
}

// Compares each row with each row, itself included, for all ten fields, so both directions of a
// pair and exact ties are covered.
TEST(FolderRows, SortKeysOrderRowsAsTheComparersDo)
{
    std::vector<CCachedEmail> rows;
    // "a" and "a" followed by a zero unit fill the key with the same words, which is the tie that
    // partial exists for. "Person 12 <p12@x>" and "Person 12 <p13@x>" differ only at unit 13, in
    // the fourth word. The last text starts with a surrogate pair, so keys and comparer must both
    // work on UTF-16 units.
    const QString texts[] = {u""_qs, u"a"_qs, u"a\u0000"_qs, u"Person 12 <p12@x>"_qs, u"Person 12 <p13@x>"_qs,
                             u"Person 120"_qs, u"Zebra"_qs, u"\u00e9t\u00e9"_qs, u"\U0001F600 smile"_qs};
    int n = 0;
    for (const QString& text : texts) {
        // Rows 0, 3 and 6 are untracked. First-read years rise by 4 per row and fall on both sides
        // of the 1990 sentinel (row 1 is 1984, row 4 is 1996), while last-read years fall by 1, so
        // the two columns order the tracked rows in opposite ways.
        CCachedEmail row = Tracked(n % 3 == 0 ? READ_TRACKING_INFO::kNotTracked : n % 3,
                                   COleDateTime(1980 + n * 4, 1, 1, 0, 0, 0), COleDateTime(2000 - n, 1, 1, 0, 0, 0));
        row.m_sFrom = row.m_sTo = row.m_sSubject = text;
        // Gives -3, -1, 1, 3, 5, 7, 9, -2 and 0 for the nine rows: unsorted, and with negatives to
        // reach the inverting branch of OrderedBits.
        row.m_nTextLength = (n * 7919) % 13 - 3;
        // Values repeat every four rows, so different rows also tie.
        row.m_nAttachments = n % 4 == 0 ? CCachedEmail::kAttachmentsUnknown : n % 4;
        row.m_dtDate = COleDateTime(2024, 1 + n % 12, 1, 0, 0, 0);
        // One invalid date among valid ones checks that the key's validity word agrees with
        // DateOrder.
        if (n == 4)
            row.m_dtDate.SetStatus(COleDateTime::invalid);
        row.SetFlags(n * 5);
        rows.push_back(row);
        ++n;
    }
    // QString::compare promises only a sign, while CompareFolderSortKeys returns exactly -1, 0 or
    // 1.
    const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const FolderSortField field :
         {FolderSortField::State, FolderSortField::From, FolderSortField::To, FolderSortField::Subject,
          FolderSortField::Size, FolderSortField::Attachments, FolderSortField::Date, FolderSortField::FirstRead,
          FolderSortField::LastRead, FolderSortField::ReadCount}) {
        for (const CCachedEmail& a : rows) {
            for (const CCachedEmail& b : rows) {
                const FolderSortKey keyA = MakeFolderSortKey(a, field), keyB = MakeFolderSortKey(b, field);
                const int byKey = CompareFolderSortKeys(keyA, keyB);
                const int byRow = sign(CompareFolderRows(a, b, field));
                // A key that decides must decide as the comparer does. Equal keys must mean equal
                // rows unless partial is set; then nothing is asserted, because the sort asks
                // CompareFolderRows.
                if (byKey != 0) {
                    EXPECT_EQ(byKey, byRow) << int(field) << ' ' << a.m_sSubject.toStdString() << " / "
                                            << b.m_sSubject.toStdString();
                } else if (!keyA.partial) {
                    EXPECT_EQ(byRow, 0) << int(field);
                }
            }
        }
    }
}

TEST_F(FoldersTestStore, TrackingCellsShowNotTrackedNothingOrTheCount)
{
    EXPECT_EQ(TrackingTimeText(CCachedEmail(), false, 0), u"-- not tracked --"_qs);
    EXPECT_EQ(TrackingCountText(CCachedEmail()), QString());
    EXPECT_EQ(TrackingTimeText(Tracked(0), true, 0), QString());
    EXPECT_EQ(TrackingCountText(Tracked(0)), u"0"_qs);
    // The two times are a day apart, so the cell texts differ only if lastRead picks the right
    // one.
    const CCachedEmail read = Tracked(2, COleDateTime(2024, 3, 4, 5, 6, 7), COleDateTime(2024, 3, 5, 5, 6, 7));
    EXPECT_TRUE(TrackingTimeText(read, false, 0).contains(u"2024"_qs));
    EXPECT_NE(TrackingTimeText(read, false, 0), TrackingTimeText(read, true, 0));
}

TEST_F(UserFolders, OnlyExactUserPrefixMakesAUserFolder)
{
    // Only the first name has the exact prefix: the next two differ in case and "USERZ" lacks the
    // underscore.
    for (const char* name : {"USER_Work", "user_x", "User_y", "USERZ"})
        ASSERT_TRUE(QDir().mkpath(GetMailRoot() + u'/' + QString::fromLatin1(name)));
    // A plain file with the right prefix must not be listed as a folder.
    QFile(GetMailRoot() + u"/USER_file"_qs).open(QIODevice::WriteOnly);
    CUserDefMailFolders folders;
    folders.Load();
    ASSERT_EQ(folders.Entries().size(), 1u);
    EXPECT_EQ(folders.Entries()[0].name, u"Work"_qs);
    QStringList ids;
    folders.GetAllFolderIds(ids);
    // The four built-in folders come first in this fixed order, followed by the user's own.
    EXPECT_EQ(ids, QStringList({u"CV_drafts"_qs, u"CV_sent"_qs, u"CV_trash"_qs, u"CV_spam"_qs, u"USER_Work"_qs}));
}

TEST_F(UserFolders, NewFoldersAreNumberedAndRenamesThatEscapeOrCollideAreRefused)
{
    EXPECT_EQ(CUserDefMailFolders::CreateNewFolder(), u"New folder"_qs);
    EXPECT_EQ(CUserDefMailFolders::CreateNewFolder(), u"New folder[1]"_qs);
    EXPECT_EQ(CUserDefMailFolders::CreateNewFolder(), u"New folder[2]"_qs);
    // A stored message lets the checks below see whether the folder's contents survive refused
    // renames and follow the accepted one.
    ASSERT_FALSE(StoreMessage(u"USER_New folder"_qs, RawMessage(u"a@x.example"_qs, u"kept"_qs)).isEmpty());

    QTreeWidget tree;
    CUserDefMailFolders folders;
    folders.Load();
    // Rename and GetDirectoryName take a tree item, so the folders must be inserted before
    // Entries()[0].item is used.
    folders.InsertIntoTree(tree.invisibleRootItem(), QIcon(), QString(), nullptr);
    QTreeWidgetItem* first = folders.Entries()[0].item;
    ASSERT_EQ(folders.GetDirectoryName(first), u"USER_New folder"_qs);
    const QStringList before = QDir(GetMailRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The first name collides with an existing folder. The rest hold path separators, a parent
    // reference, outer spaces, control characters or nothing at all.
    for (const QString& bad : {u"New folder[1]"_qs, u"../x"_qs, u"a/b"_qs, u"a\\b"_qs, u".."_qs, u" lead"_qs,
                               u"trail "_qs, u"tab\there"_qs, QString(QChar(0)) + u"x"_qs, QString()}) {
        SCOPED_TRACE(bad.toStdString());
        const int boxes = int(presenter.Shown().size());
        EXPECT_FALSE(folders.Rename(bad, first));
        EXPECT_EQ(folders.GetDirectoryName(first), u"USER_New folder"_qs);
        // Each refusal shows exactly one error box, counted from the number before the call.
        ASSERT_EQ(int(presenter.Shown().size()), boxes + 1);
        EXPECT_TRUE(presenter.Shown().last().startsWith(u"box|ERROR!|"_qs)) << presenter.Shown().last().toStdString();
    }
    // The directory list is the same as before the loop, so no refused name left a new or renamed
    // folder behind.
    EXPECT_EQ(QDir(GetMailRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(FilesIn(u"USER_New folder"_qs).size(), 1);

    // An inner space is allowed. The message moves along with the directory, and the old path is
    // gone.
    EXPECT_TRUE(folders.Rename(u"Projects 2024"_qs, first));
    EXPECT_EQ(folders.GetDirectoryName(first), u"USER_Projects 2024"_qs);
    EXPECT_EQ(FilesIn(u"USER_Projects 2024"_qs).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(GetMailFolderPath(u"USER_New folder"_qs)));
}

TEST_F(UserFolders, RemovingAFolderMovesEveryMessageToTheTrashUnderUniqueNames)
{
    // The same raw message goes into the trash once and into the folder twice, so the move has to
    // find distinct names for equal messages.
    const std::string same = RawMessage(u"Bob <bob@x.example>"_qs, u"Same"_qs);
    StoreMessage(u"CV_trash"_qs, same);
    StoreMessage(u"USER_Old"_qs, same);
    StoreMessage(u"USER_Old"_qs, RawMessage(u"Ann <ann@x.example>"_qs, u"Other"_qs));
    StoreMessage(u"USER_Old"_qs, same);
    ASSERT_EQ(FilesIn(u"USER_Old"_qs).size(), 3);

    EXPECT_TRUE(RemoveUserFolder(u"USER_Old"_qs, TRUE, 0));
    EXPECT_FALSE(QFileInfo::exists(GetMailFolderPath(u"USER_Old"_qs)));
    // One message was there before and three arrive; a total below 4 would mean that a file was
    // overwritten or lost.
    EXPECT_EQ(FilesIn(u"CV_trash"_qs).size(), 4);
    EXPECT_TRUE(IndexInStep(u"CV_trash"_qs));
}

TEST_F(UserFolders, RemovingDeletesNothingWhenAMoveFailsOrTheFolderIsNotAUserFolderInTheRoot)
{
    StoreMessage(u"USER_Keep"_qs, RawMessage(u"a@x.example"_qs, u"one"_qs));
    StoreMessage(u"USER_Keep"_qs, RawMessage(u"b@x.example"_qs, u"two"_qs));
    // A trash that cannot take files: a plain file in its place.
    QFile blocker(GetMailFolderPath(u"CV_trash"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No message can reach the trash, so the removal must stop before deleting, with both files
    // and their index intact.
    EXPECT_FALSE(RemoveUserFolder(u"USER_Keep"_qs, TRUE, 0));
    EXPECT_EQ(FilesIn(u"USER_Keep"_qs).size(), 2);
    EXPECT_TRUE(IndexInStep(u"USER_Keep"_qs));

    // A link in the mail root that leads elsewhere is never followed.
    const QString outside = QString::fromStdString(TestHome::Root()) + u"/outside"_qs;
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile(outside + u"/precious.txt"_qs).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside, GetMailRoot() + u"/USER_Link"_qs));
    // With moveToTrash FALSE there is no move that could fail, so the refusal must come from the
    // folder check itself.
    EXPECT_FALSE(RemoveUserFolder(u"USER_Link"_qs, FALSE, 0));
    EXPECT_TRUE(QFileInfo::exists(outside + u"/precious.txt"_qs));
    StoreMessage(u"CV_sent"_qs, RawMessage(u"c@x.example"_qs, u"sent"_qs));
    EXPECT_FALSE(RemoveUserFolder(u"CV_sent"_qs, FALSE, 0));
    // This name does start with "USER_", so the prefix test alone would let it through to a path
    // that climbs out of the folder.
    EXPECT_FALSE(RemoveUserFolder(u"USER_../CV_sent"_qs, FALSE, 0));
    EXPECT_EQ(FilesIn(u"CV_sent"_qs).size(), 1);
}

// Built-in and user folders lose prefixes of different length, and the space inside a user's name
// is kept.
TEST(FindResults, FolderColumnDropsThePrefix)
{
    EXPECT_EQ(CEmailFindDlg::FolderColumnText(u"CV_trash"_qs), u"trash"_qs);
    EXPECT_EQ(CEmailFindDlg::FolderColumnText(u"CV_sent"_qs), u"sent"_qs);
    EXPECT_EQ(CEmailFindDlg::FolderColumnText(u"USER_Holiday 2024"_qs), u"Holiday 2024"_qs);
}
