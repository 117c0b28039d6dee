#include "mail/store/MessageLog.h"

#include "foundation/CSafeCriticalSection.h"
#include "foundation/DataFolders.h"
#include "foundation/Utilities.h"
#include "mail/accounts/MAILDETAILS.h"
#include "mail/store/MailFolders.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <optional>

namespace {
// A log never grows near this; a larger file is read only this far.
constexpr qint64 kMaxLogBytes = qint64(16) << 20;
// What is cut off a log that has grown beyond its maximum.
constexpr int kTrimMargin = 10000;

CCriticalSection& LogSection()
{
    static CCriticalSection section;
    return section;
}

void CollapseBlankLines(QString& text)
{
    ReplaceAll(text, u"\r\n\r\n"_qs, u"\r\n"_qs);
}

// The log's keys, one per line (CR LF, or LF alone in a file edited by hand).
QStringList LoggedKeys(const QString& text)
{
    QStringList keys = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString& key : keys)
        if (key.endsWith(u'\r'))
            key.chop(1);
    return keys;
}
} // namespace

QString MakeMessageLogKey(const QString& messageId, const QString& from, const QString& date,
                          const QString& subject)
{
    QString key = messageId.toLower();
    key.remove(u'\r');
    key.remove(u'\n');
    key = key.trimmed();
    qsizetype start = 0;
    while (start < key.size() && key[start] == u'<')
        ++start;
    qsizetype end = key.size();
    while (end > start && key[end - 1] == u'>')
        --end;
    key = key.mid(start, end - start);
    return key.isEmpty() ? from + date + subject : key;
}

namespace {
// A key is one line of the log: a line break inside it would make two keys of it.
QString LogLineOf(const QString& messageKey)
{
    QString key = messageKey;
    key.remove(u'\r');
    key.remove(u'\n');
    return key;
}

QString LogPath(const QString& logName)
{
    return QString::fromUtf16(GetTempFilesFolder()) + u'/' + logName;
}

// The log's text, made empty when it does not exist yet; nothing when it cannot be read
// and written. The caller holds the log lock.
std::optional<QString> ReadLog(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        WriteFileWhole(path, {}, false);
    }
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isReadable() || !info.isWritable() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stored = file.read(std::min(file.size(), kMaxLogBytes));
    return FromSystemCodePage(std::string_view(stored.constData(), size_t(stored.size())));
}

BOOL WriteLog(const QString& path, const QString& text)
{
    const std::string bytes = ToSystemCodePage(text);
    return WriteFileWhole(path, QByteArray(bytes.data(), qsizetype(bytes.size())), false);
}
} // namespace

BOOL AddToMessageLog(const QStringList& messageKeys, const QString& logName, int maxLength)
{
    if (!IsSafeFolderName(logName))
        return FALSE;
    QStringList added;
    for (const QString& messageKey : messageKeys) {
        const QString key = LogLineOf(messageKey);
        if (key.isEmpty())
            return FALSE;
        added << key;
    }
    const QString path = LogPath(logName);
    CSafeCriticalSection lock(LogSection());
    std::optional<QString> text = ReadLog(path);
    if (!text)
        return FALSE;
    // Whole keys only: "23@x" is not "123@x".
    const QStringList logged = LoggedKeys(*text);
    QSet<QString> present(logged.begin(), logged.end());
    QString newest;
    for (const QString& key : added) {
        if (present.contains(key))
            continue;
        present.insert(key);
        newest = key + u"\r\n"_qs + newest;
    }
    if (newest.isEmpty())
        return TRUE;
    *text = newest + *text;
    CollapseBlankLines(*text);
    if (maxLength > 0 && text->size() > maxLength) {
        // Cut at a line end, so no part of a key is left to match others.
        const qsizetype keep = std::max(0, maxLength - kTrimMargin);
        const qsizetype lineEnd = keep >= 2 ? text->lastIndexOf(u"\r\n"_qs, keep - 2) : -1;
        text->truncate(lineEnd >= 0 ? lineEnd + 2 : 0);
    }
    return WriteLog(path, *text);
}

BOOL UpdateMessageLog(const QString& messageKey, int operation, const QString& logName, int maxLength)
{
    const QString key = LogLineOf(messageKey);
    if (operation < MessageLogTest || operation > MessageLogRemove || key.isEmpty() || !IsSafeFolderName(logName))
        return FALSE;
    if (operation == MessageLogAdd)
        return AddToMessageLog({key}, logName, maxLength);
    const QString path = LogPath(logName);
    CSafeCriticalSection lock(LogSection());
    const std::optional<QString> text = ReadLog(path);
    if (!text)
        return FALSE;
    QStringList keys = LoggedKeys(*text);
    const bool present = keys.contains(key);
    if (operation == MessageLogTest)
        return present ? TRUE : FALSE;
    if (!present)
        return TRUE;
    keys.removeAll(key);
    return WriteLog(path, keys.isEmpty() ? QString() : keys.join(u"\r\n"_qs) + u"\r\n"_qs);
}

BOOL UpdateMessageLog(const MAILDETAILS& details, int operation, const QString& logName, int maxLength)
{
    return UpdateMessageLog(MakeMessageLogKey(details.sMessageId, details.sFrom, details.sDateText, details.sSubject),
                            operation, logName, maxLength);
}
