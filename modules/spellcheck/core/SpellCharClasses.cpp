/*
 * Builds the case and letter tables of a single-byte page once and then answers casing questions
 * by table lookup. The constructor runs all 256 byte values through the page's character map and
 * Qt's Unicode rules, and ByteOf brings each result back into the page. FromUnicode and ToUnicode
 * use the character map directly, not the tables.
 */
#include "modules/spellcheck/core/SpellCharClasses.h"

#include "platform/CodePage.h"

#include <QChar>

namespace {

// The byte of a character in the page, or -1 when the page has none.
int ByteOf(char32_t character, UINT codePage)
{
    if (character > 0xFFFF)
        return -1;
    const auto unit = static_cast<WCHAR>(character);
    // The byte counts only if it maps back to the same character; this drops a substitute that the
    // conversion may give for a character the page lacks.
    const auto byte = static_cast<unsigned char>(WideToCodePageByte(unit, codePage));
    return CodePageByteToWide(byte, codePage) == unit ? byte : -1;
}

} // namespace

const SpellCharClasses& SpellCharClasses::ForCodePage(UINT codePage)
{
    // All three sets of tables are built on the first call and last until the program ends, so
    // callers may keep the reference.
    static const SpellCharClasses page1250(1250);
    static const SpellCharClasses page1251(1251);
    static const SpellCharClasses page1252(1252);
    switch (codePage) {
    case 1250:
        return page1250;
    case 1251:
        return page1251;
    case 1252:
        return page1252;
    default:
        break;
    }
    const UINT system = GetACP();
    return system == 1250 ? page1250 : system == 1251 ? page1251 : page1252;
}

SpellCharClasses::SpellCharClasses(UINT codePage)
    : m_codePage(codePage)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t character = CodePageByteToWide(static_cast<unsigned char>(byte), codePage);
        const int upper = ByteOf(QChar::toUpper(character), codePage);
        const int lower = ByteOf(QChar::toLower(character), codePage);
        // In page 1252 the capital of the micro sign 0xB5 is a Greek letter the page lacks, so
        // 0xB5 stays as it is.
        m_upper[byte] = static_cast<unsigned char>(upper < 0 ? byte : upper);
        m_lower[byte] = static_cast<unsigned char>(lower < 0 ? byte : lower);
        m_alpha[byte] = QChar::isLetter(character);
    }
}

void SpellCharClasses::UpperInPlace(std::string& text) const
{
    for (char& c : text)
        c = static_cast<char>(m_upper[static_cast<unsigned char>(c)]);
}

std::string SpellCharClasses::ToUpper(std::string_view text) const
{
    std::string out(text);
    UpperInPlace(out);
    return out;
}

std::string SpellCharClasses::ToLower(std::string_view text) const
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(m_lower[static_cast<unsigned char>(c)]);
    return out;
}

// On failure the output holds the part converted before the first character without a byte.
bool SpellCharClasses::FromUnicode(const QString& text, std::string& bytes) const
{
    bytes.clear();
    bytes.reserve(static_cast<size_t>(text.size()));
    for (const QChar unit : text) {
        const int byte = ByteOf(unit.unicode(), m_codePage);
        if (byte < 0)
            return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

QString SpellCharClasses::ToUnicode(std::string_view bytes) const
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes)
        out.append(QChar(CodePageByteToWide(static_cast<unsigned char>(c), m_codePage)));
    return out;
}
