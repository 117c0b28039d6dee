// Works on two small folders without end, so that the kill test can stop it at any point:
// saves messages (printing "saved <id>" once each is stored), moves them back and forth,
// puts old-version files in place and compacts them, and changes flags.
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/ArchiveBytes.h"
#include "mail/tests/StoreKillMessages.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {
// The first row's file name of the folder, or empty.
QString FirstMessage(const QString& folder)
{
    CEmailFolderCache cache;
    if (!cache.SetFolder(folder) || !cache.Load(FALSE) || cache.GetCount() == 0)
        return {};
    return cache.GetAt(0).GetFileName();
}

// A message file as the previous program version wrote it: the text uncompressed.
void PutOldVersionFile(int id)
{
    const std::string text = KillTestMessage(id);
    const QString path = GetMailFolderPath(kKillFolderA) + QString::asprintf("/old_%d.cv_mail", id);
    const QByteArray bytes = ArchiveBytes()
                                 .Int(5).Int(0x02).Int(0).UInt(1)
                                 .Narrow(text).Wide(u"Old"_qs).Wide(u"old@x.example"_qs).UInt(0x7FFF0001)
                                 .Get();
    if (!WriteFileWhole(path, bytes))
        return;
    std::printf("saved %d\n", id);
    std::fflush(stdout);
    AddMessageToFolderCache(path, kKillFolderA, 0);
}
} // namespace

int main(int argc, char** argv)
{
    int id = argc > 1 ? std::atoi(argv[1]) : 0;
    EnsureMailFolder(kKillFolderA);
    EnsureMailFolder(kKillFolderB);
    std::printf("ready\n");
    std::fflush(stdout);
    for (int step = 0;; ++step, ++id) {
        if (step % 4 == 3) {
            PutOldVersionFile(id);
        } else if (!SaveMessageToFolder(KillTestMessage(id), {}, 0, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
                                        u"me@x.example"_qs, u"Me"_qs, kKillFolderA, 0)
                        .isEmpty()) {
            std::printf("saved %d\n", id);
            std::fflush(stdout);
        }
        const QString from = step % 2 ? kKillFolderA : kKillFolderB;
        const QString to = step % 2 ? kKillFolderB : kKillFolderA;
        const QString name = FirstMessage(from);
        if (!name.isEmpty())
            MoveMessagesToFolder(from, {name}, to, 0);
        CEmailFolderCache cache;
        if (cache.SetFolder(kKillFolderA) && cache.Load(FALSE)) {
            if (step % 3 == 0)
                cache.Compact();
            else if (cache.GetCount() > 0)
                step % 2 ? cache.MarkRead(0) : cache.MarkUnread(0);
            cache.Save();
        }
    }
}
