/*
 * Holds a text in one of three states: in memory, in a swap file, or in both after GetText has
 * read it back. SetText drops the old text and file, SwapOut writes the text out and frees the
 * memory, and GetText loads it again on demand. m_lastAccess, set by SetText and GetText, decides
 * when SwapOut may act. A path kept in m_swapPath is held once in the shared SwapFileLedger, so
 * changes of path go through ReleaseSwapFile and HoldSwapFile.
 */
#include "mail/accounts/CCachedStdFile.h"

#include "foundation/DataFolders.h"
#include "mail/accounts/SwapFileLedger.h"
#include "platform/CArchive.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int32_t kBlockVersion = 2;

// GetText returns a reference, so the empty answer needs a string that outlives the call.
const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

// A new swap file in "Temp Files", made like the platform's unique temporary names.
QString MakeSwapFile(const std::string& text)
{
    QByteArray pattern = (QString::fromUtf16(GetTempFilesFolder()) + QStringLiteral("/T##XXXXXX.tmp")).toLocal8Bit();
    // The 4 is the length of ".tmp": mkstemps replaces only the X's before it, in place, so
    // pattern then holds the real name.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return QString();
    QFile file;
    // A short write counts as failure, since the caller frees the memory copy once it has a path.
    const bool ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                    file.write(text.data(), qint64(text.size())) == qint64(text.size()) && file.flush();
    file.close();
    const QString path = QString::fromLocal8Bit(pattern);
    if (!ok) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

} // namespace

CCachedStdFile::CCachedStdFile(const CCachedStdFile& other)
{
    *this = other;
}

CCachedStdFile& CCachedStdFile::operator=(const CCachedStdFile& other)
{
    // Without this test the reset below would destroy the very text to be copied.
    if (this == &other)
        return *this;
    m_text.reset();
    // If both share one file, other still holds it, so this release does not delete it.
    ReleaseSwapFile();
    m_lastAccess = other.m_lastAccess;
    HoldSwapFile(other.m_swapPath);
    m_text = other.m_text;
    return *this;
}

CCachedStdFile::~CCachedStdFile()
{
    ReleaseSwapFile();
}

void CCachedStdFile::Stamp()
{
    m_lastAccess = COleDateTime::GetCurrentTime();
}

void CCachedStdFile::HoldSwapFile(const QString& path)
{
    m_swapPath = path;
    if (!m_swapPath.isEmpty())
        SwapFileLedger::Instance().Hold(m_swapPath);
}

void CCachedStdFile::ReleaseSwapFile()
{
    if (!m_swapPath.isEmpty())
        SwapFileLedger::Instance().Release(m_swapPath);
    m_swapPath.clear();
}

void CCachedStdFile::SetText(const char* text)
{
    m_text.reset();
    ReleaseSwapFile();
    Stamp();
    if (text)
        m_text = std::string(text);
}

void CCachedStdFile::SetText(std::string text)
{
    m_text.reset();
    ReleaseSwapFile();
    Stamp();
    m_text = std::move(text);
}

const std::string& CCachedStdFile::GetText()
{
    Stamp();
    if (m_text)
        return *m_text;
    if (m_swapPath.isEmpty())
        return EmptyText();
    QFile file(m_swapPath);
    if (!file.open(QIODevice::ReadOnly))
        return EmptyText();
    const QByteArray bytes = file.readAll();
    const qsizetype zero = bytes.indexOf('\0');
    m_text = std::string(bytes.constData(), size_t(zero < 0 ? bytes.size() : zero));
    return *m_text;
}

int CCachedStdFile::GetLength() const
{
    if (m_text)
        return int(m_text->size());
    if (!m_swapPath.isEmpty())
        return int(QFileInfo(m_swapPath).size());
    return 0;
}

BOOL CCachedStdFile::HasText() const
{
    return m_text.has_value() || (!m_swapPath.isEmpty() && QFileInfo::exists(m_swapPath));
}

BOOL CCachedStdFile::SwapOut(BOOL bForce)
{
    if (!m_text || m_text->size() < size_t(kSwapMinBytes))
        return FALSE;
    if (!bForce) {
        // The difference is in days; rounding lets 19.5 seconds count as 20.
        const double idleSeconds = std::round((COleDateTime::GetCurrentTime() - m_lastAccess) * 86400.0);
        if (idleSeconds < kSwapIdleSeconds)
            return FALSE;
    }
    // After a read-back the file still matches the text, because SetText gives up the old file, so
    // nothing is written again; a vanished file is made anew.
    if (m_swapPath.isEmpty() || !QFileInfo::exists(m_swapPath)) {
        ReleaseSwapFile();
        const QString path = MakeSwapFile(*m_text);
        if (path.isEmpty())
            return FALSE;
        HoldSwapFile(path);
    }
    m_text.reset();
    return TRUE;
}

void CCachedStdFile::DropText()
{
    m_text.reset();
}

void CCachedStdFile::KeepSwapFile()
{
    if (!m_swapPath.isEmpty())
        SwapFileLedger::Instance().Name(m_swapPath);
}

void CCachedStdFile::SerializeText(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kBlockVersion;
        ar << (m_swapPath.isEmpty() ? QString() : QFileInfo(m_swapPath).fileName());
        // Text goes inline only when no swap file is held; otherwise the name alone is stored and
        // reading finds the text through it.
        const bool inline_ = m_text && m_swapPath.isEmpty();
        ar << int32_t(inline_ ? 1 : 0);
        if (inline_)
            ar.WriteAnsiString(*m_text);
        return;
    }
    int32_t version = 0;
    int32_t inMemory = 0;
    QString name;
    ar >> version >> name >> inMemory;
    m_text.reset();
    ReleaseSwapFile();
    // Only the file-name part is used, whatever the block version, and only a name such as
    // MakeSwapFile gives: the swap file is deleted later, so no other file may be named.
    const QString fileName = QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
    if (SwapFileLedger::IsSwapFileName(fileName))
        HoldSwapFile(QString::fromUtf16(GetTempFilesFolder()) + u'/' + fileName);
    if (inMemory)
        m_text = ar.ReadAnsiString();
}
