/*
 * Runs the mail folder store against real files: messages are saved, listed, searched, flagged,
 * moved and deleted, and the results are read back from message files, folder indexes and key
 * logs. The usual path is to build a raw text with Message, store it with Save and load a
 * CEmailFolderCache on the same folder. A cache needs SetFolder and then Load or Reset before its
 * rows can be read by position. Several tests end with IndexInStep, after the last change to the
 * folder has been written.
 */
#include "foundation/DataFolders.h"
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFindCache.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/FolderSearch.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/store/MailFolders.h"
#include "mail/store/MessageLog.h"
#include "mail/store/TextFinder.h"
#include "mail/tests/StoreTestChecks.h"
#include "mail/tests/StoreTestInstall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringMatcher>

#include <thread>

namespace {
// Equal arguments give identical text, because recipient and date are fixed; the naming test
// relies on this for its two equal messages.
std::string Message(const std::string& from, const std::string& subject, const std::string& body,
                    const std::string& id = {})
{
    std::string text = "From: " + from + "\r\nTo: me@home.example\r\nSubject: " + subject +
                       "\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n";
    if (!id.empty())
        text += "Message-ID: <" + id + ">\r\n";
    // The empty line ends the headers and is needed even when the optional Message-ID is left out.
    return text + "\r\n" + body;
}

// Stores raw for the account Home with rating 0 and every flag off. Returns the path of the new
// file, or an empty string when the folder name is refused.
QString Save(const std::string& raw, const QString& folder, const QString& key = {})
{
    return SaveMessageToFolder(raw, key, 0, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, u"me@home.example"_qs,
                               u"Home"_qs, folder, 0);
}

// A field left empty sets no condition, so a test names only the fields it wants to search by.
FolderSearchCriteria Find(const QString& from, const QString& subject, const QString& text,
                          bool caseSensitive = false)
{
    FolderSearchCriteria criteria;
    criteria.from = from;
    criteria.subject = subject;
    criteria.text = text;
    criteria.caseSensitive = caseSensitive;
    return criteria;
}

// Drops the folder and the last suffix. The move and delete functions take message names in this
// form.
QString Stem(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

class FolderStore : public EmptyMailStore {};
} // namespace

TEST_F(FolderStore, MessageFileNamesFollowTheSenderAndChecksum)
{
    const QString folder = u"/f"_qs;
    // 30 characters cut to 25; the '|' and the minus of a negative checksum become '_'.
    EXPECT_EQ(MakeMessageFileName(u"abcdefghijklmnopqrstuvwxyz1234"_qs, folder, DWORD(-5), 0),
              u"/f/abcdefghijklmnopqrstuvwxy_5.cv_mail"_qs);
    // The last argument is a repeat number: 3 is appended as "_3", while the 0 in the other calls
    // adds nothing.
    EXPECT_EQ(MakeMessageFileName(u"bob@x.example"_qs, folder, 77, 3), u"/f/bob_x_example_77_3.cv_mail"_qs);
    // Neighbouring replaced characters collapse into one '_'. The slash is replaced as well, but
    // the backslash disappears, so "d\e" ends as "de".
    EXPECT_EQ(MakeMessageFileName(u"a  b..c/d\\e"_qs, folder, 1, 0), u"/f/a_b_c_de_1.cv_mail"_qs);
    // The accented letter stays and the Chinese one becomes '_', which merges with the separator
    // before the checksum. The replace makes the expected name end in a single "_1".
    EXPECT_EQ(MakeMessageFileName(u"caf\u00e9\u4e2d"_qs, folder, 1, 0), u"/f/caf\u00e9__1.cv_mail"_qs.replace(u"__"_qs, u"_"_qs));

    // Two identical messages: the second gets "_1"; the checksum reads the first 1000
    // characters of texts longer than 2000.
    const std::string raw = Message("Bob <bob@x.example>", "Same", "text");
    const QString first = Save(raw, u"CV_drafts"_qs);
    const QString second = Save(raw, u"CV_drafts"_qs);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(Stem(first).startsWith(u"bob_x_example_"_qs));
    EXPECT_EQ(Stem(second), Stem(first) + u"_1"_qs);
    // The headers plus size body characters are longer than size, so resize cuts the text to
    // exactly size characters. Two texts of one size then differ in their last character alone.
    const auto sized = [](size_t size, char last) {
        std::string text = Message("Long <long@x.example>", "l", std::string(size, 'a'));
        text.resize(size);
        text.back() = last;
        return text;
    };
    // At 2001 characters the changed last one lies outside the 1000 that are read, so both texts
    // share a checksum and the second name gains "_1".
    const QString a2001 = Stem(Save(sized(2001, 'b'), u"USER_L"_qs));
    EXPECT_EQ(Stem(Save(sized(2001, 'c'), u"USER_L"_qs)), a2001 + u"_1"_qs);
    // 2000 is not yet longer than 2000, so the whole text counts and the last character changes
    // the checksum.
    const QString a2000 = Stem(Save(sized(2000, 'b'), u"USER_L"_qs));
    EXPECT_FALSE(Stem(Save(sized(2000, 'c'), u"USER_L"_qs)).startsWith(a2000));
}

TEST_F(FolderStore, SavedMessagesAreListedWithDecodedHeaders)
{
    // The first half stores a message given as header and body. The file must hold the text that
    // GetRawMessage joins from them, together with the rating and the spam flag.
    MAILDETAILS server;
    server.sRawHeader = "From: srv@x.example\r\nSubject: from the server";
    server.SetBody("server body");
    server.nRating = 3;
    server.bSpam = TRUE;
    QString serverPath;
    ASSERT_TRUE(SaveMailDetailsToFolder(serverPath, server, u"me@home.example"_qs, u"Home"_qs, u"CV_spam"_qs, 0));
    CEmailFile serverCopy;
    ASSERT_TRUE(serverCopy.ReadFile(serverPath));
    EXPECT_EQ(serverCopy.m_sText, server.GetRawMessage());
    EXPECT_EQ(serverCopy.m_nRating, 3);
    EXPECT_TRUE(serverCopy.m_bSpam);

    // Both headers are encoded words: the base64 SsO2cmc= is UTF-8 for the sender name expected
    // below, and =FC=DF are the two ISO-8859-1 letters of the subject. The rows must hold the
    // decoded forms.
    const QString path = SaveMessageToFolder(
        Message("=?utf-8?B?SsO2cmc=?= <jorg@x.example>", "=?iso-8859-1?Q?Gr=FC=DFe?=", "body"), u"K9"_qs, 4, TRUE,
        FALSE, TRUE, FALSE, FALSE, FALSE, u"me@home.example"_qs, u"Home"_qs, u"CV_sent"_qs, 0);
    ASSERT_FALSE(path.isEmpty());
    CEmailFolderCache cache;
    ASSERT_TRUE(cache.SetFolder(u"CV_sent"_qs));
    ASSERT_TRUE(cache.Load(TRUE));
    ASSERT_EQ(cache.GetCount(), 1);
    const CCachedEmail& row = cache.GetAt(0);
    EXPECT_EQ(row.GetFilePath(), path);
    EXPECT_EQ(row.m_sSubject, u"Gr\u00fc\u00dfe"_qs);
    EXPECT_EQ(row.m_sSenderName, u"J\u00f6rg"_qs);
    EXPECT_EQ(row.m_sSenderAddress, u"jorg@x.example"_qs);
    EXPECT_EQ(row.m_sAccountShortName, u"Home"_qs);
    EXPECT_EQ(row.GetFlags(), CEmailFile::FlagSpam | CEmailFile::FlagForwarded);
    EXPECT_EQ(row.m_nRating, 4);
    EXPECT_EQ(row.m_dtDate.GetYear(), 2024);
    EXPECT_EQ(row.m_ReadTracking.m_nReadCount, 0);
    EXPECT_EQ(row.m_ReadTracking.m_sTrackingKey, u"K9"_qs);
    EXPECT_EQ(cache.GetUnreadCount(), 1);
    // The lookup returns the address of the cache's own row, not of a copy.
    EXPECT_EQ(cache.FindByTrackingKey(u"K9"_qs), &cache.GetAt(0));
    // Tracking keys are compared with regard to case.
    EXPECT_EQ(cache.FindByTrackingKey(u"k9"_qs), nullptr);

    // Read reports reach the row and the file.
    ASSERT_TRUE(UpdateSentReadStatus({{u"K9"_qs, u"2024-02-03 04:05:06"_qs, u"2024-02-04 04:05:06"_qs, 2},
                                      {u"unknown"_qs, {}, {}, 5}}));
    // The update worked on the stored data, while this cache still has the rows of its earlier
    // load, so it is loaded again. The report for a key that no message has did not make the call
    // fail.
    ASSERT_TRUE(cache.Load(TRUE));
    EXPECT_EQ(cache.GetAt(0).m_ReadTracking.m_nReadCount, 2);
    CEmailFile stored;
    ASSERT_TRUE(stored.ReadFile(path));
    EXPECT_EQ(stored.m_ReadTracking.m_nReadCount, 2);
    EXPECT_EQ(stored.m_ReadTracking.m_dtFirstRead.m_dt, cache.GetAt(0).m_ReadTracking.m_dtFirstRead.m_dt);
    EXPECT_EQ(stored.m_ReadTracking.m_dtFirstRead.GetDay(), 3);
    // The count is 2 already and no dates are given, so nothing changes and the result is FALSE.
    EXPECT_FALSE(UpdateSentReadStatus({{u"K9"_qs, {}, {}, 2}}));

    // A message file that cannot be rewritten is no change, and its row stays as it was.
    {
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a message");
    }
    EXPECT_FALSE(UpdateSentReadStatus({{u"K9"_qs, {}, {}, 3}}));
    // Loaded without validation to see the index as the failed update left it: the count is still
    // 2, not the reported 3.
    ASSERT_TRUE(cache.Load(FALSE));
    EXPECT_EQ(cache.GetAt(0).m_ReadTracking.m_nReadCount, 2);
}

TEST_F(FolderStore, IndexIsRebuiltFromFilesWhenOutOfStep)
{
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        Save(Message("s" + n + "@x.example", "m" + n, "b"), u"USER_Work"_qs);
    }
    const QString folder = u"USER_Work"_qs;
    const QString index = GetMailFolderPath(folder) + u"/CV_mail.access_cache"_qs;
    // A new cache for each call makes the count come from the disk and not from rows loaded
    // earlier.
    const auto rows = [&](BOOL validate) {
        CEmailFolderCache cache;
        cache.SetFolder(folder);
        EXPECT_TRUE(cache.Load(validate));
        return cache.GetCount();
    };
    EXPECT_EQ(rows(TRUE), 5);

    // Missing, truncated, garbage: rebuilt even without validation.
    for (const QByteArray& damage : {QByteArray(), QByteArray("\x05\x00\x08\x00", 4), QByteArray(4096, '\xEE')}) {
        QFile::remove(index);
        // The default QByteArray is null and stands for the missing index: the file is removed and
        // not written again. The other two entries put damaged content in its place.
        if (!damage.isNull()) {
            QFile file(index);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damage);
        }
        EXPECT_EQ(rows(FALSE), 5);
    }
    // A file the index does not know: only a validating load notices.
    const QString stray = GetMailFolderPath(folder) + u"/stray.cv_mail"_qs;
    // The copy goes straight into the directory, past the store functions, so no index row is
    // written for it.
    ASSERT_TRUE(QFile::copy(GetMailFolderPath(folder) + u'/' + FilesIn(folder).first(), stray));
    // Has to run before the validating load, which brings the index up to 6 rows.
    EXPECT_EQ(rows(FALSE), 5);
    EXPECT_EQ(rows(TRUE), 6);
    EXPECT_TRUE(IndexInStep(folder)) << qPrintable(folder);
}

TEST_F(FolderStore, DamagedFilesAreReportedAndKept)
{
    const QString folder = u"USER_Bad"_qs;
    Save(Message("ok@x.example", "fine", std::string(3000, 'x')), folder);
    const QString dir = GetMailFolderPath(folder);
    CEmailFile whole;
    // A well-formed file is built in memory first, so that its first half begins correctly and
    // merely ends too early.
    whole.m_sText = Message("cut@x.example", "cut", std::string(3000, 'y'));
    const QByteArray bytes = whole.ToBytes();
    // ASSERT_TRUE in a lambda leaves only the lambda: a failed open is reported, but the test
    // itself goes on.
    const auto put = [&](const QString& name, const QByteArray& content) {
        QFile file(dir + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    put(u"truncated.cv_mail"_qs, bytes.left(bytes.size() / 2));
    put(u"garbage.cv_mail"_qs, QByteArray(100, '\x7F'));
    put(u"huge.cv_mail"_qs, {});
    // One byte above the limit is enough. Resizing the file avoids filling a buffer of that size.
    ASSERT_TRUE(QFile::resize(dir + u"/huge.cv_mail"_qs, CEmailFile::kMaxFileSize + 1));

    CEmailFolderCache cache;
    ASSERT_TRUE(cache.SetFolder(folder));
    // Reset makes rows from the files in the directory: one saved message and three damaged files
    // give 4. A damaged file keeps its row and is also named by GetDamagedFiles.
    ASSERT_TRUE(cache.Reset());
    EXPECT_EQ(cache.GetCount(), 4);
    QStringList damaged;
    for (const QString& path : cache.GetDamagedFiles())
        damaged << QFileInfo(path).fileName();
    // Sorted because the order in which damaged files are found is not part of the check.
    damaged.sort();
    EXPECT_EQ(damaged, (QStringList{u"garbage.cv_mail"_qs, u"huge.cv_mail"_qs, u"truncated.cv_mail"_qs}));
    EXPECT_EQ(FilesIn(folder).size(), 4);

    // A flag change never rewrites a damaged file.
    const int row = cache.FindByFileName(u"truncated"_qs);
    // The lookup takes the file name without its suffix. A negative result would be no row to mark
    // below.
    ASSERT_GE(row, 0);
    const qint64 before = QFileInfo(dir + u"/truncated.cv_mail"_qs).size();
    // The call reports a change because the row takes the mark, while the unchanged size shows
    // that the file was left alone.
    EXPECT_TRUE(cache.MarkForwarded(row));
    EXPECT_EQ(QFileInfo(dir + u"/truncated.cv_mail"_qs).size(), before);
    EXPECT_TRUE(IndexInStep(folder)) << qPrintable(folder);
}

TEST_F(FolderStore, FlagChangesKeepRowAndFileTogether)
{
    const QString folder = u"CV_spam"_qs;
    Save(Message("f@x.example", "flags", std::string(600, 'z')), folder);
    CEmailFolderCache cache;
    ASSERT_TRUE(cache.SetFolder(folder));
    ASSERT_TRUE(cache.Load(TRUE));
    using Op = BOOL (CEmailFolderCache::*)(int);
    // One call with its expected return value and the flags that row and file must show
    // afterwards. The steps share one row, so each starts from the flags the step before it left.
    struct Step {
        Op op;
        BOOL changes;
        int32_t flags;
    };
    // Read is 0x02, forwarded adds 0x04 and replied 0x08, which makes 0x0E. A failed bounce adds
    // 0x20 for 0x2E; a bounce replaces that bit by 0x10 for 0x1E, after which a failure changes
    // nothing. ClearMarks leaves only the read bit, 0x02.
    const Step steps[] = {
        {&CEmailFolderCache::MarkUnread, FALSE, 0},
        {&CEmailFolderCache::MarkRead, TRUE, 0x02},
        {&CEmailFolderCache::MarkRead, FALSE, 0x02},
        {&CEmailFolderCache::MarkForwarded, TRUE, 0x06},
        {&CEmailFolderCache::MarkReplied, TRUE, 0x0E},
        {&CEmailFolderCache::MarkBounceFailed, TRUE, 0x2E},
        {&CEmailFolderCache::MarkBounced, TRUE, 0x1E},
        {&CEmailFolderCache::MarkBounceFailed, FALSE, 0x1E},
        {&CEmailFolderCache::ClearMarks, TRUE, 0x02},
        {&CEmailFolderCache::ClearMarks, FALSE, 0x02},
        {&CEmailFolderCache::MarkUnread, TRUE, 0x00},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((cache.*steps[i].op)(0), steps[i].changes);
        EXPECT_EQ(cache.GetAt(0).GetFlags(), steps[i].flags);
        // Read anew after each step, so a mark that reached the row but not the file is noticed.
        CEmailFile stored;
        ASSERT_TRUE(stored.ReadFile(cache.GetAt(0).GetFilePath()));
        EXPECT_EQ(stored.GetFlags(), steps[i].flags);
        // The size kept in the row has to follow the file each time a mark rewrites it.
        EXPECT_EQ(QFileInfo(cache.GetAt(0).GetFilePath()).size(), cache.GetAt(0).m_nFileSize);
    }
    // The folder has one message, so row 5 does not exist and the call must refuse it.
    EXPECT_FALSE(cache.MarkRead(5));
    // Saved first because IndexInStep gets only the folder name and cannot see the rows in this
    // cache.
    ASSERT_TRUE(cache.Save());
    EXPECT_TRUE(IndexInStep(folder)) << qPrintable(folder);
}

TEST_F(FolderStore, MoveAndDeleteKeepIndexesAndSearchTextsInStep)
{
    const QString inbox = u"USER_In"_qs;
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << Stem(Save(Message("m" + std::to_string(i) + "@x.example", "s" + std::to_string(i), "needle"), inbox));
    // Fill the search texts, so moving has texts to empty.
    {
        CEmailFolderCache cache;
        CEmailFindCache texts;
        cache.SetFolder(inbox);
        cache.Load(TRUE);
        texts.Load(inbox);
        bool grew = false;
        // All four bodies contain the word. The search sets grew when it had to add texts, and
        // then both caches are saved, since the rows remember where their texts are.
        EXPECT_EQ(SearchFolder(cache, texts, Find({}, {}, u"needle"_qs), grew).size(), 4);
        ASSERT_TRUE(grew);
        texts.Save();
        cache.Save();
    }

    EXPECT_EQ(MoveMessagesToFolder(inbox, {names[0], names[1]}, u"USER_Archive"_qs, 0), 2);
    EXPECT_EQ(FilesIn(inbox).size(), 2);
    EXPECT_EQ(FilesIn(u"USER_Archive"_qs).size(), 2);
    CEmailFindCache texts;
    texts.Load(inbox);
    // The texts of moved messages are emptied but keep their places, so position 2 still belongs
    // to names[2].
    EXPECT_TRUE(texts.GetAt(0)->isEmpty());
    EXPECT_TRUE(texts.GetAt(1)->isEmpty());
    EXPECT_FALSE(texts.GetAt(2)->isEmpty());

    // TRUE puts the message into CV_trash, whereas the FALSE below deletes it at once.
    EXPECT_EQ(DeleteMessagesFromFolder(inbox, {names[2]}, TRUE, 0), 1);
    EXPECT_EQ(FilesIn(u"CV_trash"_qs).size(), 1);
    // The upper-case name still finds its message: names are matched without regard to case here.
    EXPECT_EQ(DeleteMessagesFromFolder(inbox, {names[3].toUpper()}, FALSE, 0), 1);
    EXPECT_TRUE(FilesIn(inbox).isEmpty());
    // Deleting from the trash deletes for good.
    EXPECT_EQ(DeleteMessagesFromFolder(u"CV_trash"_qs, {Stem(FilesIn(u"CV_trash"_qs).first())}, TRUE, 0), 1);
    EXPECT_TRUE(FilesIn(u"CV_trash"_qs).isEmpty());
    for (const QString& folder : {inbox, u"USER_Archive"_qs, u"CV_trash"_qs})
        EXPECT_TRUE(IndexInStep(folder)) << qPrintable(folder);

    // The moved messages kept their text and flags.
    CEmailFolderCache archive;
    archive.SetFolder(u"USER_Archive"_qs);
    ASSERT_TRUE(archive.Load(TRUE));
    ASSERT_EQ(archive.GetCount(), 2);
    std::string raw;
    // The move has to carry the message text along, not just the row.
    ASSERT_TRUE(archive.GetAt(0).LoadRawText(raw));
    EXPECT_NE(raw.find("needle"), std::string::npos);
    // A file cut short gives no text rather than a part of it.
    {
        QFile cut(archive.GetAt(1).GetFilePath());
        ASSERT_TRUE(cut.resize(cut.size() / 2));
    }
    EXPECT_FALSE(archive.GetAt(1).LoadRawText(raw));

    ASSERT_TRUE(RemoveMessageFromFolderCache(archive.GetAt(0).GetFilePath(), u"USER_Archive"_qs));
    // Without validation the count shows the index just as the removal left it: 2 - 1 = 1 row.
    ASSERT_TRUE(archive.Load(FALSE));
    EXPECT_EQ(archive.GetCount(), 1);
}

// A copy the target's index cannot list is taken back and the source stays.
TEST_F(FolderStore, MoveWhoseTargetIndexFailsKeepsTheSource)
{
    const QString inbox = u"USER_In"_qs;
    const QString target = u"USER_Full"_qs;
    const QString name = Stem(Save(Message("m@x.example", "kept", "body"), inbox));
    // A folder where the target's index file belongs: the index cannot be written.
    ASSERT_TRUE(QDir().mkpath(GetMailFolderPath(target) + u"/CV_mail.access_cache"_qs));
    // The result counts completed moves, so a move that was taken back counts as 0.
    EXPECT_EQ(MoveMessagesToFolder(inbox, {name}, target, 0), 0);
    // The source file has to remain under its old name, and the inbox index has to list it still.
    EXPECT_EQ(FilesIn(inbox), QStringList{name + u".cv_mail"_qs});
    EXPECT_TRUE(FilesIn(target).isEmpty());
    EXPECT_TRUE(IndexInStep(inbox));
}

TEST_F(FolderStore, FolderNamesOutsideTheStoreAreRefused)
{
    // Counts the entries of the directory above the mail root before and after, so a file or
    // folder created there by one of the names is noticed.
    const QString outside = QFileInfo(GetMailRoot()).path();
    const int before = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    // USER_/../../y begins like an ordinary user folder, so checking the start of a name is not
    // enough. The backslash is refused like the slash.
    for (const QString& name : {u".."_qs, u"."_qs, u"../x"_qs, u"USER_/../../y"_qs, u""_qs, u"a\\b"_qs}) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_FALSE(IsSafeFolderName(name));
        EXPECT_TRUE(Save(Message("a@b.example", "x", "y"), name).isEmpty());
        CEmailFolderCache cache;
        EXPECT_FALSE(cache.SetFolder(name));
        EXPECT_EQ(MoveMessagesToFolder(u"CV_drafts"_qs, {u"x"_qs}, name, 0), 0);
    }
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), before);
    // Log names follow the same rule, so adding a key cannot create a file outside the log folder.
    EXPECT_FALSE(UpdateMessageLog(u"k"_qs, MessageLogAdd, u"../escape.log"_qs, 1000));
}

TEST_F(FolderStore, SearchBySenderSubjectAndText)
{
    const QString folder = u"USER_Find"_qs;
    Save(Message("Alice <alice@x.example>", "Quarterly report", "The numbers are in."), folder);
    Save(Message("Bob <bob@y.example>", "Lunch", "Pizza at noon?"), folder);
    Save(Message("Carol <carol@x.example>", "Re: Quarterly report", "NUMBERS look fine."), folder);
    CEmailFolderCache cache;
    CEmailFindCache texts;
    ASSERT_TRUE(cache.SetFolder(folder));
    ASSERT_TRUE(cache.Load(TRUE));
    texts.Load(folder);
    // SearchFolder returns row numbers. They are turned into sorted subjects, so the checks do not
    // depend on the order of the rows.
    const auto subjects = [&](const FolderSearchCriteria& criteria, bool& grew) {
        QStringList found;
        for (int i : SearchFolder(cache, texts, criteria, grew))
            found << cache.GetAt(i).m_sSubject;
        found.sort();
        return found;
    };
    bool grew = false;
    // The sender condition matches a part of the address: Alice and Carol are at x.example, Bob is
    // at y.example.
    EXPECT_EQ(subjects(Find(u"x.example"_qs, {}, {}), grew), (QStringList{u"Quarterly report"_qs, u"Re: Quarterly report"_qs}));
    EXPECT_EQ(subjects(Find({}, u"lunch"_qs, {}), grew), QStringList{u"Lunch"_qs});
    // Sender and subject are in the rows already, so neither search had to add a body text.
    EXPECT_FALSE(grew);
    EXPECT_EQ(subjects(Find({}, {}, u"numbers"_qs), grew), (QStringList{u"Quarterly report"_qs, u"Re: Quarterly report"_qs}));
    // The first search by text has to decode the bodies and keep them.
    EXPECT_TRUE(grew);
    // Carol's message has the word only as NUMBERS and drops out once case counts.
    EXPECT_EQ(subjects(Find({}, {}, u"numbers"_qs, true), grew), QStringList{u"Quarterly report"_qs});
    // The texts are kept from the search before. As grew was TRUE until this call, SearchFolder
    // must also set it back and not only raise it.
    EXPECT_FALSE(grew);
    EXPECT_EQ(subjects(Find(u"bob"_qs, {}, u"pizza"_qs), grew), QStringList{u"Lunch"_qs});
    // All conditions must hold for the same message: the sender is Alice, but the pizza is in
    // Bob's.
    EXPECT_TRUE(subjects(Find(u"alice"_qs, {}, u"pizza"_qs), grew).isEmpty());
    FolderSearchCriteria large;
    // The other fields stay empty, so the length alone rules out these short messages.
    large.minTextLength = 1000000;
    EXPECT_TRUE(subjects(large, grew).isEmpty());
    const int before = texts.GetCount();
    ASSERT_TRUE(texts.Save());
    ASSERT_TRUE(cache.Save());
    // The saved search positions serve the next search without decoding again.
    CEmailFolderCache again;
    CEmailFindCache againTexts;
    again.SetFolder(folder);
    ASSERT_TRUE(again.Load(TRUE));
    againTexts.Load(folder);
    // This word was not searched before, so the hit has to come from the loaded texts and not from
    // a remembered result.
    EXPECT_EQ(SearchFolder(again, againTexts, Find({}, {}, u"noon"_qs), grew).size(), 1);
    EXPECT_FALSE(grew);
    EXPECT_EQ(againTexts.GetCount(), before);
}

// The body search's scan for one character in its case forms finds what a matcher that
// folds every character finds.
TEST(TextFinderCases, FindsWhatAFoldingMatcherFinds)
{
    // The texts cover awkward cases: sigma with its separate final form, the Kelvin sign that
    // folds to k, sharp s beside SS, a text that ends inside a needle, an empty text and
    // characters of two UTF-16 units.
    const QString texts[] = {
        u"Meeting about the ZEPHYRINE plan"_qs, u"zephyrin is not it"_qs, u"Stra\u00dfe und STRASSE"_qs,
        u"\u039f\u0394\u039f\u03a3 and \u03bf\u03b4\u03bf\u03c2"_qs, u"the \u212aelvin sign, kelvin"_qs,
        u"ends with zeph"_qs, u"x"_qs, QString(), u"\U0001F600 smile \U0001F600"_qs, u"  two  blanks  "_qs,
    };
    // The single letters s and k have a third case form besides upper and lower, the long s and
    // the Kelvin sign.
    const QString needles[] = {u"zephyrine"_qs, u"zeph"_qs, u"STRASSE"_qs, u"stra\u00dfe"_qs, u"\u03bf\u03b4\u03bf\u03c3"_qs,
                               u"KELVIN"_qs, u"x"_qs, u"smile \U0001F600"_qs, u"  "_qs, u"plan!"_qs, u"s"_qs, u"k"_qs};
    for (const QString& needle : needles) {
        for (const Qt::CaseSensitivity cs : {Qt::CaseInsensitive, Qt::CaseSensitive}) {
            // QStringMatcher supplies the expected answer for each pair, so new texts or needles
            // can be added without writing down results.
            const TextFinder finder(needle, cs);
            const QStringMatcher matcher(needle, cs);
            for (const QString& text : texts) {
                EXPECT_EQ(finder.FoundIn(text), matcher.indexIn(text) >= 0)
                    << qPrintable(needle) << " in " << qPrintable(text) << " case " << int(cs);
            }
        }
    }
    // An empty needle counts as found. It needs its own check because the list above has none.
    EXPECT_TRUE(TextFinder(QString(), Qt::CaseInsensitive).FoundIn(u"anything"_qs));
}

TEST_F(FolderStore, ActionLogsTestAddAndRemoveKeys)
{
    // Blanks, line ends and angle brackets are stripped and the rest is put in lower case. The
    // other three arguments do not matter while an id is left.
    EXPECT_EQ(MakeMessageLogKey(u"  <ABC@Example.COM>\r\n"_qs, u"f"_qs, u"d"_qs, u"s"_qs), u"abc@example.com"_qs);
    // Nothing remains between the brackets, so the key is the other three joined: f, d and s give
    // "fds".
    EXPECT_EQ(MakeMessageLogKey(u" <> "_qs, u"f"_qs, u"d"_qs, u"s"_qs), u"fds"_qs);
    const QString log = u"__read_messages.log"_qs;
    const QString path = QString::fromUtf16(GetTempFilesFolder()) + u'/' + log;
    QFile::remove(path);
    // Asking for a key in a log that does not exist answers FALSE but creates the file, as the
    // next check shows.
    EXPECT_FALSE(UpdateMessageLog(u"one@x"_qs, MessageLogTest, log, 50000));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(UpdateMessageLog(u"one@x"_qs, MessageLogAdd, log, 50000));
    EXPECT_TRUE(UpdateMessageLog(u"two@x"_qs, MessageLogAdd, log, 50000));
    // Adding a key that is already logged succeeds without writing a second line.
    EXPECT_TRUE(UpdateMessageLog(u"two@x"_qs, MessageLogAdd, log, 50000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // New keys go to the front, so two@x stands before the older one@x.
    EXPECT_EQ(file.readAll(), QByteArray("two@x\r\none@x\r\n"));
    // The same QFile is opened again further down, and open fails on a file that is still open.
    file.close();
    MAILDETAILS details;
    details.sMessageId = u"<TWO@x>"_qs;
    // The id <TWO@x> goes through the key rules above and becomes two@x, which is logged.
    EXPECT_TRUE(UpdateMessageLog(details, MessageLogTest, log, 50000));
    // Without an id the key is sender, date and subject joined. The date was not set, which leaves
    // "fromsubject".
    details.sMessageId.clear();
    details.sFrom = u"from"_qs;
    details.sSubject = u"subject"_qs;
    EXPECT_TRUE(UpdateMessageLog(details, MessageLogAdd, log, 50000));
    EXPECT_TRUE(UpdateMessageLog(u"fromsubject"_qs, MessageLogTest, log, 50000));
    EXPECT_TRUE(UpdateMessageLog(details, MessageLogRemove, log, 50000));
    EXPECT_FALSE(UpdateMessageLog(u""_qs, MessageLogTest, log, 50000));
    // one@x is in the log at this point, so the FALSE comes from the action number and not from a
    // missing key.
    EXPECT_FALSE(UpdateMessageLog(u"one@x"_qs, 3, log, 50000));
    EXPECT_TRUE(UpdateMessageLog(u"one@x"_qs, MessageLogRemove, log, 50000));
    EXPECT_FALSE(UpdateMessageLog(u"one@x"_qs, MessageLogTest, log, 50000));
    EXPECT_TRUE(UpdateMessageLog(u"two@x"_qs, MessageLogTest, log, 50000));

    // Beyond the maximum the log keeps at most maximum - 10000 characters, whole lines.
    for (int i = 0; i < 700; ++i)
        ASSERT_TRUE(UpdateMessageLog(QString::asprintf("key-%04d@long.example", i), MessageLogAdd, log, 15000));
    // A line is 21 + 2 = 23 characters, so 700 keys would need 16100 and the log must have been
    // cut on the way.
    EXPECT_LE(QFileInfo(path).size(), 15000);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    // The newest key is at the front and the cut takes old lines from the end, so the last key
    // added always survives.
    EXPECT_TRUE(text.startsWith("key-0699@long.example\r\n"));
    EXPECT_TRUE(text.endsWith("@long.example\r\n"));

    // Several keys in one rewrite: as single adds in their order, logged keys and repeats
    // skipped, the log still cut to its maximum.
    QFile::remove(path);
    ASSERT_TRUE(UpdateMessageLog(u"b@x"_qs, MessageLogAdd, log, 50000));
    EXPECT_TRUE(AddToMessageLog({u"a@x"_qs, u"b@x"_qs, u"c@x\r\n"_qs, u"a@x"_qs}, log, 50000));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // a@x goes before the logged b@x, then c@x, without its line end, before both. The second a@x
    // adds nothing.
    EXPECT_EQ(file.readAll(), QByteArray("c@x\r\na@x\r\nb@x\r\n"));
    file.close();
    // One empty key makes the whole call fail, and the valid d@x beside it is not written either.
    EXPECT_FALSE(AddToMessageLog({u"d@x"_qs, QString()}, log, 50000));
    EXPECT_FALSE(UpdateMessageLog(u"d@x"_qs, MessageLogTest, log, 50000));
    QStringList many;
    for (int i = 0; i < 700; ++i)
        many << QString::asprintf("key-%04d@long.example", i);
    // Again 700 * 23 = 16100 characters against 15000, now cut within a single rewrite.
    ASSERT_TRUE(AddToMessageLog(many, log, 15000));
    EXPECT_LE(QFileInfo(path).size(), 15000);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("key-0699@long.example\r\n"));
    file.close();
}

// Keys match whole: a key that is the start, the end or the middle of a logged key is
// not that key, and removing it leaves the longer key alone.
TEST_F(FolderStore, ActionLogsMatchWholeKeysOnly)
{
    const QString log = u"__forwarded_messages.log"_qs;
    const QString path = QString::fromUtf16(GetTempFilesFolder()) + u'/' + log;
    // logged is the key written to the file, and other is the near miss that must not be taken for
    // it.
    struct Case {
        const char* name;
        const char* logged;
        const char* other;
    } cases[] = {
        {"prefix", "123@x", "123@x.example"},
        {"suffix", "123@x", "23@x"},
        {"substring", "a123@x.example", "123@x"},
        {"equal but for case", "abc@x", "ABC@x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        const QString logged = QString::fromLatin1(c.logged);
        const QString other = QString::fromLatin1(c.other);
        ASSERT_TRUE(UpdateMessageLog(logged, MessageLogAdd, log, 50000));
        // Keys given as strings are compared with case, so ABC@x is not abc@x. Lower case comes
        // from building the key out of a message id.
        EXPECT_FALSE(UpdateMessageLog(other, MessageLogTest, log, 50000));
        // Removing a key that is not logged still returns TRUE, so the result does not tell
        // whether a line was deleted.
        EXPECT_TRUE(UpdateMessageLog(other, MessageLogRemove, log, 50000));
        EXPECT_TRUE(UpdateMessageLog(logged, MessageLogTest, log, 50000));
        // Added, the other key is a line of its own; removed, the logged key stays whole.
        ASSERT_TRUE(UpdateMessageLog(other, MessageLogAdd, log, 50000));
        EXPECT_TRUE(UpdateMessageLog(other, MessageLogTest, log, 50000));
        ASSERT_TRUE(UpdateMessageLog(other, MessageLogRemove, log, 50000));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The exact bytes are compared, so a leftover blank line or a shortened key would show.
        EXPECT_EQ(file.readAll(), QByteArray(c.logged) + "\r\n");
    }
    // A key with a line break in it is one key, not two.
    QFile::remove(path);
    // The log holds one key per line. Written unchanged, the break would split this key, and
    // "from" would then be found as a line of its own.
    ASSERT_TRUE(UpdateMessageLog(u"from\r\nsubject"_qs, MessageLogAdd, log, 50000));
    EXPECT_FALSE(UpdateMessageLog(u"from"_qs, MessageLogTest, log, 50000));
    // The key is looked up with the same break in it, so storing and testing must treat it alike.
    EXPECT_TRUE(UpdateMessageLog(u"from\r\nsubject"_qs, MessageLogTest, log, 50000));
}

TEST_F(FolderStore, TwoThreadsWritingKeepEveryRowAndKey)
{
    // The thread number is part of each sender and key, as in 1-0 and 2-0, so the threads never
    // write the same message and a lost one cannot hide behind a repeat.
    const auto work = [](int thread) {
        for (int i = 0; i < 25; ++i) {
            const std::string tag = std::to_string(thread) + "-" + std::to_string(i);
            Save(Message("t" + tag + "@x.example", "thread " + tag, "b"), u"CV_spam"_qs);
            UpdateMessageLog(QString::fromStdString("id-" + tag), MessageLogAdd, u"__notified_messages.log"_qs, 500000);
        }
    };
    // The worker runs with 1 while this thread runs with 2, both on the same folder and the same
    // log.
    std::thread worker(work, 1);
    work(2);
    // Both writers must be finished before the counts are read, and destroying a std::thread that
    // was not joined ends the program.
    worker.join();
    CEmailFolderCache cache;
    cache.SetFolder(u"CV_spam"_qs);
    // Loaded without validation on purpose: a validating load would add rows missing from the
    // index and hide that one writer overwrote the other's.
    ASSERT_TRUE(cache.Load(FALSE));
    // Two threads with 25 messages each.
    EXPECT_EQ(cache.GetCount(), 50);
    EXPECT_TRUE(IndexInStep(u"CV_spam"_qs));
    // The line end on each key tested here is trimmed before the comparison, so it matches the key
    // logged without one.
    for (int thread = 1; thread <= 2; ++thread) {
        for (int i = 0; i < 25; ++i)
            EXPECT_TRUE(UpdateMessageLog(QString::asprintf("id-%d-%d\r\n", thread, i), MessageLogTest,
                                         u"__notified_messages.log"_qs, 500000));
    }
}
