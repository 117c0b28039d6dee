// Replays the fuzz target's seed inputs (crashers found by fuzzing included) through the
// entry point, so that every build checks them under its own sanitizers.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(HeaderFuzzSeeds, EverySeedRunsClean)
{
    const QDir seeds(QStringLiteral(MAILHELPER_FUZZ_SEEDS));
    const QStringList names = seeds.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray input = file.readAll();
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()),
                                         static_cast<size_t>(input.size())),
                  0)
            << name.toStdString();
    }
}
