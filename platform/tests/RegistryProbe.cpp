// A second process for the registry tests:
//   registry_probe write NAME VALUE     writes one text value under the product key
//   registry_probe read NAME DEFAULT    prints the number stored under NAME (or DEFAULT)
//   registry_probe fill PREFIX COUNT    writes PREFIX0 .. PREFIX<COUNT-1>
//   registry_probe delete SUBKEY -      deletes the sub-key of the product key
#include "platform/tests/RegistryTestValues.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (!std::strcmp(argv[1], "delete")) {
        const std::u16string path = std::u16string(kProductKey) + u"\\" + name;
        return RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS ? 0 : 1;
    }
    if (!std::strcmp(argv[1], "fill")) {
        const int count = std::atoi(argv[3]);
        for (int i = 0; i < count; ++i) {
            const std::u16string valueName = (QString::fromUtf8(argv[2]) + QString::number(i)).toStdU16String();
            if (!WriteTestNumber(valueName.c_str(), i))
                return 1;
        }
        return 0;
    }
    return 2;
}
