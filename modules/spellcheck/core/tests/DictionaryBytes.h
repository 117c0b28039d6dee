#pragma once
// Dictionary files written byte by byte, as another program would write them, and small
// helpers shared by the spelling tests.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class DictionaryBytes {
public:
    DictionaryBytes& Int32(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((uint32_t(value) >> (8 * i)) & 0xFF));
        return *this;
    }
    // The 8-bit archive string for lengths below 255.
    DictionaryBytes& String(std::string_view text)
    {
        m_bytes.push_back(static_cast<char>(text.size()));
        m_bytes.append(text.data(), static_cast<qsizetype>(text.size()));
        return *this;
    }
    DictionaryBytes& Date(double oleDate, int32_t status = 0)
    {
        Int32(status);
        char raw[8];
        std::memcpy(raw, &oleDate, sizeof raw);
        m_bytes.append(raw, 8);
        return *this;
    }
    // The usual header: version 2, four strings, two dates.
    DictionaryBytes& Header(std::string_view locale = "English_USA.1252", std::string_view encoding = "windows-1252")
    {
        return Int32(2).String("Calvoro tests").String("English").String(locale).String(encoding).Date(44000.25).Date(
            44001.5);
    }
    DictionaryBytes& Record(uint32_t keyIndex, bool upperFlag, std::string_view word)
    {
        m_bytes.push_back(static_cast<char>(keyIndex & 0xFF));
        m_bytes.push_back(static_cast<char>((keyIndex >> 8) & 0xFF));
        m_bytes.push_back(static_cast<char>(((keyIndex >> 16) & 0x7F) | (upperFlag ? 0x80 : 0)));
        m_bytes.push_back(static_cast<char>(word.size()));
        m_bytes.append(word.data(), static_cast<qsizetype>(word.size()));
        return *this;
    }
    DictionaryBytes& Raw(std::string_view bytes)
    {
        m_bytes.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return *this;
    }
    const QByteArray& Bytes() const { return m_bytes; }
    bool WriteTo(const QString& path) const;

private:
    QByteArray m_bytes;
};

QByteArray ReadWholeFile(const QString& path);
// A path in a fresh folder of the test's private home.
QString TestFilePath(const QString& name);
