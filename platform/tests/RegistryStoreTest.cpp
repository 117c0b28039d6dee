/*
 * Checks the registry calls against a real store, first inside one process and then together with
 * a second process, the registry probe. The fixture creates the product key, the tests call the
 * registry functions directly or through the text and number helpers, and RunProbe starts the
 * probe and hands back its exit code and output. Tests of the fixture share one product key that
 * nothing here clears, so each works with value names or sub-keys of its own. The damaged store
 * cases stay out of the fixture and point only the probe at a broken file.
 */
#include "platform/Registry.h"
#include "platform/tests/RegistryTestValues.h"
#include "testsupport/TestHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr LPCWSTR kKey = kProductKey;

class RegistryStoreTest : public testing::Test {
protected:
    // The write helpers open an existing key and do not create one, so without this step they
    // would fail on an empty store.
    void SetUp() override { ASSERT_TRUE(CreateTestKey(HKEY_CURRENT_USER, kKey)); }
};

// Gives an open handle that the caller must close. EXPECT is used because an ASSERT cannot leave a
// function that returns a value; after a failed open the test goes on with the handle as the call
// left it.
HKEY Open(LPCWSTR path, REGSAM access = KEY_ALL_ACCESS)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, &key), ERROR_SUCCESS);
    return key;
}

// The output is trimmed, so one printed number compares without its line end; the error text is
// kept as it came.
struct ProbeResult {
    int exitCode;
    QString output;
    QString errors;
};

// Blocks until the probe ends, for a minute at most. The probe refuses fewer than three arguments,
// which is why callers pass "-" where an argument has no use.
ProbeResult RunProbe(const QStringList& arguments, const QProcessEnvironment& environment =
                                                       QProcessEnvironment::systemEnvironment())
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(REGISTRY_PROBE, arguments);
    probe.waitForFinished(60000);
    return {probe.exitCode(), QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(probe.readAllStandardError())};
}

TEST_F(RegistryStoreTest, QueryReportsNeededSizeAndMoreData)
{
    HKEY key = Open(kKey);
    const std::u16string text = u"hello";
    // Registry sizes are bytes and include the terminator: (5 + 1) * 2 = 12 for "hello".
    const DWORD bytes = DWORD((text.size() + 1) * 2);
    ASSERT_EQ(RegSetValueExW(key, u"Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes),
              ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // With no data buffer the call reports only type and size. The name differs in case from the
    // one written, so this also checks that lookup ignores case.
    EXPECT_EQ(RegQueryValueExW(key, u"greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 12u) << "UTF-16 with its terminator";

    BYTE small[4] = {};
    // The size goes in as the capacity and comes out as the need, so the 12 left by the call
    // before has to be replaced by 4 here.
    size = sizeof(small);
    EXPECT_EQ(RegQueryValueExW(key, u"Greeting", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 12u);

    size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, AccessRightsOfTheHandleAreEnforced)
{
    HKEY readOnly = Open(kKey, KEY_READ);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(readOnly, u"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE) << "a closed handle is refused";
}

TEST_F(RegistryStoreTest, EnumeratesKeysByNameAndValuesInWritingOrder)
{
    const std::u16string base = std::u16string(kKey) + u"\\Enum";
    for (LPCWSTR child : {u"\\beta", u"\\Alpha", u"\\gamma"})
        ASSERT_TRUE(CreateTestKey(HKEY_CURRENT_USER, (base + child).c_str()));
    HKEY key = Open(base.c_str());
    std::vector<std::u16string> names;
    WCHAR name[64];
    for (DWORD i = 0;; ++i) {
        // The count is capacity on the way in and length without terminator on the way out, so it
        // must be set anew in each round.
        DWORD count = 64;
        if (RegEnumKeyExW(key, i, name, &count, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, count);
    }
    // The keys were created as beta, Alpha, gamma, so this order comes from sorting, not from
    // creation.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));

    // Three characters cannot hold "Alpha", which needs five and a terminator.
    DWORD short_ = 3;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &short_, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    for (LPCWSTR value : {u"z", u"a", u"m"})
        ASSERT_EQ(RegSetValueExW(key, value, 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x01\x02"), 2),
                  ERROR_SUCCESS);
    // Writes the first value a second time with other data; in the list below it must still come
    // first and appear once.
    ASSERT_EQ(RegSetValueExW(key, u"z", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x03"), 1), ERROR_SUCCESS);
    names.clear();
    for (DWORD i = 0;; ++i) {
        DWORD count = 64, type = 0;
        if (RegEnumValueW(key, i, name, &count, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        EXPECT_EQ(type, REG_BINARY);
        names.emplace_back(name, count);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"z", u"a", u"m"})) << "rewriting keeps the place";
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, ClassesRootIsTheUsersSoftwareClasses)
{
    ASSERT_TRUE(CreateTestKey(HKEY_CLASSES_ROOT, u"CLSID\\{0}"));
    // Written through one root and read back through the other, which shows that both paths lead
    // to the same key.
    ASSERT_TRUE(WriteTestText(HKEY_CLASSES_ROOT, u"CLSID\\{0}", u"", QStringLiteral("lib.so")));
    EXPECT_EQ(ReadTestText(HKEY_CURRENT_USER, u"Software\\Classes\\CLSID\\{0}", u""), QStringLiteral("lib.so"));
}

TEST_F(RegistryStoreTest, KeyDeletedBehindAnOpenHandle)
{
    const std::u16string path = std::u16string(kKey) + u"\\Doomed";
    ASSERT_TRUE(CreateTestKey(HKEY_CURRENT_USER, path.c_str()));
    HKEY key = Open(path.c_str());
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()), ERROR_SUCCESS);
    const DWORD one = 1;
    // The handle outlives its key: writing through it reports the deletion, and it still has to be
    // closed.
    EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_KEY_DELETED);
    RegCloseKey(key);
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &again), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, DeleteTreeRemovesEverythingBelow)
{
    const std::u16string path = std::u16string(kKey) + u"\\Tree";
    // One call creates the whole chain a, b, c, so the delete has several levels to remove.
    ASSERT_TRUE(CreateTestKey(HKEY_CURRENT_USER, (path + u"\\a\\b\\c").c_str()));
    ASSERT_TRUE(WriteTestText(HKEY_CURRENT_USER, (path + u"\\a\\b\\c").c_str(), u"deep", QStringLiteral("1")));
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (path + u"\\a").c_str(), 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, SecondProcessSeesTheWindowHandle)
{
    ASSERT_TRUE(WriteTestNumber(u"HWND", 0));
    // The probe writes the argument as text and ReadTestNumber parses it, so both processes must
    // agree on decimal text. The second half checks the opposite direction.
    ASSERT_EQ(RunProbe({"write", "HWND", "4711"}).exitCode, 0);
    EXPECT_EQ(ReadTestNumber(u"HWND", -1), 4711);

    ASSERT_TRUE(WriteTestNumber(u"HWND", 815));
    EXPECT_EQ(RunProbe({"read", "HWND", "-1"}).output, QStringLiteral("815"));
}

// What a process remembers goes stale the moment another process writes.
TEST_F(RegistryStoreTest, ChangesOfAnotherProcessAreSeenAtOnce)
{
    const std::u16string path = std::u16string(kKey) + u"\\Shared";
    ASSERT_TRUE(CreateTestKey(HKEY_CURRENT_USER, path.c_str()));
    ASSERT_TRUE(WriteTestNumber(u"Value", 1));
    // These reads, and the open and close below, let this process remember a value, a missing
    // value and an existing key. The probe then changes all three, and a remembered answer would
    // show up as the old result.
    EXPECT_EQ(ReadTestNumber(u"Value", -1), 1);
    EXPECT_EQ(ReadTestNumber(u"Absent", -1), -1);
    HKEY key = Open(path.c_str(), KEY_READ);
    RegCloseKey(key);

    ASSERT_EQ(RunProbe({"write", "Value", "2"}).exitCode, 0);
    ASSERT_EQ(RunProbe({"write", "Absent", "3"}).exitCode, 0);
    ASSERT_EQ(RunProbe({"delete", "Shared", "-"}).exitCode, 0);
    EXPECT_EQ(ReadTestNumber(u"Value", -1), 2);
    EXPECT_EQ(ReadTestNumber(u"Absent", -1), 3);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryStoreTest, ConcurrentWritersLoseNothing)
{
    constexpr int kPerWriter = 300;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* prefix : {"first_", "second_", "third_"}) {
        auto writer = std::make_unique<QProcess>();
        // Starting does not wait for the probe to end, so the three writers and the loop below can
        // overlap. Together they write 4 * 300 = 1200 values under different names.
        writer->start(REGISTRY_PROBE, {"fill", prefix, QString::number(kPerWriter)});
        writers.push_back(std::move(writer));
    }
    // This process writes at the same time.
    for (int i = 0; i < kPerWriter; ++i)
        ASSERT_TRUE(WriteTestNumber((u"mine_" + QString::number(i).toStdU16String()).c_str(), i));
    // All writers must have ended before the values are checked, else a value not yet written
    // would look like a lost one.
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
    for (const char* prefix : {"first_", "second_", "third_", "mine_"})
        for (int i = 0; i < kPerWriter; ++i) {
            const auto name = (QString::fromLatin1(prefix) + QString::number(i)).toStdU16String();
            // The default of -1 differs from every number written, so a missing value cannot pass
            // for a stored one.
            ASSERT_EQ(ReadTestNumber(name.c_str(), -1), i) << prefix << i;
        }
}

// A damaged store gives every reader its default, says so once, and is left in place.
TEST(DamagedStoreTest, GarbageAndTruncatedFilesGiveDefaults)
{
    const std::filesystem::path root = std::filesystem::path(TestHome::Root()) / "damaged";
    // The literal ends before the zero byte that belongs to the SQLite signature, so the truncated
    // case appends it: 15 + 1 + 40 = 56 bytes, a correct signature in a file shorter than the
    // 100-byte database header.
    const std::string validHeader = "SQLite format 3";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"garbage", std::string(4096, '\x5a')},
        {"truncated", validHeader + std::string(1, '\0') + std::string(40, '\x10')},
    };
    for (const auto& [name, content] : cases) {
        const auto config = root / name;
        std::filesystem::create_directories(config / "Calvoro");
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the probe starts.
        std::ofstream(config / "Calvoro" / "registry.db", std::ios::binary) << content;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the probe gets this directory; the environment of the test process stays unchanged.
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(config.string()));
        const ProbeResult read = RunProbe({"read", "HWND", "77"}, environment);
        EXPECT_EQ(read.exitCode, 0) << name;
        EXPECT_EQ(read.output, QStringLiteral("77")) << name;
        EXPECT_EQ(read.errors.count("settings store"), 1) << name << ": " << read.errors.toStdString();

        EXPECT_NE(RunProbe({"write", "HWND", "1"}, environment).exitCode, 0) << name << ": write must fail";
        std::ifstream kept(config / "Calvoro" / "registry.db", std::ios::binary);
        // Compared after both a read and a failed write, so neither may repair, replace or extend
        // the file.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), content) << name << " left as it was";
    }
}

} // namespace
