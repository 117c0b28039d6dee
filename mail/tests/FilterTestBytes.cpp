/*
 * Appends each value to one growing byte array, integers low byte first, and returns the object so
 * that calls chain in field order.
 */
#include "mail/tests/FilterTestBytes.h"

#include <cstring>

FilterTestBytes& FilterTestBytes::Int(int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_data.append(char((uint32_t(value) >> shift) & 0xFF));
    return *this;
}

FilterTestBytes& FilterTestBytes::Float(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Int(int32_t(bits));
}

FilterTestBytes& FilterTestBytes::Time(int64_t seconds)
{
    // Only the low 32 bits are kept: 0x100000001 is written as 1.
    return Int(int32_t(uint32_t(seconds)));
}

FilterTestBytes& FilterTestBytes::Text(const QString& text)
{
    m_data.append("\xFF\xFE\xFF", 3);
    m_data.append(char(text.size()));
    for (QChar unit : text) {
        m_data.append(char(unit.unicode() & 0xFF));
        m_data.append(char(unit.unicode() >> 8));
    }
    return *this;
}

FilterTestBytes& FilterTestBytes::Raw(const QByteArray& bytes)
{
    m_data.append(bytes);
    return *this;
}
