// Kills a child that repeats one kind of store operation (moves, trashes, deletes for
// good, flag changes, batches of stored messages, compactions) at random points, then
// loads the folders once, as the next start would, and checks that every stored message
// is whole and listed exactly once, that every index row agrees with its file, that no
// deleted message came back, and that no journal or temporary file is left over.
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/StoreKillMessages.h"
#include "mail/tests/StoreTestInstall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString kTrash = QString::fromLatin1(kTrashFolder);

// The child started on a pipe; its output lines are read until it is killed.
class KilledChild {
public:
    KilledChild(int firstId, const char* mode)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string id = std::to_string(firstId);
            execl(STORE_KILL_CHILD, STORE_KILL_CHILD, id.c_str(), mode, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_out = fdopen(fds[0], "r");
    }
    ~KilledChild()
    {
        if (m_out)
            fclose(m_out);
    }
    // The next output line, empty at the end.
    std::string Line()
    {
        char buffer[128];
        return m_out && fgets(buffer, sizeof buffer, m_out) ? std::string(buffer) : std::string();
    }
    // Kills it and gives what it reported: the word of each line to the ids.
    std::map<std::string, std::set<int>> Kill()
    {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        std::map<std::string, std::set<int>> reports;
        for (std::string line = Line(); !line.empty(); line = Line()) {
            const size_t blank = line.find(' ');
            if (blank != std::string::npos)
                reports[line.substr(0, blank)].insert(std::atoi(line.c_str() + blank + 1));
        }
        return reports;
    }
    bool Started() const { return m_pid > 0 && m_out; }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

// Checks that the folder's index, loaded without validation, lists each message file once
// and agrees with it (flags, size), that every file is whole and that nothing else is left
// in the folder; adds the ids found.
void CheckFolder(const QString& folder, const std::string& where, std::multiset<int>& found)
{
    CEmailFolderCache cache;
    ASSERT_TRUE(cache.SetFolder(folder));
    ASSERT_TRUE(cache.Load(FALSE)) << where;
    std::set<QString> listed;
    for (int i = 0; i < cache.GetCount(); ++i) {
        const CCachedEmail& row = cache.GetAt(i);
        EXPECT_TRUE(listed.insert(row.GetFileName()).second) << where << " listed twice: " << row.m_sFileName;
        CEmailFile message;
        qint64 length = 0;
        ASSERT_TRUE(message.ReadFile(row.GetFilePath(), &length)) << where << " listed, no file: " << row.m_sFileName;
        EXPECT_FALSE(message.IsDamaged()) << where << " " << row.m_sFileName;
        EXPECT_EQ(row.GetFlags(), message.GetFlags()) << where << " flags of " << row.m_sFileName;
        EXPECT_EQ(row.m_nFileSize, length) << where << " size of " << row.m_sFileName;
        const int id = KillTestMessageId(message.m_sText);
        EXPECT_EQ(message.m_sText, KillTestMessage(id)) << where << " " << row.m_sFileName;
        found.insert(id);
    }
    // A validating load, as the folders window makes, removes what killed writers left.
    ASSERT_TRUE(cache.Load(TRUE)) << where;
    QDirIterator it(GetMailFolderPath(folder), QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.endsWith(u".cv_mail"_qs))
            EXPECT_EQ(listed.count(QFileInfo(name).completeBaseName()), 1u) << where << " unlisted " << qPrintable(name);
        else
            EXPECT_TRUE(name == u"CV_mail.access_cache"_qs || name == u"CV_mail.find_cache"_qs)
                << where << " left over: " << qPrintable(name);
    }
}
} // namespace

TEST(StoreKill, EveryMessageListedOnceAfterKillsInEachOperation)
{
    StoreTestInstall::Prepare();
    const char* const modes[] = {"move", "trash", "delete", "flags", "batch", "compact"};
    const QStringList folders = {kKillFolderA, kKillFolderB, kTrash};
    std::mt19937 random(20261217);
    std::set<int> stored;
    std::set<int> deleted;
    constexpr int kRuns = 350;
    for (int run = 0; run < kRuns; ++run) {
        const char* mode = modes[run % std::size(modes)];
        const std::string where = "run " + std::to_string(run) + " (" + mode + ")";
        KilledChild child(run * 1000, mode);
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.Line(), "ready\n");
        // The kill lands anywhere in the child's first operations.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        auto reports = child.Kill();
        stored.insert(reports["saved"].begin(), reports["saved"].end());
        deleted.insert(reports["deleted"].begin(), reports["deleted"].end());

        // The next start: the first load of a folder finishes what the kill cut short.
        std::multiset<int> found;
        for (const QString& folder : folders)
            CheckFolder(folder, where + " " + folder.toStdString(), found);
        ASSERT_FALSE(QFileInfo::exists(GetMailRoot() + u"/CV_mail.move_journal"_qs)) << where;
        for (int id : found)
            ASSERT_EQ(found.count(id), 1u) << "message " << id << " twice after " << where;
        for (int id : stored) {
            if (!deleted.count(id) && !reports["deleting"].count(id)) {
                ASSERT_EQ(found.count(id), 1u) << "message " << id << " lost after " << where;
            }
        }
        for (int id : deleted)
            ASSERT_EQ(found.count(id), 0u) << "deleted message " << id << " back after " << where;
        // A delete cut short is either done or undone, and stays so.
        for (int id : reports["deleting"]) {
            if (!found.count(id))
                deleted.insert(id);
        }
        if (HasFailure())
            return;

        if (found.size() > 30) {
            for (const QString& folder : folders)
                QDir(GetMailFolderPath(folder)).removeRecursively();
            stored.clear();
            deleted.clear();
        }
    }
}
