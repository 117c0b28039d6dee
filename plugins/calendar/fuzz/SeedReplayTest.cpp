// Replays every seed of a fuzz target (crashers found by fuzzing included) through its
// entry point, one test per seed, under the build's own sanitizers.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
class FuzzSeed : public testing::TestWithParam<QString> {};

QStringList SeedNames()
{
    return QDir(QStringLiteral(CALENDAR_FUZZ_SEEDS)).entryList(QDir::Files, QDir::Name);
}

TEST_P(FuzzSeed, RunsClean)
{
    QFile file(QDir(QStringLiteral(CALENDAR_FUZZ_SEEDS)).filePath(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), static_cast<size_t>(input.size())), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FuzzSeed, testing::ValuesIn(SeedNames()),
                         [](const testing::TestParamInfo<QString>& info) {
                             return QString(info.param).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")).toStdString();
                         });
} // namespace
