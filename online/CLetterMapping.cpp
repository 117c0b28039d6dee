#include "online/CLetterMapping.h"

#include "foundation/CMultiLanguage.h"
#include "platform/CodePage.h"

#include <array>
#include <mutex>

namespace {
constexpr int kIso88592 = 28592;

struct MappingTables {
    UINT codePage = 0;
    std::array<unsigned char, 256> toWire{};
    std::array<unsigned char, 256> fromWire{};
};

MappingTables BuildTables(UINT codePage)
{
    MappingTables tables;
    tables.codePage = codePage;
    std::array<WCHAR, 256> isoCharacters{};
    for (int byte = 0; byte < 256; ++byte) {
        tables.toWire[byte] = static_cast<unsigned char>(byte);
        tables.fromWire[byte] = static_cast<unsigned char>(byte);
        WideString decoded;
        const char single = static_cast<char>(byte);
        isoCharacters[byte] = CMultiLanguage::Decode(kIso88592, std::string_view(&single, 1), decoded) &&
                decoded.size() == 1
            ? decoded[0]
            : WCHAR(0);
    }
    // ASCII is the same in both pages; only the upper half needs looking up.
    for (int iso = 0x80; iso < 256; ++iso) {
        const WCHAR character = isoCharacters[iso];
        if (character < 0x80)
            continue;
        const auto local = static_cast<unsigned char>(WideToCodePageByte(character, CP_ACP));
        if (CodePageByteToWide(local, CP_ACP) != character)
            continue;
        tables.fromWire[iso] = local;
        tables.toWire[local] = static_cast<unsigned char>(iso);
    }
    return tables;
}

// The tables follow the system code page, which a test or the installed language may set;
// each caller gets its own copy, so a change of page never alters tables in use.
MappingTables Tables()
{
    static std::mutex lock;
    static MappingTables tables;
    const UINT codePage = GetACP();
    std::lock_guard guard(lock);
    if (tables.codePage != codePage)
        tables = BuildTables(codePage);
    return tables;
}

std::string Map(const std::string& text, const std::array<unsigned char, 256>& table)
{
    std::string mapped(text);
    for (char& byte : mapped)
        byte = static_cast<char>(table[static_cast<unsigned char>(byte)]);
    return mapped;
}
} // namespace

std::string CLetterMapping::ToWire(const std::string& text)
{
    return Map(text, Tables().toWire);
}

std::string CLetterMapping::FromWire(const std::string& text)
{
    return Map(text, Tables().fromWire);
}
