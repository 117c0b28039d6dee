/*
 * Converts text between UTF-16 and three single-byte code pages, and keeps the process-wide choice
 * of page. Each page has a table for its upper 128 bytes and a sorted copy for the way back;
 * PageFor finds both by number. A number without a table leads to GetACP, which tries the
 * environment override, then the page set by SetSystemCodePage, then the locale. The string
 * conversions handle UTF-8 separately, before any page is looked up.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <utility>

namespace {

using HighHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF; 0x00..0x7F are ASCII in every page. Bytes a page leaves undefined
// map to the C1 control with the same value.
constexpr HighHalf kPage1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // 0xF8
};

constexpr HighHalf kPage1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // 0xF8
};

constexpr HighHalf kPage1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // 0xB8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // 0xC0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // 0xC8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // 0xD0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // 0xD8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // 0xE8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // 0xF0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // 0xF8
};

// The way back: the 128 upper characters of a page sorted by code, with their bytes.
struct ReverseTable {
    std::array<std::pair<char16_t, unsigned char>, 128> entries;

    explicit ReverseTable(const HighHalf& page)
    {
        for (size_t i = 0; i < page.size(); ++i)
            entries[i] = {page[i], static_cast<unsigned char>(0x80 + i)};
        // Pairs sort by character first, which is the order the binary search in Find needs.
        std::sort(entries.begin(), entries.end());
    }

    int Find(char16_t unit) const
    {
        // Stored bytes start at 0x80, so a pair with byte 0 sorts just before the entry for the
        // same character and the search lands on that entry.
        const auto found = std::lower_bound(entries.begin(), entries.end(),
                                            std::pair<char16_t, unsigned char>(unit, 0));
        // The result is an int so that -1, for a character the page lacks, stays apart from the
        // bytes 0x80 to 0xFF.
        return (found != entries.end() && found->first == unit) ? found->second : -1;
    }
};

// Holds references only, so the tables must outlive it; those in PageFor are static.
struct Page {
    UINT number;
    const HighHalf& forward;
    const ReverseTable& reverse;
};

// 0 means that no page has been set.
std::atomic<UINT> chosenPage{0};

UINT CodePageFromLocale()
{
    // The first variable that is not empty decides, even if its language is unknown and yields the
    // default 1252.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return CodePageForLanguage(value);
    }
    return 1252;
}

bool IsSingleBytePage(UINT codePage)
{
    return codePage == 1250 || codePage == 1251 || codePage == 1252;
}

// CP_ACP, CP_UTF8 and unsupported numbers all become the system page. GetACP returns only pages
// that have tables, so the result is one of the three.
UINT ResolvePage(UINT codePage)
{
    return IsSingleBytePage(codePage) ? codePage : GetACP();
}

const Page& PageFor(UINT codePage)
{
    // The reverse tables are sorted once, on the first call, and must be declared before the array
    // that refers to them.
    static const ReverseTable reverse1250(kPage1250);
    static const ReverseTable reverse1251(kPage1251);
    static const ReverseTable reverse1252(kPage1252);
    static const Page pages[] = {{1250, kPage1250, reverse1250},
                                 {1251, kPage1251, reverse1251},
                                 {1252, kPage1252, reverse1252}};
    const UINT number = ResolvePage(codePage);
    for (const Page& page : pages) {
        if (page.number == number)
            return page;
    }
    // Not reached with the numbers ResolvePage returns; a page added to IsSingleBytePage needs an
    // entry above, or it would end up here as 1252.
    return pages[2];
}

char16_t ToUnit(const Page& page, unsigned char byte)
{
    // The table starts at byte 0x80, so byte 0xC0 reads entry 64.
    return byte < 0x80 ? char16_t(byte) : page.forward[byte - 0x80];
}

char ToByte(const Page& page, char16_t unit)
{
    // ASCII is answered directly, because the reverse table holds only the upper half.
    if (unit < 0x80)
        return char(unit);
    const int byte = page.reverse.Find(unit);
    return byte < 0 ? '?' : char(byte);
}

} // namespace

UINT CodePageForLanguage(std::string_view language)
{
    // Cuts the name at the first separator: "pl_PL.UTF-8" becomes "pl". Without a separator the
    // whole name is the code.
    const size_t end = language.find_first_of("_.@-");
    const std::string_view code = language.substr(0, end);
    // Searched in the full name, as the cut above removes the modifier.
    const bool latinScript = language.find("@latin") != std::string_view::npos;
    static constexpr std::string_view centralEuropean[] = {"pl", "cs", "sk", "hu", "sl", "hr",
                                                           "ro", "sq", "bs", "sh"};
    static constexpr std::string_view cyrillic[] = {"ru", "uk", "bg", "sr", "be",
                                                    "mk", "kk", "ky", "mn", "tt"};
    for (std::string_view candidate : centralEuropean) {
        if (code == candidate)
            return 1250;
    }
    for (std::string_view candidate : cyrillic) {
        // The script decides for these languages: "sr_RS" gives 1251, but "sr_RS@latin" gives
        // 1250.
        if (code == candidate)
            return latinScript ? 1250 : 1251;
    }
    return 1252;
}

UINT GetACP()
{
    if (const char* forced = std::getenv("CALVORO_CODEPAGE")) {
        // Text that is not a number parses as 0, which is no single-byte page, so the override is
        // then ignored.
        const UINT page = UINT(std::strtoul(forced, nullptr, 10));
        if (IsSingleBytePage(page))
            return page;
    }
    const UINT chosen = chosenPage.load(std::memory_order_relaxed);
    if (chosen != 0)
        return chosen;
    // The locale is read once, when first needed; later changes to its variables have no effect,
    // while the override above is read on every call.
    static const UINT fromLocale = CodePageFromLocale();
    return fromLocale;
}

bool SetSystemCodePage(UINT codePage)
{
    if (!IsSingleBytePage(codePage))
        return false;
    // Relaxed order is enough, since the number stands alone and no other data is published with
    // it.
    chosenPage.store(codePage, std::memory_order_relaxed);
    return true;
}

bool IsSupportedCodePage(UINT codePage)
{
    // CP_ACP is not counted as supported here, although the conversions accept it.
    return IsSingleBytePage(codePage) || codePage == CP_UTF8;
}

WCHAR CodePageByteToWide(unsigned char byte, UINT codePage)
{
    return ToUnit(PageFor(codePage), byte);
}

char WideToCodePageByte(WCHAR unit, UINT codePage)
{
    return ToByte(PageFor(codePage), unit);
}

WideString CodePageToWide(std::string_view bytes, UINT codePage)
{
    // This has to come before PageFor, which would turn CP_UTF8 into the system page.
    if (codePage == CP_UTF8)
        return Utf8ToWide(bytes);
    const Page& page = PageFor(codePage);
    // One byte makes exactly one unit, so the length is known in advance and zero bytes are kept.
    WideString out(bytes.size(), u'\0');
    // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative.
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = ToUnit(page, static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string WideToCodePage(WideStringView text, UINT codePage)
{
    if (codePage == CP_UTF8)
        return WideToUtf8(text);
    // Looked up once, so a whole text goes through one page even if another is set meanwhile.
    const Page& page = PageFor(codePage);
    std::string out(text.size(), '\0');
    // Units are converted singly, so a character stored as a surrogate pair becomes two question
    // marks.
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = ToByte(page, text[i]);
    return out;
}

std::string ToSystemCodePage(const QString& text)
{
    return WideToCodePage(WideView(text));
}

QString FromSystemCodePage(std::string_view bytes)
{
    const WideString wide = CodePageToWide(bytes);
    // The explicit length keeps zero characters inside the data from ending the string.
    return QString::fromUtf16(wide.data(), qsizetype(wide.size()));
}
