#include "mail/store/MailFolders.h"

#include "foundation/DataFolders.h"
#include "foundation/Utilities.h"
#include "mail/store/CMailStoreLock.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <cstdio>

#include <unistd.h>

QString GetMailRoot()
{
    return QString::fromUtf16(GetEmailMessagesFolder());
}

BOOL IsSafeFolderName(const QString& folder)
{
    if (folder.isEmpty() || folder == u"."_qs || folder == u".."_qs)
        return FALSE;
    for (const QChar c : folder) {
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return FALSE;
    }
    return TRUE;
}

QString GetMailFolderPath(const QString& folder)
{
    if (!IsSafeFolderName(folder))
        return {};
    return GetMailRoot() + u'/' + folder;
}

BOOL EnsureMailFolder(const QString& folder)
{
    const QString path = GetMailFolderPath(folder);
    if (path.isEmpty())
        return FALSE;
    return QDir().mkpath(path) ? TRUE : FALSE;
}

BOOL CountMessageFiles(int& count, qint64& totalSize, const QString& folder)
{
    count = 0;
    totalSize = 0;
    const QString path = GetMailFolderPath(folder);
    if (path.isEmpty())
        return FALSE;
    QDirIterator it(path, {u"*"_qs + QLatin1String(kMessageExtension)}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        ++count;
        totalSize += it.fileInfo().size();
    }
    return TRUE;
}

namespace {
bool IsLetterOrDigit(char16_t c)
{
    // Classified by the 16-bit value alone, the same on every system.
    return c <= 0xFF && QChar(c).isLetterOrNumber();
}

QString SanitiseName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        out += (IsLetterOrDigit(u) || (u >= u'A' && u <= u'z')) ? c : QChar(u'_');
    }
    out.replace(u' ', u'_');
    ReplaceAll(out, u"__"_qs, u"_"_qs);
    out.remove(QRegularExpression(u"[<>\\\\/?*]"_qs));
    return out;
}
} // namespace

QString MakeMessageFileName(const QString& nameText, const QString& folderPath, DWORD crc, int n)
{
    QString name = nameText.size() >= 25 ? nameText.left(25) : nameText;
    name += n == 0 ? QString::asprintf("|%d", int32_t(crc)) : QString::asprintf("|%d_%d", int32_t(crc), n);
    return folderPath + u'/' + SanitiseName(name) + QLatin1String(kMessageExtension);
}

QString MakeUniqueMessageFileName(const QString& nameText, const std::string& checksumText, const QString& folderPath)
{
    const DWORD crc = Crc32(checksumText.data(), int(std::min<size_t>(checksumText.size(), INT32_MAX)));
    for (int n = 0;; ++n) {
        const QString path = MakeMessageFileName(nameText, folderPath, crc, n);
        if (!QFileInfo::exists(path) || n == INT32_MAX)
            return path;
    }
}

QString MakeUniqueMessageFileName(const QString& nameText, const QString& checksumText, const QString& folderPath)
{
    return MakeUniqueMessageFileName(nameText, ToSystemCodePage(checksumText), folderPath);
}

BOOL ReadStoreFile(const QString& path, QByteArray& bytes)
{
    CMailStoreLock lock;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    bytes = file.readAll();
    return TRUE;
}

BOOL WriteFileWhole(const QString& path, const QByteArray& bytes, bool durable)
{
    if (!durable) {
        static std::atomic<unsigned> serial{0};
        const QString temporary = path + QString::asprintf(".%lld-%u.tmp~", qint64(getpid()), serial++);
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return FALSE;
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (written && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0)
            return TRUE;
        QFile::remove(temporary);
        return FALSE;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return FALSE;
    }
    return file.commit() ? TRUE : FALSE;
}
