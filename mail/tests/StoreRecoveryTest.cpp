// The states a killed process leaves in the store, made by hand, and what the next load
// makes of them: a move or delete half done, a flag change whose index was never saved, a
// new file its index does not list yet, and temporary files of dead writers.
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFindCache.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mail/store/MoveJournal.h"
#include "mail/tests/StoreTestChecks.h"
#include "mail/tests/StoreTestInstall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString kInbox = QStringLiteral("USER_In");
const QString kArchive = QStringLiteral("USER_Archive");

QString SaveNumbered(int n, const QString& folder = kInbox)
{
    const std::string number = std::to_string(n);
    const std::string text = "From: m" + number + "@x.example\r\nSubject: s" + number + "\r\n\r\nbody " + number;
    return QFileInfo(SaveMessageToFolder(text, {}, n, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, u"me@x.example"_qs,
                                         u"Me"_qs, folder, 0))
        .completeBaseName();
}

int RowsIn(const QString& folder)
{
    CEmailFolderCache cache;
    return cache.SetFolder(folder) && cache.Load(FALSE) ? cache.GetCount() : -1;
}

QString MovePlanPath()
{
    return GetMailRoot() + u"/CV_mail.move_journal"_qs;
}

class StoreRecovery : public EmptyMailStore {};
} // namespace

// Killed after the first of three files was renamed: the next load of any folder moves
// the rest and lists each message once, in the target, with the source's search texts
// emptied.
TEST_F(StoreRecovery, MoveCutShortIsCompletedByTheNextLoad)
{
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << SaveNumbered(i);
    {
        CEmailFolderCache cache;
        CEmailFindCache texts;
        cache.SetFolder(kInbox);
        cache.Load(FALSE);
        texts.Load(kInbox);
        for (int i = 0; i < 3; ++i)
            cache.GetAt(i).m_nSearchIndex = texts.Add(u"body"_qs);
        ASSERT_TRUE(texts.Save());
        ASSERT_TRUE(cache.Save());
    }
    ASSERT_TRUE(EnsureMailFolder(kArchive));
    MoveJournal plan(kInbox, kArchive);
    for (int i = 0; i < 3; ++i)
        plan.Add({names[i], u"moved_"_qs + QString::number(i), i});
    ASSERT_TRUE(plan.Write());
    const QString inboxPath = GetMailFolderPath(kInbox) + u'/';
    const QString archivePath = GetMailFolderPath(kArchive) + u'/';
    ASSERT_TRUE(QFile::rename(inboxPath + names[0] + u".cv_mail"_qs, archivePath + u"moved_0.cv_mail"_qs));

    CEmailFolderCache archive;
    archive.SetFolder(kArchive);
    ASSERT_TRUE(archive.Load(FALSE));
    EXPECT_FALSE(QFileInfo::exists(MovePlanPath()));
    EXPECT_EQ(FilesIn(kArchive), (QStringList{u"moved_0.cv_mail"_qs, u"moved_1.cv_mail"_qs, u"moved_2.cv_mail"_qs}));
    ASSERT_EQ(archive.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const int row = archive.FindByFileName(u"moved_"_qs + QString::number(i));
        ASSERT_GE(row, 0);
        EXPECT_EQ(archive.GetAt(row).m_nRating, i);
        EXPECT_EQ(archive.GetAt(row).m_nSearchIndex, -1);
    }
    EXPECT_TRUE(FilesIn(kInbox).isEmpty());
    EXPECT_EQ(RowsIn(kInbox), 0);
    CEmailFindCache texts;
    texts.Load(kInbox);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(texts.GetAt(i)->isEmpty());
    EXPECT_TRUE(IndexInStep(kInbox));
    EXPECT_TRUE(IndexInStep(kArchive));
}

// Killed after the index was saved without the rows but before the files went: the next
// load deletes them, and a rebuild later does not bring them back.
TEST_F(StoreRecovery, DeleteCutShortNeverBringsMessagesBack)
{
    const QString kept = SaveNumbered(1);
    const QString gone = SaveNumbered(2);
    MoveJournal plan(kInbox, {});
    plan.Add({gone, {}, 0});
    ASSERT_TRUE(plan.Write());
    ASSERT_TRUE(RemoveMessageFromFolderCache(GetMailFolderPath(kInbox) + u'/' + gone + u".cv_mail"_qs, kInbox));

    CEmailFolderCache cache;
    cache.SetFolder(kInbox);
    ASSERT_TRUE(cache.Reset());
    EXPECT_EQ(FilesIn(kInbox), QStringList{kept + u".cv_mail"_qs});
    ASSERT_EQ(cache.GetCount(), 1);
    EXPECT_EQ(cache.GetAt(0).GetFileName(), kept);
}

// A journal that cannot be read is dropped; the folders stay as they are.
TEST_F(StoreRecovery, UnreadableMovePlanIsDropped)
{
    const QString name = SaveNumbered(1);
    ASSERT_TRUE(WriteFileWhole(MovePlanPath(), QByteArray("\x01\x00\x00\x00\xff", 5)));
    EXPECT_EQ(RowsIn(kInbox), 1);
    EXPECT_FALSE(QFileInfo::exists(MovePlanPath()));
    EXPECT_EQ(FilesIn(kInbox), QStringList{name + u".cv_mail"_qs});
}

// Flag changes whose index was never saved, and a stored file whose row was never added:
// the next load takes the rows from the files.
TEST_F(StoreRecovery, RowsNamedInTheChangeJournalFollowTheirFiles)
{
    SaveNumbered(1);
    SaveNumbered(2);
    {
        CEmailFolderCache cache;
        cache.SetFolder(kInbox);
        ASSERT_TRUE(cache.Load(FALSE));
        ASSERT_TRUE(cache.MarkUnread(0));
        ASSERT_TRUE(cache.MarkForwarded(1));
        // A new file written after its name was journalled; its row is never added.
        ASSERT_TRUE(cache.JournalFileChange(u"newcomer"_qs));
        CEmailFile message;
        message.m_sText = "From: n@x.example\r\nSubject: new\r\n\r\nnew";
        ASSERT_TRUE(message.WriteFile(GetMailFolderPath(kInbox) + u"/newcomer.cv_mail"_qs));
    }
    CEmailFolderCache cache;
    cache.SetFolder(kInbox);
    ASSERT_TRUE(cache.Load(FALSE));
    EXPECT_FALSE(QFileInfo::exists(GetMailFolderPath(kInbox) + u"/CV_mail.change_journal"_qs));
    ASSERT_EQ(cache.GetCount(), 3);
    for (int i = 0; i < cache.GetCount(); ++i) {
        CEmailFile stored;
        qint64 length = 0;
        ASSERT_TRUE(stored.ReadFile(cache.GetAt(i).GetFilePath(), &length));
        EXPECT_EQ(cache.GetAt(i).GetFlags(), stored.GetFlags()) << i;
        EXPECT_EQ(cache.GetAt(i).m_nFileSize, length) << i;
    }
    EXPECT_FALSE(cache.GetAt(0).m_bRead);
    EXPECT_TRUE(cache.GetAt(1).m_bForwarded);
    EXPECT_EQ(cache.GetAt(2).m_sSubject, u"new"_qs);
}

// Temporary files of a writer that is gone are removed; those of a live one stay.
TEST_F(StoreRecovery, LeftoverTemporaryFilesOfDeadWritersAreRemoved)
{
    SaveNumbered(1);
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    const QString folder = GetMailFolderPath(kInbox) + u'/';
    const QString deadFile = folder + QString::asprintf("x.cv_mail.%d-3.tmp~", int(dead));
    const QString liveFile = folder + QString::asprintf("CV_mail.access_cache.%d-7.tmp~", int(getpid()));
    const QString other = folder + u"notes.tmp~"_qs;
    for (const QString& path : {deadFile, liveFile, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CEmailFolderCache cache;
    cache.SetFolder(kInbox);
    ASSERT_TRUE(cache.Load(TRUE));
    EXPECT_FALSE(QFileInfo::exists(deadFile));
    EXPECT_TRUE(QFileInfo::exists(liveFile));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(cache.GetCount(), 1);
}
