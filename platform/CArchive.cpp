/*
 * Turns numbers, strings, dates, counts and class tags into a byte stream and back over a
 * QIODevice. Each typed operation ends in Write or Read, which check the mode and throw on a short
 * transfer. A loading archive over a QBuffer copies straight from the buffer's memory and moves
 * the device only on destruction; other devices are read through QIODevice. Class tags depend on a
 * running index that writer and reader advance in step, so headers must be read in the order they
 * were written, with one archive object for the whole stream.
 */
#include "platform/CArchive.h"

#include "platform/CodePage.h"

#include <QBuffer>
#include <QFileDevice>
#include <QtEndian>

#include <cstring>

namespace {
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
// Escape value: the full 32-bit tag follows. It also marks the first index that no longer fits the
// short form, because 0x8000 | 0x7FFF would be 0xFFFF, the new-class tag.
constexpr uint16_t kBigObjectTag = 0x7FFF;
// The top bit tells a class index from an object index.
constexpr uint32_t kBigClassTag = 0x80000000u;
// A sequential device is read in pieces of this size, so a length that lies is found out
// before memory for all of it is taken.
constexpr size_t kSequentialChunk = 1 << 20;

// Copies through memcpy because the bytes may lie at an unaligned address.
template <typename T>
T FromLittle(const unsigned char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return qFromLittleEndian(value);
}
} // namespace

CArchive::CArchive(QIODevice* device, Mode mode) : m_device(device), m_mode(mode)
{
    if (!device || !device->isOpen())
        throw CArchiveException(CArchiveException::genericException, "archive device is not open");
    // Stored records are read field by field; going through the device for each would
    // cost more than the reading itself.
    if (auto* buffer = qobject_cast<QBuffer*>(device); buffer && mode == load) {
        // Points into the buffer's own bytes, so the buffer must not be changed or destroyed while
        // the archive lives. The position is taken once here; a later seek on the device goes
        // unnoticed and is overwritten by the destructor.
        m_memory = buffer->data().constData();
        m_memorySize = buffer->data().size();
        m_memoryPos = buffer->pos();
    }
}

CArchive::~CArchive()
{
    if (m_memory)
        m_device->seek(m_memoryPos);
}

// The error names what the archive is, not what was asked: writing to a loading archive gives
// readOnly, reading from a storing one gives writeOnly.
void CArchive::CheckMode(Mode needed) const
{
    if (m_mode != needed)
        throw CArchiveException(needed == store ? CArchiveException::readOnly : CArchiveException::writeOnly);
}

qint64 CArchive::BytesLeft() const
{
    if (m_memory)
        return m_memorySize - m_memoryPos;
    if (m_device->isSequential())
        return -1;
    return m_device->size() - m_device->pos();
}

// On a sequential device BytesLeft is -1 and the check passes; a short stream is then found by
// Read itself.
void CArchive::NeedBytes(uint64_t size) const
{
    const qint64 left = BytesLeft();
    if (left >= 0 && size > static_cast<uint64_t>(left))
        throw CArchiveException(CArchiveException::endOfFile, "archive data ends early");
}

void CArchive::Write(const void* data, size_t size)
{
    CheckMode(store);
    // An empty string may come with a null pointer, so nothing is passed to the device.
    if (size == 0)
        return;
    if (m_device->write(static_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        throw CArchiveException(CArchiveException::genericException, "archive write failed");
}

void CArchive::Read(void* data, size_t size)
{
    CheckMode(load);
    NeedBytes(size);
    if (m_memory) {
        std::memcpy(data, m_memory + m_memoryPos, size);
        m_memoryPos += qint64(size);
        return;
    }
    char* out = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        const qint64 got = m_device->read(out + done, static_cast<qint64>(size - done));
        if (got <= 0) {
            // Zero bytes from a sequential device can mean that data has not arrived yet, so wait
            // up to 30 seconds for more and try again. Zero from any other device, or an error, is
            // the end of the data.
            if (got == 0 && m_device->isSequential() && m_device->waitForReadyRead(30000))
                continue;
            throw CArchiveException(CArchiveException::endOfFile, "archive data ends early");
        }
        done += static_cast<size_t>(got);
    }
}

std::string CArchive::ReadBytes(size_t size)
{
    CheckMode(load);
    NeedBytes(size);
    std::string result;
    while (result.size() < size) {
        // A request for 2.5 MiB grows the string by 1 MiB, 1 MiB and 0.5 MiB, and a stream that
        // ends early throws before the next piece is allocated.
        const size_t piece = std::min(kSequentialChunk, size - result.size());
        const size_t at = result.size();
        result.resize(at + piece);
        Read(result.data() + at, piece);
    }
    return result;
}

template <typename T>
CArchive& CArchive::WriteNumber(T value)
{
    const T little = qToLittleEndian(value);
    Write(&little, sizeof little);
    return *this;
}

template <typename T>
CArchive& CArchive::ReadNumber(T& value)
{
    unsigned char bytes[sizeof(T)];
    Read(bytes, sizeof bytes);
    value = FromLittle<T>(bytes);
    return *this;
}

CArchive& CArchive::operator<<(uint8_t value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(uint16_t value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(int16_t value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(int32_t value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(uint32_t value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(int64_t value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(uint64_t value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(float value) { return WriteNumber(value); }
CArchive& CArchive::operator<<(double value) { return WriteNumber(value); }
CArchive& CArchive::operator>>(uint8_t& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(uint16_t& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(int16_t& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(int32_t& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(uint32_t& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(int64_t& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(uint64_t& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(float& value) { return ReadNumber(value); }
CArchive& CArchive::operator>>(double& value) { return ReadNumber(value); }

void CArchive::WriteStringLength(uint32_t length)
{
    // Length 254 is the single byte FE, and 300 becomes FF 2C 01. 0xFFFE takes the 32-bit form,
    // since as a 16-bit word it would read as the wide-string mark.
    if (length < 0xFF) {
        *this << static_cast<uint8_t>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(length);
    } else {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << length;
    }
}

// Reads the shortest form first and moves to the next when a field holds its escape value. With
// acceptMark, the bytes FF FE FF 02 give isWide and length 2: the mark is consumed and the prefix
// starts afresh after it. The result counts characters, so a wide string takes twice as many
// bytes.
uint32_t CArchive::ReadPrefixedLength(bool acceptMark, bool& isWide)
{
    isWide = false;
    uint8_t byteLength = 0;
    *this >> byteLength;
    if (byteLength < 0xFF)
        return byteLength;
    uint16_t wordLength = 0;
    *this >> wordLength;
    if (acceptMark && wordLength == 0xFFFE) {
        isWide = true;
        *this >> byteLength;
        if (byteLength < 0xFF)
            return byteLength;
        *this >> wordLength;
    }
    if (wordLength < 0xFFFF)
        return wordLength;
    uint32_t longLength = 0;
    *this >> longLength;
    return longLength;
}

uint32_t CArchive::ReadStringLength()
{
    bool isWide = false;
    // Without acceptMark the word 0xFFFE is returned as a plain length of 65534.
    const uint32_t length = ReadPrefixedLength(false, isWide);
    NeedBytes(length);
    return length;
}

void CArchive::WriteAnsiString(std::string_view bytes)
{
    // Refused before anything is written, since the cast below would cut the length and leave the
    // prefix disagreeing with the bytes.
    if (bytes.size() > UINT32_MAX)
        throw CArchiveException(CArchiveException::genericException, "string too long for an archive");
    WriteStringLength(static_cast<uint32_t>(bytes.size()));
    Write(bytes.data(), bytes.size());
}

WideString CArchive::ReadUnits(uint32_t length)
{
    // Widened before doubling, so a length above 0x7FFFFFFF does not wrap in 32 bits where size_t
    // is 64 bits.
    const std::string raw = ReadBytes(size_t(length) * 2);
    WideString wide(length, u'\0');
    for (uint32_t i = 0; i < length; ++i)
        wide[i] = FromLittle<char16_t>(reinterpret_cast<const unsigned char*>(raw.data()) + 2 * i);
    return wide;
}

std::string CArchive::ReadAnsiString()
{
    bool isWide = false;
    const uint32_t length = ReadPrefixedLength(true, isWide);
    if (!isWide)
        return ReadBytes(length);
    const WideString wide = ReadUnits(length);
    return WideToCodePage(wide);
}

CArchive& CArchive::operator<<(const QString& value)
{
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFE);
    // The mark is written even for an empty string, which becomes FF FE FF 00.
    WriteStringLength(static_cast<uint32_t>(value.size()));
    QByteArray units(value.size() * 2, '\0');
    for (qsizetype i = 0; i < value.size(); ++i)
        qToLittleEndian(value.at(i).unicode(), units.data() + 2 * i);
    Write(units.constData(), static_cast<size_t>(units.size()));
    return *this;
}

CArchive& CArchive::operator>>(QString& value)
{
    bool isWide = false;
    const uint32_t length = ReadPrefixedLength(true, isWide);
    if (!isWide) {
        const std::string bytes = ReadBytes(length);
        const WideString wide = CodePageToWide(bytes);
        value = QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
        return *this;
    }
    // Straight into the string: indexes hold hundreds of thousands of these.
    NeedBytes(uint64_t(length) * 2);
    value.resize(static_cast<qsizetype>(length));
    Read(value.data(), size_t(length) * 2);
    // Converts in place, with the same memory as source and target; on a little-endian machine the
    // units are already right.
    qFromLittleEndian<char16_t>(value.constData(), value.size(), value.data());
    return *this;
}

CArchive& CArchive::operator<<(const COleDateTime& value)
{
    return *this << static_cast<int32_t>(value.m_status) << value.m_dt;
}

CArchive& CArchive::operator>>(COleDateTime& value)
{
    int32_t status = 0;
    double dt = 0;
    *this >> status >> dt;
    value.m_dt = dt;
    // A status other than valid or null becomes invalid, so no value outside the enum gets in; the
    // stored double is kept either way.
    value.m_status = (status == COleDateTime::valid || status == COleDateTime::null)
                         ? static_cast<COleDateTime::DateTimeStatus>(status)
                         : COleDateTime::invalid;
    return *this;
}

void CArchive::WriteCount(uint32_t count)
{
    // 65534 still fits the word; 65535 is the escape value and so is written as FF FF followed by
    // the 32-bit count.
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else {
        *this << static_cast<uint16_t>(0xFFFF) << count;
    }
}

uint32_t CArchive::ReadCount()
{
    uint16_t small = 0;
    *this >> small;
    if (small != 0xFFFF)
        return small;
    uint32_t count = 0;
    *this >> count;
    return count;
}

// Classes and objects share one numbering that starts at 1. The first object of class A stores A
// as 1 and takes 2 itself; a first B then gets 3 and 4. Another A is written as 0x8001 and takes
// 5. The schema is stored only with the first header of a class; later calls ignore the argument.
void CArchive::WriteObjectHeader(const char* className, uint16_t schema)
{
    CheckMode(store);
    const QString name = QString::fromLatin1(className);
    const auto known = m_storedClasses.constFind(name);
    if (known != m_storedClasses.constEnd()) {
        if (*known < kBigObjectTag)
            *this << static_cast<uint16_t>(kClassTag | *known);
        else
            *this << kBigObjectTag << (kBigClassTag | *known);
    } else {
        const size_t length = std::strlen(className);
        if (length > 0xFFFF)
            throw CArchiveException(CArchiveException::badClass, "class name too long");
        *this << kNewClassTag << schema << static_cast<uint16_t>(length);
        Write(className, length);
        // Numbered after the name is written, at the same point in the sequence where the reader
        // numbers it.
        m_storedClasses.insert(name, m_mapCount++);
    }
    // The object itself takes the next index, as the reader counts it.
    ++m_mapCount;
}

uint16_t CArchive::ReadObjectHeader(const char* className)
{
    CheckMode(load);
    uint16_t tag = 0;
    *this >> tag;
    // Both forms are brought to one 32-bit layout: the short tag 0x8001 becomes 0x80000001, the
    // same value the long form would carry. The new-class tag 0xFFFF also gets the top bit and so
    // passes the check below.
    uint32_t objectTag = 0;
    if (tag == kBigObjectTag)
        *this >> objectTag;
    else
        objectTag = (uint32_t(tag & kClassTag) << 16) | (tag & ~kClassTag);

    if (tag == kNullTag || !(objectTag & kBigClassTag))
        // A null object or a reference to an object read before: the stored formats never
        // hold either where an object is expected.
        throw CArchiveException(CArchiveException::badIndex, "archive object reference not expected");

    QString name;
    uint16_t schema = 0;
    if (tag == kNewClassTag) {
        uint16_t length = 0;
        *this >> schema >> length;
        name = QString::fromLatin1(QByteArray::fromStdString(ReadBytes(length)));
        // Entered under the index the writer gave it, before the name is compared, so later short
        // tags can find it.
        m_loadedClasses.insert(m_mapCount++, qMakePair(name, schema));
    } else {
        const auto known = m_loadedClasses.constFind(objectTag & ~kBigClassTag);
        if (known == m_loadedClasses.constEnd())
            throw CArchiveException(CArchiveException::badIndex, "archive class reference unknown");
        name = known->first;
        schema = known->second;
    }
    if (name != QLatin1String(className))
        throw CArchiveException(CArchiveException::badClass, "archive holds another class");
    // Counts the object whose fields follow. Without this step each later class reference would be
    // looked up under the wrong index.
    ++m_mapCount;
    return schema;
}

// Does nothing when loading, or on a device that is not a QFileDevice. The destructor does not
// call it, so a caller who needs to hear of a failed flush calls it before letting the archive go.
void CArchive::Flush()
{
    if (m_mode != store)
        return;
    if (auto* file = qobject_cast<QFileDevice*>(m_device); file && !file->flush())
        throw CArchiveException(CArchiveException::genericException, "archive flush failed");
}
