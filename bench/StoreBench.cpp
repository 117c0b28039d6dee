// The local mail store at scale: a folder of 10,000 messages rebuilt from its files, an
// index of 50,000 rows loaded, a body-text search over the 10,000 messages, cold (every
// text decoded) and warm (texts from the search-text cache), against grep -r -i over the
// same messages as plain files in the same run, and 400 messages moved into a folder of
// 16,000.
#include "mail/store/CEmailFile.h"
#include "mail/store/CEmailFindCache.h"
#include "mail/store/CEmailFolderCache.h"
#include "mail/store/FolderOperations.h"
#include "mail/store/FolderSearch.h"
#include "mail/store/MailFolders.h"
#include "mail/tests/StoreTestChecks.h"
#include "mail/tests/StoreTestInstall.h"
#include "testsupport/TestHome.h"
#include "MedianTime.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// One message in a hundred carries the searched word, so this count also fixes the expected
// result: 10,000 messages give 100 hits. It must stay a multiple of 100 for main's check to hold.
constexpr int kMessages = 10000;
const QString kFolder = QStringLiteral("USER_Bench");

// The text depends on the number alone, so the store's copy and the plain copy of a message match,
// and every run works on the same mail. Message 7 is about "travel", has 54 lines and then the
// line with the searched word.
std::string MessageText(int i)
{
    static const char* const words[] = {"meeting", "invoice", "holiday", "report", "garden", "network",
                                        "budget",  "travel",  "kitchen", "server", "lunch",  "project"};
    std::string text = "From: Person " + std::to_string(i) + " <p" + std::to_string(i) +
                       "@bench.example>\r\nTo: me@home.example\r\nSubject: About the " + words[i % 12] +
                       "\r\nDate: Tue, 2 Jan 2024 09:00:00 +0000\r\nMessage-ID: <" + std::to_string(i) +
                       "@bench.example>\r\n\r\n";
    // Between 5 and 64 lines: message 10 gets 5 + 70 % 60 = 15.
    const int lines = 5 + (i * 7) % 60;
    for (int line = 0; line < lines; ++line) {
        text += "Line " + std::to_string(line) + " talks about the " + words[(i + line) % 12] + " and the " +
                words[(i * 3 + line) % 12] + ".\r\n";
    }
    // Messages 7, 107, 207 and so on hold the word that Search and Grep look for; none of the
    // words above contains it.
    if (i % 100 == 7)
        text += "The Zephyrine plan is attached.\r\n";
    return text;
}

// Message files written quickly (no flush to the disk: the folders are set up, not
// measured) and indexed by a rebuild.
void FillFolder(const QString& folder, int first, int count)
{
    // The folder must exist before its path is used for the files.
    EnsureMailFolder(folder);
    const QString path = GetMailFolderPath(folder);
    for (int i = first; i < first + count; ++i) {
        CEmailFile message;
        message.m_sText = MessageText(i);
        // The number is part of the file name, so folders whose messages are later moved together
        // need ranges that do not overlap.
        WriteFileWhole(path + QString::asprintf("/p%d_bench_example_%d.cv_mail", i, i), message.ToBytes(), false);
    }
    // The files were written past the index, so it is rebuilt before another cache object loads
    // this folder.
    CEmailFolderCache cache;
    cache.SetFolder(folder);
    cache.Rebuild();
}

// Three times: 400 new messages moved into the big folder; the median time.
double MoveIntoBigFolder(int& moved)
{
    const QString big = QStringLiteral("USER_Move16k");
    const QString source = QStringLiteral("USER_MoveFrom");
    // Takes the numbers 100000 to 115999, clear of the source messages, which start at 200000.
    FillFolder(big, 100000, 16000);
    std::vector<double> times;
    moved = 0;
    for (int run = 0; run < 3; ++run) {
        // Each run gets fresh numbers: 200000 to 200399, then from 200400, then from 200800. The
        // names therefore never clash with those moved before, and the big folder grows by 400 a
        // run.
        FillFolder(source, 200000 + run * 400, 400);
        CEmailFolderCache cache;
        cache.SetFolder(source);
        cache.Load(FALSE);
        QStringList names;
        for (int i = 0; i < cache.GetCount(); ++i)
            names << cache.GetAt(i).GetFileName();
        // Filling the source and collecting the names stay outside the timed part. The count adds
        // up over the runs, and main expects 1,200.
        times.push_back(ElapsedMs([&] { moved += MoveMessagesToFolder(source, names, big, 0); }));
    }
    return Median(times);
}

// Runs the real grep as a child process and waits for it, so the caller's time includes starting
// the process. True means that grep ended normally and found the word; it exits with 1 when
// nothing matches.
bool Grep(const QString& folder)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const QByteArray dir = QFile::encodeName(folder);
        // Keeps the file names grep lists out of the result lines the bench prints.
        freopen("/dev/null", "w", stdout);
        execlp("grep", "grep", "-r", "-i", "-l", "zephyrine", dir.constData(), static_cast<char*>(nullptr));
        // Reached only when grep could not be started. _exit leaves the parent's copied stdio
        // buffers unwritten, and 127 makes the caller return false.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Both caches are new objects on each call, so only what an earlier call saved to disk can make a
// later one faster. Loading them is part of the measured time.
int Search(bool& grew)
{
    CEmailFolderCache cache;
    CEmailFindCache texts;
    cache.SetFolder(kFolder);
    cache.Load(FALSE);
    texts.Load(kFolder);
    FolderSearchCriteria criteria;
    criteria.text = QStringLiteral("zephyrine");
    const int found = int(SearchFolder(cache, texts, criteria, grew).size());
    // Saving here is what turns the next call into a warm one; its cost counts in the cold figure.
    if (grew) {
        texts.Save();
        cache.Save();
    }
    return found;
}
} // namespace

int main()
{
    // The test home comes first, since the folders made below and the plain files live under it.
    TestHome::Enter();
    StoreTestInstall::Prepare();
    EnsureMailFolder(kFolder);
    const QString folderPath = GetMailFolderPath(kFolder);
    const QString plainPath = QString::fromStdString(TestHome::Root()) + QStringLiteral("/plain");
    QDir().mkpath(plainPath);
    for (int i = 0; i < kMessages; ++i) {
        CEmailFile message;
        message.m_sText = MessageText(i);
        message.WriteFile(folderPath + QString::asprintf("/p%d_bench_example_%d.cv_mail", i, i));
        // The same text again as a plain file, so that grep reads the same messages as the store
        // search.
        QFile plain(plainPath + QString::asprintf("/%d.eml", i));
        plain.open(QIODevice::WriteOnly);
        plain.write(message.m_sText.data(), qint64(message.m_sText.size()));
    }

    CEmailFolderCache cache;
    cache.SetFolder(kFolder);
    // This cache also supplies the rows of the big index below, so it has to be filled first.
    const double rebuild = ElapsedMs([&] { cache.Rebuild(); });

    // An index of 50,000 rows: the folder's rows five times over.
    const QString bigFolder = QStringLiteral("USER_Big");
    EnsureMailFolder(bigFolder);
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        CArchive ar(&buffer, CArchive::store);
        // The row count goes before the rows, 5 * 10,000 = 50,000, and must equal the number of
        // rows serialized below.
        ar.WriteCount(uint32_t(cache.GetCount() * 5));
        for (int copy = 0; copy < 5; ++copy) {
            for (int i = 0; i < cache.GetCount(); ++i) {
                CCachedEmail row = cache.GetAt(i);
                // The suffixes _0 to _4 keep the five copies of a row apart by file name.
                row.m_sFileName.push_back('_');
                row.m_sFileName.append(std::to_string(copy));
                row.Serialize(ar);
            }
        }
        // The archive buffers its output, so it is flushed before the bytes are used; otherwise
        // the last rows could be missing.
        ar.Flush();
        WriteFileWhole(GetMailFolderPath(bigFolder) + QStringLiteral("/CV_mail.access_cache"), bytes);
    }
    std::vector<double> loads;
    int bigRows = 0;
    for (int run = 0; run < 5; ++run) {
        // A new object each run, so that every load starts from the index file and not from rows
        // already in memory.
        CEmailFolderCache big;
        big.SetFolder(bigFolder);
        loads.push_back(ElapsedMs([&] { big.Load(FALSE); }));
        bigRows = big.GetCount();
    }

    bool grew = false;
    int coldFound = 0;
    // This has to be the first search of the folder, because Search saves the texts it decoded.
    const double cold = ElapsedMs([&] { coldFound = Search(grew); });
    std::vector<double> warm;
    std::vector<double> grep;
    int warmFound = 0;
    bool grepFound = false;
    // Search and grep take turns, so a change in the machine's load touches both medians alike.
    for (int run = 0; run < 5; ++run) {
        warm.push_back(ElapsedMs([&] { warmFound = Search(grew); }));
        grep.push_back(ElapsedMs([&] { grepFound = Grep(plainPath); }));
    }
    int moved = 0;
    const double move = MoveIntoBigFolder(moved);
    // Times are printed only when the work was right: 10,000 rows, 50,000 big rows, 100 hits both
    // cold and warm, 1,200 moved messages and an index in step.
    if (cache.GetCount() != kMessages || bigRows != 5 * kMessages || coldFound != kMessages / 100 ||
        warmFound != coldFound || !grepFound || moved != 3 * 400 || !IndexInStep(QStringLiteral("USER_Move16k"))) {
        std::fprintf(stderr, "bench store: wrong results (%d rows, %d big rows, %d/%d found, %d moved)\n",
                     cache.GetCount(), bigRows, coldFound, warmFound, moved);
        return 1;
    }
    std::printf("bench store_rebuild_10k: %.0f ms (target < 10000)\n", rebuild);
    std::printf("bench index_load_50k: %.1f ms (target < 200)\n", Median(loads));
    std::printf("bench search_cold_10k: %.0f ms (target < 10000)\n", cold);
    // The target is no fixed number but grep's own median from this run.
    std::printf("bench search_warm_10k: %.1f ms (target < %.1f)\n", Median(warm), Median(grep));
    std::printf("bench search_warm_vs_grep: %.2f ratio (target < 1)\n", Median(warm) / Median(grep));
    std::printf("bench folder_move_400_into_16k: %.0f ms (target <= 1000)\n", move);
    TestHome::Leave();
    return 0;
}
