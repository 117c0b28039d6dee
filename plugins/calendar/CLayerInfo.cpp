/*
 * Moves one layer between its XML file and memory, and replaces that file in one step on saving.
 * Serialize serves both directions: it exchanges the layer's own members, then has the store
 * exchange the records. Loading runs through ReadArchive, which takes back the records added when
 * the document proves bad. Saving serializes first and only then lets WriteSafely touch the disk;
 * failures are kept as a code and a text, which the WithMessage variants turn into a box.
 */
#include "plugins/calendar/CLayerInfo.h"

#include "plugins/calendar/CAlarmEventHolder.h"
#include "plugins/calendar/CXMLArchive.h"
#include "plugins/calendar/CXMLArchiveNode.h"
#include "plugins/calendar/CalendarColors.h"
#include "plugins/calendar/XmlArchiveError.h"

#include "foundation/HostLanguageText.h"
#include "platform/CoCreateGuid.h"
#include "platform/DialogService.h"
#include "platform/WideFormat.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {
// COLORREF holds blue in the high byte and red in the low one: 0xFF6531 is red 0x31, green 0x65,
// blue 0xFF.
constexpr COLORREF kFirstColours[] = {0xE38EE8, 0xCE30CE, 0xFF6531, 0x319ACE};
constexpr int kRandomLightness = 100;
constexpr int kRandomSaturation = 160;

bool IsAccessDenied(int code)
{
    return code == EACCES || code == EPERM || code == EROFS;
}

bool WriteAll(int fd, const QByteArray& content)
{
    const char* data = content.constData();
    qsizetype left = content.size();
    // A write may take only part of the data: if 4 of 10 bytes go out, the next round sends the
    // remaining 6. An interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Makes a rename in the folder survive a power cut.
void SyncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

COLORREF CLayerInfo::ColourForIndex(int index)
{
    // Indexes 0 to 3 take the fixed colours; 4 and up, or a negative index, get a random hue at
    // fixed lightness and saturation.
    if (index >= 0 && index < int(std::size(kFirstColours)))
        return kFirstColours[index];
    return HlsToRgb(std::rand() % 240, kRandomLightness, kRandomSaturation);
}

void CLayerInfo::Init(const QString& path, const QString& name, BOOL use, int colourIndex)
{
    m_strFilePath = path;
    m_strLayerName = name;
    m_bUseLayer = use;
    CoCreateGuid(&m_LayerGuid);
    m_clrLayerBkgnd = ColourForIndex(colourIndex);
}

void CLayerInfo::Serialize(CXMLArchive& archive, BOOL import)
{
    CXMLArchiveNode* node = archive.OpenNode(QStringLiteral("CLayerInfo"));
    if (!node)
        throw XmlArchiveError("the archive has no document");
    int32_t use = m_bUseLayer;
    uint32_t colour = m_clrLayerBkgnd;
    node->Exchange("bUseLayer", use);
    node->Exchange("clrLayerBkgnd", colour);
    node->Exchange("LayerGuid", m_LayerGuid);
    node->Exchange("strLayerName", m_strLayerName);
    m_bUseLayer = use;
    m_clrLayerBkgnd = colour;
    const GUID none{};
    // The identifier is exchanged above before it is passed on here, so a load hands the store the
    // one from the file. An import passes the null identifier instead.
    CAlarmEventHolder::Instance().Serialize(archive, import ? &none : &m_LayerGuid);
    node->Close();
}

BOOL CLayerInfo::LoadFromFile(const QString& path, BOOL import)
{
    // Set before reading, so a layer that fails to load still knows its path.
    m_strFilePath = path;
    CXMLArchive archive(path, CXMLArchive::load);
    if (!archive.Load()) {
        m_error = archive.GetError();
        return FALSE;
    }
    return ReadArchive(archive, import);
}

BOOL CLayerInfo::ReadArchive(CXMLArchive& archive, BOOL import)
{
    CAlarmEventHolder& store = CAlarmEventHolder::Instance();
    // Marks where this layer's records begin: with 40 in the store beforehand, a failure deletes
    // from index 40 on and leaves the earlier ones alone.
    const int recordsBefore = store.GetEventCount();
    try {
        Serialize(archive, import);
    } catch (const XmlArchiveError& error) {
        // A layer loads whole or not at all.
        store.DeleteEventsFrom(recordsBefore);
        m_error = QString::fromUtf8(error.what());
        return FALSE;
    }
    return TRUE;
}

BOOL CLayerInfo::LoadWithMessage(const QString& path, BOOL import)
{
    if (LoadFromFile(path, import))
        return TRUE;
    DialogService::MessageBox(QStringLiteral("Unable to load layer: ") + path, QString(), MB_OK);
    return FALSE;
}

bool CLayerInfo::Fail(int code, const QString& what)
{
    m_errorCode = code;
    m_error = what;
    return false;
}

bool CLayerInfo::WriteSafely(const QByteArray& content)
{
    const QByteArray target = QFile::encodeName(m_strFilePath);
    const QByteArray pending = QFile::encodeName(PendingPath(m_strFilePath));
    const QByteArray backup = QFile::encodeName(BackupPath(m_strFilePath));
    // O_TRUNC discards whatever an interrupted save left under the pending name.
    const int fd = ::open(pending.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Fail(errno, QStringLiteral("cannot create the new content"));
    if (!WriteAll(fd, content) || ::fsync(fd) != 0) {
        // Taken at once, because close and unlink may overwrite errno.
        const int code = errno;
        ::close(fd);
        ::unlink(pending.constData());
        return Fail(code, QStringLiteral("cannot write the new content"));
    }
    // Some file systems report a failed write only on close, so the old file is not replaced until
    // this succeeds.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(pending.constData());
        return Fail(code, QStringLiteral("cannot write the new content"));
    }
    // The backup is the content being replaced; the file itself stays in place until the
    // rename below swaps it in one step.
    if (::access(target.constData(), F_OK) == 0) {
        ::unlink(backup.constData());
        // After link both names share the old content, and the rename moves only the target name
        // to the new one. The copy serves file systems without hard links; QFile::copy does not
        // overwrite, hence the unlink before it.
        if (::link(target.constData(), backup.constData()) != 0 && !QFile::copy(m_strFilePath, BackupPath(m_strFilePath)))
            return Fail(errno != 0 ? errno : EIO, QStringLiteral("cannot keep the backup"));
    } else {
        ::unlink(backup.constData());
    }
    if (::rename(pending.constData(), target.constData()) != 0)
        return Fail(errno, QStringLiteral("cannot replace the file"));
    // Comes after the rename, as it is the changed folder entry that has to reach the disk.
    SyncFolder(m_strFilePath);
    return true;
}

BOOL CLayerInfo::SaveToFile()
{
    m_errorCode = 0;
    m_error.clear();
    CXMLArchive archive(PendingPath(m_strFilePath), CXMLArchive::store);
    try {
        Serialize(archive, FALSE);
    } catch (const XmlArchiveError& error) {
        // No system call failed here, so EINVAL stands for the error and GetError keeps the exact
        // reason. The layer file has not been touched.
        return Fail(EINVAL, QString::fromUtf8(error.what()));
    }
    return WriteSafely(archive.ToBytes()) ? TRUE : FALSE;
}

BOOL CLayerInfo::SaveWithMessage()
{
    if (SaveToFile())
        return TRUE;
    QString description = QString::fromStdString(std::generic_category().message(m_errorCode));
    if (IsAccessDenied(m_errorCode))
        description += QStringLiteral("\r\n") + HostLanguageText::Get(444);
    description.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    const QString format = HostLanguageText::Get(433);
    // The arguments follow the order of the host text's placeholders: path, error number,
    // description.
    const WideString text = WideFormat(Wide(format), Wide(m_strFilePath), m_errorCode, Wide(description));
    DialogService::MessageBox(QString::fromStdU16String(text), HostLanguageText::Get(434), MB_OK | MB_ICONERROR);
    return FALSE;
}
