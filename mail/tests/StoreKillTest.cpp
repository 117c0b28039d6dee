#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/StoreKillMessages.h"
#include "mail/tests/StoreTestChecks.h"
#include "mail/tests/StoreTestInstall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The child started on a pipe; its output lines are read until it is killed.
class KilledChild {
public:
    explicit KilledChild(int firstId)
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
            execl(STORE_KILL_CHILD, STORE_KILL_CHILD, id.c_str(), static_cast<char*>(nullptr));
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
    // Kills it and gives the ids it reported as stored.
    std::set<int> Kill()
    {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        std::set<int> saved;
        for (std::string line = Line(); !line.empty(); line = Line()) {
            if (line.rfind("saved ", 0) == 0)
                saved.insert(std::atoi(line.c_str() + 6));
        }
        return saved;
    }
    bool Started() const { return m_pid > 0 && m_out; }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

// Every message file of the two folders must be whole; gives the ids found.
std::multiset<int> CheckFiles(int run)
{
    std::multiset<int> found;
    for (const QString& folder : {kKillFolderA, kKillFolderB}) {
        QDirIterator it(GetMailFolderPath(folder), {u"*.cv_mail"_qs}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            CEmailFile message;
            EXPECT_TRUE(message.ReadFile(path)) << "run " << run << " " << qPrintable(path);
            EXPECT_FALSE(message.IsDamaged()) << "run " << run << " " << qPrintable(path);
            const int id = KillTestMessageId(message.m_sText);
            EXPECT_EQ(message.m_sText, KillTestMessage(id)) << "run " << run << " " << qPrintable(path);
            found.insert(id);
        }
    }
    return found;
}
} // namespace

TEST(StoreKill, EveryMessageStaysWholeInItsOldOrNewPlace)
{
    StoreTestInstall::Prepare();
    std::mt19937 random(20261217);
    std::set<int> stored;
    constexpr int kRuns = 220;
    for (int run = 0; run < kRuns; ++run) {
        KilledChild child(run * 1000);
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.Line(), "ready\n");
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        const std::set<int> saved = child.Kill();
        stored.insert(saved.begin(), saved.end());

        const std::multiset<int> found = CheckFiles(run);
        for (int id : stored)
            ASSERT_TRUE(found.count(id) > 0) << "message " << id << " lost after run " << run;

        // Both indexes come back in step with the files.
        for (const QString& folder : {kKillFolderA, kKillFolderB}) {
            CEmailFolderCache cache;
            ASSERT_TRUE(cache.SetFolder(folder));
            ASSERT_TRUE(cache.Load(TRUE));
            ASSERT_TRUE(IndexInStep(folder)) << "run " << run;
        }
        if (found.size() > 30) {
            for (const QString& folder : {kKillFolderA, kKillFolderB})
                QDir(GetMailFolderPath(folder)).removeRecursively();
            stored.clear();
        }
    }
}
