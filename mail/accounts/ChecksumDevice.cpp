/*
 * Computes size and CRC-32 over a whole array at once or step by step as blocks pass through the
 * device; the CRC carries on from block to block, so both ways agree for equal content.
 */
#include "mail/accounts/ChecksumDevice.h"

#include <zlib.h>

#include <algorithm>

namespace {

uint32_t Extend(uint32_t crc, const char* data, qint64 size)
{
    // zlib takes at most a uInt at a time.
    while (size > 0) {
        const uInt chunk = uInt(std::min<qint64>(size, 1 << 30));
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(data), chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

} // namespace

ContentFingerprint ContentFingerprint::Of(const QByteArray& bytes)
{
    return {bytes.size(), Extend(0, bytes.constData(), bytes.size())};
}

ChecksumDevice::ChecksumDevice(QIODevice* target) : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ChecksumDevice::readData(char*, qint64)
{
    return -1;
}

qint64 ChecksumDevice::writeData(const char* data, qint64 size)
{
    // A short or failed write to the target returns before the fingerprint changes.
    if (m_target && m_target->write(data, size) != size)
        return -1;
    m_fingerprint.crc = Extend(m_fingerprint.crc, data, size);
    m_fingerprint.size += size;
    return size;
}
