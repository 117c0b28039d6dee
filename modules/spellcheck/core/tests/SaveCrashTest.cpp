// A save killed at any moment leaves either the old or the new dictionary, whole.
#include "modules/spellcheck/core/CFPSDictionary.h"
#include "modules/spellcheck/core/tests/DictionaryBytes.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process saves a new dictionary over an old one and is killed after a random delay, a
// hundred times over, and the file left behind must equal one of two reference images byte for
// byte. The parent first builds both dictionaries in one pool and times an undisturbed save, which
// sets the range of the delays. Both dictionaries hold generated words that are distinct and
// unsorted: i = 1 gives 7919, and i = 13 gives 102947 % 100003 = 2944.
std::string NumberedWords(const char* stem, int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += stem + std::to_string(i * 7919 % 100003) + "\n";
    return lines;
}

TEST(SaveCrash, KilledSaveLeavesOldOrNewFileWhole)
{
    // With the clock fixed, a save that writes the time still gives the same bytes in every round.
    Clock::SetNow(1760000000000);
    const QString path = TestFilePath(QStringLiteral("crash/User.dic"));
    const QString newPath = TestFilePath(QStringLiteral("crash-new.dic"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    CWordPool pool;
    ASSERT_TRUE(pool.Allocate(1 << 22));
    CFPSDictionary oldWords(pool);
    oldWords.AddWordsFromText(NumberedWords("old", 20000));
    ASSERT_TRUE(oldWords.Save(path));
    const QByteArray oldBytes = ReadWholeFile(path);
    CFPSDictionary newWords(pool);
    newWords.AddWordsFromText(NumberedWords("new", 30000));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(newWords.Save(newPath));
    const auto saveMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    const QByteArray newBytes = ReadWholeFile(newPath);
    ASSERT_NE(oldBytes, newBytes);

    std::mt19937 random(57);
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < 100; ++round) {
        {
            // The inner scope closes the file before the fork, so the old bytes are written out
            // before the child starts.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(oldBytes);
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            newWords.Save(path);
            _exit(0);
        }
        // Kill at a random point before, during or after the save.
        usleep(static_cast<useconds_t>(random() % static_cast<uint64_t>(saveMicros * 3 / 2 + 1)));
        // A child that has already finished stays a zombie until waitpid, so its pid cannot have
        // passed to another process.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray found = ReadWholeFile(path);
        ASSERT_TRUE(found == oldBytes || found == newBytes) << "round " << round << ": " << found.size() << " bytes";
        (found == oldBytes ? sawOld : sawNew)++;
    }
    // Both outcomes happen, so the kills did land inside saves.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    Clock::UseSystemTime();
}

} // namespace
