#pragma once
// Reader and writer of the original framework's archive byte layout, so stored files keep
// their format: integers and floats little-endian, strings with a length prefix (one byte
// below 255; else 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit
// length), wide strings marked by 0xFF 0xFFFE before that prefix, a date as a 32-bit status
// and a double, counts as a 16-bit word (0xFFFF then a 32-bit count when larger), and
// class tags with a schema number for serialisable objects.
//
// Every failure raises CArchiveException. A length read from the data is checked against
// the bytes left before anything is allocated, so damaged files fail cleanly.
#include "platform/CArchiveException.h"
#include "platform/COleDateTime.h"
#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <QHash>
#include <QIODevice>
#include <QString>

#include <string>
#include <string_view>

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // The device stays owned by the caller and must be open for the mode.
    CArchive(QIODevice* device, Mode mode);
    // A loading archive over a QBuffer reads the buffer's bytes directly and leaves the
    // device's position after what it read.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    QIODevice* GetFile() const { return m_device; }
    // Bytes between the read position and the end; -1 on a sequential device.
    qint64 BytesLeft() const;

    // Raw bytes. Read raises endOfFile when fewer bytes than asked are left.
    void Write(const void* data, size_t size);
    void Read(void* data, size_t size);
    std::string ReadBytes(size_t size);

    CArchive& operator<<(uint8_t value);
    CArchive& operator<<(uint16_t value);
    CArchive& operator<<(int16_t value);
    CArchive& operator<<(int32_t value);
    CArchive& operator<<(uint32_t value);
    CArchive& operator<<(int64_t value);
    CArchive& operator<<(uint64_t value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    // Wide string: the Unicode mark, the length in UTF-16 units, the UTF-16LE units.
    CArchive& operator<<(const QString& value);
    CArchive& operator<<(const COleDateTime& value);

    CArchive& operator>>(uint8_t& value);
    CArchive& operator>>(uint16_t& value);
    CArchive& operator>>(int16_t& value);
    CArchive& operator>>(int32_t& value);
    CArchive& operator>>(uint32_t& value);
    CArchive& operator>>(int64_t& value);
    CArchive& operator>>(uint64_t& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    // Accepts the marked wide form and the 8-bit form (read through the system code page).
    CArchive& operator>>(QString& value);
    CArchive& operator>>(COleDateTime& value);

    // 8-bit string: the length prefix without the mark, then the bytes.
    void WriteAnsiString(std::string_view bytes);
    // Accepts the 8-bit form and the marked wide form (converted to the system code page).
    std::string ReadAnsiString();
    // The 8-bit prefix alone, in which the mark has no meaning: a 16-bit length of 0xFFFE is
    // a length. Raises endOfFile when the length runs past the end of the data.
    void WriteStringLength(uint32_t length);
    uint32_t ReadStringLength();

    // Element counts of stored arrays.
    void WriteCount(uint32_t count);
    uint32_t ReadCount();

    // Class tag of a serialisable object: the new-class tag 0xFFFF with the schema and the
    // class name the first time a class is written, a reference to it later. Read checks the
    // name (badClass) and gives the stored schema.
    void WriteObjectHeader(const char* className, uint16_t schema);
    uint16_t ReadObjectHeader(const char* className);

    // Writes any data the device still buffers; raises on a failed write.
    void Flush();

private:
    void CheckMode(Mode needed) const;
    uint32_t ReadPrefixedLength(bool acceptMark, bool& isWide);
    void NeedBytes(uint64_t size) const;
    WideString ReadUnits(uint32_t length);
    template <typename T>
    CArchive& WriteNumber(T value);
    template <typename T>
    CArchive& ReadNumber(T& value);

    QIODevice* m_device;
    Mode m_mode;
    // Loading from memory: the QBuffer's bytes and the read position in them.
    const char* m_memory = nullptr;
    qint64 m_memorySize = 0;
    qint64 m_memoryPos = 0;
    // Class tags: class name to its map index; index to name when loading.
    QHash<QString, uint32_t> m_storedClasses;
    QHash<uint32_t, QPair<QString, uint16_t>> m_loadedClasses;
    uint32_t m_mapCount = 1;
};
