// Registry speed: 10,000 ReadRegString and 1,000 WriteRegString calls on a store of 5,000
// values, alone and while a second process keeps writing to the same store, and one
// enumeration of those 5,000 values.
#include "foundation/RegistryAccess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kStoreValues = 5000;
constexpr int kReads = 10000;
constexpr int kWrites = 1000;
constexpr LPCWSTR kKey = CALVORO_MAIN_KEY u"\\Bench";

std::u16string NameOf(const char* prefix, int i)
{
    return (QString::fromLatin1(prefix) + QString::number(i)).toStdU16String();
}

double Rate(int operations, std::chrono::steady_clock::duration elapsed)
{
    return operations / std::chrono::duration<double>(elapsed).count();
}

struct Figures {
    double reads;
    double writes;
};

// Times the reads first, then the writes. A failed call aborts the program, so a rate never
// includes operations that did not work. The names are built before the clock starts.
Figures Measure()
{
    std::vector<std::u16string> names;
    for (int i = 0; i < kStoreValues; ++i)
        names.push_back(NameOf("value_", i));
    QString out;
    auto start = std::chrono::steady_clock::now();
    // 7919 shares no factor with 5000, so the index jumps about (0, 2919, 838) and visits every
    // value once before repeating. The 10,000 reads therefore touch each value exactly twice.
    for (int i = 0; i < kReads; ++i)
        if (!ReadRegString(names[size_t(i * 7919 % kStoreValues)].c_str(), out, kKey, HKEY_CURRENT_USER))
            std::abort();
    const double reads = Rate(kReads, std::chrono::steady_clock::now() - start);
    const QString text = QStringLiteral("a setting of ordinary length");
    start = std::chrono::steady_clock::now();
    // The step of 31 spreads the 1,000 writes over 1,000 different values. They replace existing
    // values, so the key still holds 5,000 afterwards.
    for (int i = 0; i < kWrites; ++i)
        if (!WriteRegString(names[size_t(i * 31 % kStoreValues)].c_str(), text, kKey, HKEY_CURRENT_USER))
            std::abort();
    return {reads, Rate(kWrites, std::chrono::steady_clock::now() - start)};
}

// Milliseconds for RegEnumValueW over every value of the key, data included.
double EnumerateAll()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        std::abort();
    const auto start = std::chrono::steady_clock::now();
    WCHAR name[256];
    BYTE data[256];
    DWORD index = 0;
    for (;; ++index) {
        // Both lengths are overwritten by the call and must be reset for each value. After
        // "value_0" nameLength would be 7, too small for "value_1000".
        DWORD nameLength = 256, size = sizeof(data), type = 0;
        const LONG rc = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            std::abort();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    RegCloseKey(key);
    // The index at the end equals the number of values seen, so a skipped or surplus value aborts
    // the program.
    if (index != kStoreValues)
        std::abort();
    return ms;
}

// Loops until the parent's SIGTERM. It cycles through other_0 to other_499, so it competes for the
// same key without changing the values that Measure uses.
int RunWriter()
{
    for (int i = 0;; ++i)
        WriteRegInt(NameOf("other_", i % 500).c_str(), i, kKey, HKEY_CURRENT_USER);
}

void Print(const char* name, double value, const char* target)
{
    std::printf("bench %s: %.0f ops/s (target %s)\n", name, value, target);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && !std::strcmp(argv[1], "writer"))
        return RunWriter();

    std::string home = (std::filesystem::temp_directory_path() / "calvoro-bench-XXXXXX").string();
    if (!mkdtemp(home.data()))
        return 1;
    // Set before the first registry call, so that the bench works in its temporary folder. The
    // writer inherits the variable through exec and opens the same store.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    if (!CreateRegKey(HKEY_CURRENT_USER, kKey))
        return 1;
    for (int i = 0; i < kStoreValues; ++i)
        WriteRegInt(NameOf("value_", i).c_str(), i, kKey, HKEY_CURRENT_USER);

    const Figures alone = Measure();
    // Runs before the writer starts, because the writer's additional values would break the count
    // of 5,000.
    const double enumerationMs = EnumerateAll();

    const pid_t writer = fork();
    if (writer == 0) {
        // Starting the program afresh gives the writer its own registry state instead of a forked
        // copy of this process's.
        execl("/proc/self/exe", argv[0], "writer", static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit leaves without running the parent's exit handlers or
        // flushing its copied output buffers.
        _exit(127);
    }
    // Gives the writer 200 ms to start, so that the second measurement meets competing writes.
    usleep(200000);
    const Figures shared = Measure();
    kill(writer, SIGTERM);
    // The writer must be gone before the folder is removed, or it could still be writing there.
    waitpid(writer, nullptr, 0);
    std::filesystem::remove_all(home);

    Print("registry_reads", alone.reads, ">= 100000");
    Print("registry_writes", alone.writes, ">= 10000");
    std::printf("bench registry_enum_5k: %.1f ms (target <= 50)\n", enumerationMs);
    Print("registry_reads_with_writer", shared.reads, "none");
    Print("registry_writes_with_writer", shared.writes, "none");
    return 0;
}
