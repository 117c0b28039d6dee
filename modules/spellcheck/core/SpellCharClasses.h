#pragma once
// Letter and case classes of one single-byte code page, as the spelling functions see
// bytes: upper- and lower-casing of one byte (a byte whose other case is not in the page
// keeps its value), and whether a byte is a letter. The tables come from the page's own
// character map, so sorting, indexing and lookups of one dictionary share one case rule
// and never depend on the process locale.
#include "platform/WinTypes.h"

#include <QString>

#include <array>
#include <string>
#include <string_view>

class SpellCharClasses {
public:
    // The tables of a supported single-byte page; any other page uses the system page's.
    static const SpellCharClasses& ForCodePage(UINT codePage);

    UINT CodePage() const { return m_codePage; }
    unsigned char Upper(unsigned char byte) const { return m_upper[byte]; }
    unsigned char Lower(unsigned char byte) const { return m_lower[byte]; }
    bool IsAlpha(unsigned char byte) const { return m_alpha[byte]; }

    // Whole texts, byte by byte.
    void UpperInPlace(std::string& text) const;
    std::string ToUpper(std::string_view text) const;
    std::string ToLower(std::string_view text) const;

    // The text in this page; false when a character has no byte in it (such a word can
    // never be in a dictionary of the page).
    bool FromUnicode(const QString& text, std::string& bytes) const;
    QString ToUnicode(std::string_view bytes) const;

private:
    explicit SpellCharClasses(UINT codePage);

    UINT m_codePage;
    std::array<unsigned char, 256> m_upper{};
    std::array<unsigned char, 256> m_lower{};
    std::array<bool, 256> m_alpha{};
};
