// A second process for the registry tests:
//   registry_probe write NAME VALUE     writes one text value under the product key
//   registry_probe read NAME DEFAULT    prints the number stored under NAME (or DEFAULT)
//   registry_probe text NAME -          prints the text stored under NAME (nothing when missing)
//   registry_probe fill PREFIX COUNT    creates the product key, writes PREFIX0 .. PREFIX<COUNT-1>
//   registry_probe together PREFIX COUNT  the same once a line arrives on stdin, so that
//                                       several probes start on the same signal
//   registry_probe delete SUBKEY -      deletes the sub-key of the product key
//   registry_probe acked FIRST COUNT    checks that item_0 .. item_<FIRST-1> hold their numbers
//                                       (exit 3 when not), then writes item_FIRST onwards COUNT
//                                       times (forever with -1): item_i = i, "counter" = i, a
//                                       sub-key Sub\<i % 8> with "last" = i, and prints
//                                       "ack i" after each round
//   registry_probe hold COUNT -         creates the product key, writes COUNT values, flushes, prints "ready", waits for
//                                       a line on stdin, then prints the result codes of a read
//                                       and a write: "read <rc> write <rc>"
#include "platform/tests/RegistryTestValues.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <cstdlib>
#include <cstring>

namespace {

std::u16string ItemName(int i)
{
    return u"item_" + QString::number(i).toStdU16String();
}

int Acked(int first, int count)
{
    for (int i = 0; i < first; ++i)
        if (ReadTestNumber(ItemName(i).c_str(), -1) != i) {
            std::fprintf(stderr, "item_%d is missing in a new process\n", i);
            return 3;
        }
    if (first > 0 && ReadTestNumber(u"counter", -1) < first - 1) {
        std::fprintf(stderr, "counter is behind in a new process\n");
        return 3;
    }
    for (int i = first; count < 0 || i < first + count; ++i) {
        const std::u16string sub = std::u16string(kProductKey) + u"\\Sub\\" + QString::number(i % 8).toStdU16String();
        if (!WriteTestNumber(ItemName(i).c_str(), i) || !WriteTestNumber(u"counter", i)
            || !CreateTestKey(HKEY_CURRENT_USER, sub.c_str())
            || !WriteTestText(HKEY_CURRENT_USER, sub.c_str(), u"last", QString::number(i)))
            return 1;
        std::printf("ack %d\n", i);
        std::fflush(stdout);
    }
    return 0;
}

int HoldWhileCut(int count)
{
    if (!CreateTestKey(HKEY_CURRENT_USER, kProductKey))
        return 1;
    for (int i = 0; i < count; ++i)
        if (!WriteTestNumber(ItemName(i).c_str(), i))
            return 1;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProductKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 1;
    RegFlushKey(key);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    BYTE data[64];
    DWORD size = sizeof(data);
    const LONG read = RegQueryValueExW(key, ItemName(count - 1).c_str(), nullptr, nullptr, data, &size);
    const DWORD one = 1;
    const LONG write = RegSetValueExW(key, u"after_cut", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);
    std::printf("read %ld write %ld\n", long(read), long(write));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::u16string name = QString::fromUtf8(argv[2]).toStdU16String();
    if (!std::strcmp(argv[1], "write"))
        return WriteTestText(HKEY_CURRENT_USER, kProductKey, name.c_str(), QString::fromUtf8(argv[3])) ? 0 : 1;
    if (!std::strcmp(argv[1], "read")) {
        std::printf("%d\n", ReadTestNumber(name.c_str(), std::atoi(argv[3])));
        return 0;
    }
    if (!std::strcmp(argv[1], "text")) {
        std::printf("%s\n", qPrintable(ReadTestText(HKEY_CURRENT_USER, kProductKey, name.c_str()).value_or(QString())));
        return 0;
    }
    if (!std::strcmp(argv[1], "delete")) {
        const std::u16string path = std::u16string(kProductKey) + u"\\" + name;
        return RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS ? 0 : 1;
    }
    if (!std::strcmp(argv[1], "together")) {
        std::string line;
        std::getline(std::cin, line);
    }
    if (!std::strcmp(argv[1], "fill") || !std::strcmp(argv[1], "together")) {
        const int count = std::atoi(argv[3]);
        if (!CreateTestKey(HKEY_CURRENT_USER, kProductKey))
            return 1;
        for (int i = 0; i < count; ++i) {
            const std::u16string valueName = (QString::fromUtf8(argv[2]) + QString::number(i)).toStdU16String();
            if (!WriteTestNumber(valueName.c_str(), i))
                return 1;
        }
        return 0;
    }
    if (!std::strcmp(argv[1], "acked"))
        return Acked(std::atoi(argv[2]), std::atoi(argv[3]));
    if (!std::strcmp(argv[1], "hold"))
        return HoldWhileCut(std::atoi(argv[2]));
    return 2;
}
