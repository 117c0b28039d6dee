// Repeats one kind of store operation on small folders without end, so that the kill test
// can stop it at any point. The operation is the second argument: "move" (selections back
// and forth between two folders), "trash" (selections to the trash and back), "delete"
// (selections deleted for good), "flags" (several flag changes, then one save), "batch"
// (messages stored as one batch listed at its end, then some deleted) or "compact"
// (old-version files compacted). New messages are stored as the folders run
// low; the child prints "saved <id>" once a message is stored, "deleting <id>" before and
// "deleted <id>" after a delete for good.
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/ArchiveBytes.h"
#include "mail/tests/StoreKillMessages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int g_nextId = 0;

void Report(const char* what, int id)
{
    std::printf("%s %d\n", what, id);
    std::fflush(stdout);
}

// The first rows' file names of the folder.
QStringList FirstMessages(const QString& folder, int count)
{
    CEmailFolderCache cache;
    QStringList names;
    if (!cache.SetFolder(folder) || !cache.Load(FALSE))
        return names;
    for (int i = 0; i < cache.GetCount() && i < count; ++i)
        names << cache.GetAt(i).GetFileName();
    return names;
}

int MessageCount(const QString& folder)
{
    CEmailFolderCache cache;
    return cache.SetFolder(folder) && cache.Load(FALSE) ? cache.GetCount() : 0;
}

// Stores the messages one by one, or as one batch whose files are flushed as they are
// written and listed together at its end.
void StoreMessages(int count, bool asBatch = false)
{
    FolderSaveBatch batch;
    batch.flush = FolderSaveBatch::Flush::EachFile;
    for (int i = 0; i < count; ++i, ++g_nextId) {
        if (!SaveMessageToFolder(KillTestMessage(g_nextId), {}, 0, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
                                 u"me@x.example"_qs, u"Me"_qs, kKillFolderA, 0, asBatch ? &batch : nullptr)
                 .isEmpty())
            Report("saved", g_nextId);
    }
    FinishSavingToFolder(batch, kKillFolderA);
}

// A message file as the previous program version wrote it (the text uncompressed), put in
// place the way the store writes a file: named in the folder's change journal first.
void PutOldVersionFile()
{
    const int id = g_nextId++;
    const QString name = QString::asprintf("old_%d", id);
    const QByteArray bytes = ArchiveBytes()
                                 .Int(5).Int(0x02).Int(0).UInt(1)
                                 .Narrow(KillTestMessage(id)).Wide(u"Old"_qs).Wide(u"old@x.example"_qs)
                                 .UInt(0x7FFF0001)
                                 .Get();
    CEmailFolderCache cache;
    if (!cache.SetFolder(kKillFolderA) || !cache.Load(FALSE) || !cache.JournalFileChange(name))
        return;
    const QString path = GetMailFolderPath(kKillFolderA) + u'/' + name + u".cv_mail"_qs;
    if (!WriteFileWhole(path, bytes))
        return;
    Report("saved", id);
    cache.AddMessageFile(path, name + u".cv_mail"_qs, kKillFolderA, 0);
    cache.Save();
}

void DeleteForGood()
{
    CEmailFolderCache cache;
    if (!cache.SetFolder(kKillFolderA) || !cache.Load(FALSE))
        return;
    QStringList names;
    std::vector<int> ids;
    for (int i = 0; i < cache.GetCount() && i < 3; ++i) {
        names << cache.GetAt(i).GetFileName();
        ids.push_back(KillTestSubjectId(cache.GetAt(i).m_sSubject));
    }
    for (int id : ids)
        Report("deleting", id);
    if (DeleteMessagesFromFolder(kKillFolderA, names, FALSE, 0) == int(names.size())) {
        for (int id : ids)
            Report("deleted", id);
    }
}

void ChangeFlags(int round)
{
    CEmailFolderCache cache;
    if (!cache.SetFolder(kKillFolderA) || !cache.Load(FALSE))
        return;
    for (int i = 0; i < cache.GetCount(); ++i) {
        switch ((round + i) % 4) {
        case 0: cache.MarkRead(i); break;
        case 1: cache.MarkUnread(i); break;
        case 2: cache.MarkForwarded(i); break;
        default: cache.ClearMarks(i); break;
        }
    }
    cache.Save();
}
} // namespace

int main(int argc, char** argv)
{
    g_nextId = argc > 1 ? std::atoi(argv[1]) : 0;
    const char* mode = argc > 2 ? argv[2] : "move";
    EnsureMailFolder(kKillFolderA);
    EnsureMailFolder(kKillFolderB);
    std::printf("ready\n");
    std::fflush(stdout);
    const QString trash = QString::fromLatin1(kTrashFolder);
    for (int round = 0;; ++round) {
        if (MessageCount(kKillFolderA) + MessageCount(kKillFolderB) < 6)
            StoreMessages(4);
        if (std::strcmp(mode, "move") == 0) {
            MoveMessagesToFolder(kKillFolderA, FirstMessages(kKillFolderA, 4), kKillFolderB, 0);
            MoveMessagesToFolder(kKillFolderB, FirstMessages(kKillFolderB, 4), kKillFolderA, 0);
        } else if (std::strcmp(mode, "trash") == 0) {
            DeleteMessagesFromFolder(kKillFolderA, FirstMessages(kKillFolderA, 3), TRUE, 0);
            MoveMessagesToFolder(trash, FirstMessages(trash, 3), kKillFolderA, 0);
        } else if (std::strcmp(mode, "delete") == 0) {
            DeleteForGood();
        } else if (std::strcmp(mode, "flags") == 0) {
            ChangeFlags(round);
        } else if (std::strcmp(mode, "batch") == 0) {
            StoreMessages(4, true);
            DeleteForGood();
        } else {
            PutOldVersionFile();
            CEmailFolderCache cache;
            if (cache.SetFolder(kKillFolderA) && cache.Load(FALSE))
                cache.Compact();
        }
    }
}
