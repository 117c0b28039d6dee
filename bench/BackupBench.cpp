// The mail part of a backup at scale: 1 GB of stored messages (50 folders of 1,000 files of
// 20 KB) backed up into an empty CV_CONFIG against `cp -a` of the same folder in the same
// run, then backed up again unchanged, and the process's peak memory.
#include "backup/BackupSteps.h"
#include "foundation/DataFolders.h"
#include "foundation/RegistryAccess.h"
#include "testsupport/TestHome.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <chrono>
#include <cstdio>
#include <functional>

#include <sys/resource.h>

namespace {
constexpr int kFolders = 50;
constexpr int kFilesPerFolder = 1000;
constexpr int kFileBytes = 20 * 1024;

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MakeMail(const QString& folder)
{
    QByteArray bytes(kFileBytes, '\0');
    QRandomGenerator random(11);
    for (int f = 0; f < kFolders; ++f) {
        const QString sub = folder + QStringLiteral("/Folder%1").arg(f);
        QDir().mkpath(sub);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), kFileBytes / 4);
            QFile file(sub + QStringLiteral("/%1.cv_mail").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
    }
}
} // namespace

int main()
{
    TestHome::Enter();
    CreateRegKey(HKEY_CURRENT_USER, CALVORO_MAIN_KEY);
    const QString mail = QString::fromUtf16(GetEmailMessagesFolder());
    MakeMail(mail);
    const QString root = QString::fromStdString(TestHome::Root());
    const QString copy = root + QStringLiteral("/cp_copy");
    const QString config = root + QStringLiteral("/stick/CV_CONFIG");
    QDir().mkpath(config);
    const QByteArray from = QFile::encodeName(mail), to = QFile::encodeName(copy);

    // The reference first, so that both read the messages from the page cache.
    const double cp = Seconds([&] {
        const std::string command = "cp -a '" + from.toStdString() + "' '" + to.toStdString() + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "cp -a failed\n");
    });
    QStringList failed;
    const double first = Seconds([&] { failed = RunBackup(config, {BackupLayout::EmailMessages}); });
    const double again = Seconds([&] { failed += RunBackup(config, {BackupLayout::EmailMessages}); });
    if (!failed.isEmpty())
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(failed.join(u", ")));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("bench backup_first_vs_cp: %.2f ratio (target <= 1.3)\n", first / cp);
    std::printf("bench backup_unchanged_1gb: %.2f s (target <= 5)\n", again);
    std::printf("bench backup_peak_rss: %.1f MB (target <= 100)\n", double(usage.ru_maxrss) / 1024.0);
    TestHome::Leave();
    return failed.isEmpty() ? 0 : 1;
}
