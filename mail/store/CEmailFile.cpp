/*
 * Converts one stored message between its fields and the bytes of its file. Reading and writing
 * both pass through a byte array in memory and an archive over it, with Serialize choosing Store
 * or Load. Load accepts every version from 1 to the current one, and Store writes only the current
 * one. A failed parse is recorded as damage instead of being thrown, so a TRUE from ReadFile alone
 * does not mean that the message is whole.
 */
#include "mail/store/CEmailFile.h"

#include "foundation/Utilities.h"
#include "mail/store/MailFolders.h"
#include "platform/CodePage.h"
#include "modules/clients/ComModuleClients.h"

#include <QBuffer>
#include <QFile>

namespace {
// Stands where a compressed length would be; a length is never negative, so the two cannot be
// confused.
constexpr int32_t kPlainText = -1;
}

void CEmailFile::Serialize(CArchive& ar)
{
    m_bTextCompressed = false;
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    m_bDamaged = false;
    try {
        Load(ar);
    } catch (const CArchiveException&) {
        m_bDamaged = true;
    }
}

void CEmailFile::Store(CArchive& ar)
{
    ar << kVersion << GetFlags() << m_nRating << m_tStored;
    std::string packed;
    // Both sizes must fit in int32_t, because the packed length is stored as one and a wrapped,
    // negative value would be read back as a marker. Short texts skip the compression call
    // altogether.
    if (m_sText.size() >= kCompressFrom && m_sText.size() <= size_t(INT32_MAX) &&
        ZipCompressString(m_sText, packed) && packed.size() <= size_t(INT32_MAX)) {
        ar << int32_t(packed.size());
        ar.Write(packed.data(), packed.size());
        m_bTextCompressed = true;
    } else {
        // Also the form for a long text when the compression module cannot be reached.
        ar << kPlainText;
        WriteStdString(ar, m_sText);
    }
    ar << m_sAccountShortName << m_sAccountEmail;
    m_ReadTracking.Serialize(ar);
}

void CEmailFile::Load(CArchive& ar)
{
    ar >> m_nVersion;
    if (m_nVersion < 1 || m_nVersion > kVersion)
        throw CArchiveException(CArchiveException::badSchema, "unknown message file version");
    int32_t flags = 0;
    ar >> flags;
    if (m_nVersion == 1)
        m_bSpam = flags;
    else
        SetFlags(flags);
    if (m_nVersion >= 3)
        ar >> m_nRating;
    ar >> m_tStored;
    // The text has three layouts: a QString up to version 4, a byte string in version 5, and a
    // marker followed by either form from version 6 on.
    if (m_nVersion <= 4) {
        QString wide;
        ar >> wide;
        m_sText = ToSystemCodePage(wide);
    } else if (m_nVersion == 5) {
        ReadStdString(ar, m_sText);
    } else {
        int32_t marker = 0;
        ar >> marker;
        // A marker of -1 means plain text follows, 500 means 500 packed bytes follow, and -2 is
        // rejected as damage.
        if (marker == kPlainText) {
            ReadStdString(ar, m_sText);
        } else {
            // The length is checked against the bytes left before anything is allocated;
            // the module refuses a damaged stream and one that inflates beyond its ceiling.
            if (marker < 0)
                throw CArchiveException(CArchiveException::genericException, "bad text marker");
            const std::string packed = ar.ReadBytes(size_t(marker));
            std::string text;
            if (!ZipDecompressString(packed, text))
                throw CArchiveException(CArchiveException::genericException, "text does not inflate");
            // The text ends at the first NUL; without one, find gives npos and substr keeps
            // everything.
            m_sText = text.substr(0, text.find('\0'));
            m_bTextCompressed = true;
        }
    }
    ar >> m_sAccountShortName >> m_sAccountEmail;
    if (m_nVersion >= 4)
        m_ReadTracking.Serialize(ar);
}

BOOL CEmailFile::ReadFile(const QString& path, qint64* fileLength)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    const qint64 size = file.size();
    if (fileLength)
        *fileLength = size;
    m_bDamaged = false;
    // An oversized file is not read into memory; it counts as opened but damaged, and its length
    // has already been reported.
    if (size > kMaxFileSize) {
        m_bDamaged = true;
        return TRUE;
    }
    QByteArray bytes = file.readAll();
    if (bytes.size() != size)
        return FALSE;
    // The buffer works on the array itself, so the array must outlive both buffer and archive.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    Serialize(ar);
    return TRUE;
}

QByteArray CEmailFile::ToBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    Serialize(ar);
    // Flushed before the buffer closes, so that nothing still held by the archive is missing from
    // the result.
    ar.Flush();
    buffer.close();
    return bytes;
}

BOOL CEmailFile::WriteFile(const QString& path, qint64* newLength, bool durable)
{
    // The whole message is serialized before the file is touched, and newLength is set only after
    // a successful write.
    const QByteArray bytes = ToBytes();
    if (!WriteFileWhole(path, bytes, durable))
        return FALSE;
    if (newLength)
        *newLength = bytes.size();
    return TRUE;
}

BOOL CEmailFile::Rewrite(const QString& path, const std::function<void(CEmailFile&)>& change, qint64* newLength)
{
    CEmailFile message;
    // A damaged message is refused, since writing it back would replace the file with only the
    // part that could be read. A file in an older layout comes out in the current version.
    if (!message.ReadFile(path) || message.IsDamaged())
        return FALSE;
    change(message);
    return message.WriteFile(path, newLength);
}
