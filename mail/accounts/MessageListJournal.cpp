#include "mail/accounts/MessageListJournal.h"

#include "mail/accounts/MAILDETAILS.h"
#include "platform/CArchive.h"

#include <QBuffer>

namespace {

constexpr char kMagic[4] = {'C', 'V', 'L', 'J'};
constexpr int32_t kVersion = 1;
constexpr qint64 kHeaderBytes = 4 + 4 + 8 + 4;
constexpr qint64 kEntryHeadBytes = 8;

QByteArray Header(const ContentFingerprint& base)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write(kMagic, 4);
    CArchive ar(&buffer, CArchive::store);
    ar << kVersion << int64_t(base.size) << base.crc;
    return buffer.data();
}

uint32_t ReadU32(const char* at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(at[i]);
    return value;
}

} // namespace

bool MessageListJournal::Start(const QString& path, const ContentFingerprint& base)
{
    m_file.close();
    m_file.setFileName(path);
    // Unbuffered: every entry reaches the file in one write, before the caller goes on.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const QByteArray header = Header(base);
    if (m_file.write(header) != header.size()) {
        m_file.close();
        return false;
    }
    return true;
}

bool MessageListJournal::Append(const QString& path, const ContentFingerprint& base, int32_t slot,
                                MAILDETAILS& record)
{
    if ((!m_file.isOpen() || m_file.fileName() != path) && !Start(path, base))
        return false;
    QBuffer payload;
    payload.open(QIODevice::WriteOnly);
    {
        CArchive ar(&payload, CArchive::store);
        ar << slot;
        record.Serialize(ar);
    }
    const QByteArray bytes = payload.data();
    QBuffer entry;
    entry.open(QIODevice::WriteOnly);
    {
        CArchive ar(&entry, CArchive::store);
        ar << uint32_t(bytes.size()) << ContentFingerprint::Of(bytes).crc;
    }
    entry.write(bytes);
    if (m_file.write(entry.data()) != entry.data().size()) {
        // A partly written entry must not be followed by others: the replay stops at it.
        m_file.close();
        return false;
    }
    return true;
}

int MessageListJournal::Replay(const QString& path, const ContentFingerprint& base,
                               const std::function<void(int32_t, MAILDETAILS&)>& add)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < kHeaderBytes || bytes.left(kHeaderBytes) != Header(base))
        return 0;
    int replayed = 0;
    for (qint64 at = kHeaderBytes; at + kEntryHeadBytes <= bytes.size();) {
        const qint64 length = ReadU32(bytes.constData() + at);
        const uint32_t crc = ReadU32(bytes.constData() + at + 4);
        at += kEntryHeadBytes;
        if (length > bytes.size() - at)
            break;
        const QByteArray payload = bytes.mid(at, length);
        at += length;
        if (ContentFingerprint::Of(payload).crc != crc)
            break;
        QBuffer buffer;
        buffer.setData(payload);
        buffer.open(QIODevice::ReadOnly);
        MAILDETAILS record;
        int32_t slot = 0;
        try {
            CArchive ar(&buffer, CArchive::load);
            ar >> slot;
            record.Serialize(ar);
        } catch (const CArchiveException&) {
            break;
        }
        add(slot, record);
        ++replayed;
    }
    return replayed;
}

void MessageListJournal::Remove(const QString& path)
{
    m_file.close();
    QFile::remove(path);
}
