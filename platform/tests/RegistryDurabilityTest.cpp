// The settings store under kills and outside damage: writers killed at random points lose no
// acknowledged setting, neither for a reader that keeps running nor for a new process; a
// store cut while a program has it open gives that program errors, never a crash.
#include "platform/Registry.h"
#include "platform/tests/RegistryTestValues.h"
#include "testsupport/TestHome.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::u16string ItemName(int i)
{
    return u"item_" + QString::number(i).toStdU16String();
}

// Reads "ack N" lines from a writer until it has acknowledged `wanted` rounds; the
// number of the last one, or -1 when the writer ended first.
int WaitForAcks(QProcess& writer, int wanted, const std::function<void(int)>& onAck)
{
    int last = -1;
    int seen = 0;
    while (seen < wanted) {
        if (!writer.canReadLine() && !writer.waitForReadyRead(30000))
            return -1;
        while (writer.canReadLine() && seen < wanted) {
            const QByteArray line = writer.readLine().trimmed();
            if (!line.startsWith("ack "))
                continue;
            last = line.mid(4).toInt();
            ++seen;
            onAck(last);
        }
    }
    return last;
}

TEST(RegistryKills, AcknowledgedSettingsSurviveWritersKilledAtRandomPoints)
{
    constexpr int kKills = 160;
    ASSERT_TRUE(CreateTestKey(HKEY_CURRENT_USER, kProductKey));
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> rounds(1, 6);
    int acked = -1;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        // Each writer first checks, as a new process, everything acknowledged so far.
        writer.start(REGISTRY_PROBE, {"acked", QString::number(acked + 1), "-1"});
        ASSERT_TRUE(writer.waitForStarted());
        // This process keeps reading while the writer writes: it must follow at once.
        const int last = WaitForAcks(writer, rounds(random), [](int ack) {
            ASSERT_GE(ReadTestNumber(u"counter", -1), ack);
        });
        // The writer is somewhere in its next round: between statements, inside a commit,
        // or after a commit that it has not acknowledged yet.
        writer.kill();
        writer.waitForFinished();
        ASSERT_GE(last, 0) << writer.readAllStandardError().toStdString();
        for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
            if (line.startsWith("ack "))
                acked = std::max(acked, line.mid(4).toInt());
        acked = std::max(acked, last);

        const int counter = ReadTestNumber(u"counter", -1);
        EXPECT_GE(counter, acked);
        EXPECT_LE(counter, acked + 1) << "at most the round in flight";
        for (int i = 0; i <= acked; ++i)
            ASSERT_EQ(ReadTestNumber(ItemName(i).c_str(), -1), i) << "item " << i;
        const std::u16string sub = std::u16string(kProductKey) + u"\\Sub\\" + QString::number(acked % 8).toStdU16String();
        EXPECT_EQ(ReadTestText(HKEY_CURRENT_USER, sub.c_str(), u"last"), QString::number(acked));
    }
    QProcess check;
    check.start(REGISTRY_PROBE, {"acked", QString::number(acked + 1), "0"});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

// Processes that make a new store at the same moment all get to use it.
TEST(RegistryKills, ProcessesCreatingANewStoreTogetherAllSucceed)
{
    const std::filesystem::path config = std::filesystem::path(TestHome::Root()) / "together";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
    for (int round = 0; round < 5; ++round) {
        std::filesystem::remove_all(config);
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < 8; ++i) {
            auto writer = std::make_unique<QProcess>();
            writer->setProcessEnvironment(environment);
            writer->start(REGISTRY_PROBE, {"together", QStringLiteral("w%1_").arg(i), "3"});
            ASSERT_TRUE(writer->waitForStarted());
            writers.push_back(std::move(writer));
        }
        for (auto& writer : writers)
            writer->write("go\n");
        for (auto& writer : writers) {
            ASSERT_TRUE(writer->waitForFinished(60000));
            EXPECT_EQ(writer->exitCode(), 0) << round << ": " << writer->readAllStandardError().toStdString();
        }
    }
}

// Cutting the file under a running program: its reads and writes fail and say why.
TEST(RegistryDamage, StoreCutWhileOpenGivesErrorsNotACrash)
{
    const std::filesystem::path config = std::filesystem::path(TestHome::Root()) / "cut";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
    for (const uintmax_t cutTo : {uintmax_t(0), uintmax_t(100), uintmax_t(8192)}) {
        SCOPED_TRACE(cutTo);
        std::filesystem::remove_all(config);
        QProcess holder;
        holder.setProcessEnvironment(environment);
        holder.start(REGISTRY_PROBE, {"hold", "2000", "-"});
        ASSERT_TRUE(holder.waitForReadyRead(60000));
        ASSERT_EQ(holder.readLine().trimmed(), QByteArray("ready"));
        const auto store = config / "Calvoro" / "registry.db";
        ASSERT_GT(std::filesystem::file_size(store), cutTo + 4096);
        std::filesystem::resize_file(store, cutTo);
        holder.write("go\n");
        ASSERT_TRUE(holder.waitForFinished(60000));
        EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(holder.exitCode(), 0);
        const std::string corrupt = std::to_string(ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(holder.readAllStandardOutput().trimmed().toStdString(), "read " + corrupt + " write " + corrupt);
        const QString errors = QString::fromUtf8(holder.readAllStandardError());
        EXPECT_EQ(errors.count(QStringLiteral("is damaged")), 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromStdString(store.string()))) << errors.toStdString();
    }
}

} // namespace
