#pragma once
// Stored records written byte by byte, independently of the archive classes, so that tests
// can hand-make the files that earlier versions wrote.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>

class ArchiveBytes {
public:
    ArchiveBytes& Int(int32_t value) { return Raw(&value, 4); }
    ArchiveBytes& UInt(uint32_t value) { return Raw(&value, 4); }
    ArchiveBytes& Double(double value) { return Raw(&value, 8); }
    ArchiveBytes& Date(double value, int32_t status = 0) { return Int(status).Double(value); }
    // The length prefix shared by both string forms.
    ArchiveBytes& Length(uint32_t length)
    {
        if (length < 0xFF)
            return Byte(uint8_t(length));
        Byte(0xFF);
        if (length < 0xFFFE) {
            const uint16_t word = uint16_t(length);
            return Raw(&word, 2);
        }
        const uint16_t mark = 0xFFFF;
        Raw(&mark, 2);
        return UInt(length);
    }
    ArchiveBytes& Narrow(const std::string& text)
    {
        Length(uint32_t(text.size()));
        return Raw(text.data(), text.size());
    }
    ArchiveBytes& Wide(const QString& text)
    {
        const uint16_t mark = 0xFFFE;
        Byte(0xFF).Raw(&mark, 2).Length(uint32_t(text.size()));
        return Raw(text.utf16(), size_t(text.size()) * 2);
    }
    ArchiveBytes& Byte(uint8_t value) { return Raw(&value, 1); }
    ArchiveBytes& Raw(const void* data, size_t size)
    {
        m_bytes.append(static_cast<const char*>(data), qsizetype(size));
        return *this;
    }
    const QByteArray& Get() const { return m_bytes; }

private:
    QByteArray m_bytes;
};
