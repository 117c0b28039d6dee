#include "mail/store/CEmailFindCache.h"

#include "mail/store/CMailStoreLock.h"
#include "mail/store/MailFolders.h"
#include "platform/CArchive.h"
#include "platform/CodePage.h"

#include <QBuffer>
#include <QDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {
// The longest string head: the 0xFF 0xFFFE mark and a 0xFF 0xFFFF 32-bit length.
constexpr int kMaxHead = 10;
// The file is read in pieces of this size.
constexpr qint64 kWindowSize = 1 << 20;

// Reads the head of a stored string (the archive's CString form: the wide mark 0xFF 0xFFFE
// or none, then the length: one byte below 0xFF, else 0xFF and 16 bits below 0xFFFF, else
// 0xFF 0xFFFF and 32 bits) from the bytes; the head's size, or 0 when the bytes end first.
int ParseStringHead(const unsigned char* bytes, int available, uint32_t& length, bool& wide)
{
    wide = available >= 3 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0xFF;
    int at = wide ? 3 : 0;
    const auto take = [&](int size, uint32_t& value) {
        if (at + size > available)
            return false;
        value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t(bytes[at + i]) << (8 * i);
        at += size;
        return true;
    };
    uint32_t value = 0;
    if (!take(1, value) || (value == 0xFF && !take(2, value)) || (value == 0xFFFF && !take(4, value)))
        return 0;
    length = value;
    return at;
}

// Up to size bytes at the offset; the number read.
qint64 ReadAt(int fd, void* data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, static_cast<char*>(data) + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}
} // namespace

BOOL CEmailFindCache::Load(const QString& folder)
{
    m_entries.clear();
    m_file.reset();
    m_windowSize = 0;
    m_sPath.clear();
    const QString folderPath = GetMailFolderPath(folder);
    if (folderPath.isEmpty())
        return FALSE;
    QDir().mkpath(folderPath);
    m_sPath = folderPath + u'/' + QLatin1String(kFindCacheFileName);
    CMailStoreLock lock;
    m_file = std::make_unique<QFile>(m_sPath);
    if (!m_file->open(QIODevice::ReadOnly)) {
        m_file.reset();
        return FALSE;
    }
    m_fileSize = m_file->size();
    const char* start = Bytes(0, 8);
    if (!start)
        return TRUE;
    int32_t count = 0;
    std::memcpy(&count, start + 4, 4);
    count = qFromLittleEndian(count);
    // Each text takes at least one byte, so the count cannot exceed what is left.
    if (count > 0)
        m_entries.reserve(qsizetype(std::min<qint64>(count, m_fileSize - 8)));
    qint64 offset = 8;
    for (int32_t i = 0; i < count; ++i) {
        const qint64 available = std::min<qint64>(kMaxHead, m_fileSize - offset);
        const char* head = Bytes(offset, available);
        Entry entry;
        const int headSize =
            head ? ParseStringHead(reinterpret_cast<const unsigned char*>(head), int(available), entry.length, entry.wide)
                 : 0;
        const qint64 bytes = qint64(entry.length) * (entry.wide ? 2 : 1);
        if (headSize == 0 || offset + headSize + bytes > m_fileSize)
            break;
        entry.offset = offset + headSize;
        offset = entry.offset + bytes;
        m_entries.append(std::move(entry));
    }
    return TRUE;
}

const char* CEmailFindCache::Bytes(qint64 offset, qint64 size) const
{
    if (!m_file || size <= 0 || offset < 0 || offset + size > m_fileSize)
        return nullptr;
    if (offset < m_windowStart || offset + size > m_windowStart + m_windowSize) {
        // Texts are mostly read in file order: one read brings many of them.
        const qint64 wanted = std::min<qint64>(std::max<qint64>(size, kWindowSize), m_fileSize - offset);
        if (m_window.size() < wanted)
            m_window.resize(wanted);
        m_windowStart = offset;
        m_windowSize = ReadAt(m_file->handle(), m_window.data(), wanted, offset);
        if (m_windowSize < size)
            return nullptr;
    }
    return m_window.constData() + (offset - m_windowStart);
}

QString CEmailFindCache::ReadText(const Entry& entry) const
{
    if (entry.InMemory())
        return entry.text;
    const qint64 size = qint64(entry.length) * (entry.wide ? 2 : 1);
    if (size == 0)
        return {};
    const char* bytes = Bytes(entry.offset, size);
    if (!bytes)
        return {};
    if (!entry.wide)
        return FromSystemCodePage(std::string_view(bytes, size_t(size)));
    QString text(qsizetype(entry.length), Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes, text.size(), text.data());
    return text;
}

BOOL CEmailFindCache::Save()
{
    if (m_sPath.isEmpty())
        return FALSE;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    ar << kVersion << int32_t(m_entries.size());
    for (const Entry& entry : m_entries)
        ar << ReadText(entry);
    ar.Flush();
    CMailStoreLock lock;
    // Texts not in memory are read on from the loaded file, which stays open after the new
    // one replaced it.
    return WriteFileWhole(m_sPath, bytes);
}

int CEmailFindCache::Add(const QString& text)
{
    Entry entry;
    entry.text = text;
    m_entries.append(std::move(entry));
    return int(m_entries.size()) - 1;
}

std::optional<QString> CEmailFindCache::GetAt(int position) const
{
    if (position < 0 || position >= m_entries.size())
        return std::nullopt;
    return ReadText(m_entries[position]);
}

void CEmailFindCache::ClearEntry(int position)
{
    if (position >= 0 && position < m_entries.size()) {
        m_entries[position].text.clear();
        m_entries[position].offset = -1;
    }
}
