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
#include <QStringList>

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

BOOL UpdateMessageLog(const QString& messageKey, int operation, const QString& logName, int maxLength)
{
    // A key is one line of the log: a line break inside it would make two keys of it.
    QString key = messageKey;
    key.remove(u'\r');
    key.remove(u'\n');
    if (operation < MessageLogTest || operation > MessageLogRemove || key.isEmpty() || !IsSafeFolderName(logName))
        return FALSE;
    const QString path = QString::fromUtf16(GetTempFilesFolder()) + u'/' + logName;
    CSafeCriticalSection lock(LogSection());
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).path());
        WriteFileWhole(path, {}, false);
    }
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isReadable() || !info.isWritable() || !file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray stored = file.read(std::min(file.size(), kMaxLogBytes));
    QString text = FromSystemCodePage(std::string_view(stored.constData(), size_t(stored.size())));
    file.close();
    // Whole keys only: "23@x" is not "123@x".
    QStringList keys = LoggedKeys(text);
    const bool present = keys.contains(key);
    if (operation == MessageLogTest)
        return present ? TRUE : FALSE;
    if (operation == MessageLogAdd) {
        if (present)
            return TRUE;
        text = key + u"\r\n"_qs + text;
        CollapseBlankLines(text);
        if (maxLength > 0 && text.size() > maxLength) {
            // Cut at a line end, so no part of a key is left to match others.
            const qsizetype keep = std::max(0, maxLength - kTrimMargin);
            const qsizetype lineEnd = keep >= 2 ? text.lastIndexOf(u"\r\n"_qs, keep - 2) : -1;
            text.truncate(lineEnd >= 0 ? lineEnd + 2 : 0);
        }
    } else {
        if (!present)
            return TRUE;
        keys.removeAll(key);
        text = keys.isEmpty() ? QString() : keys.join(u"\r\n"_qs) + u"\r\n"_qs;
    }
    const std::string bytes = ToSystemCodePage(text);
    return WriteFileWhole(path, QByteArray(bytes.data(), qsizetype(bytes.size())), false);
}

BOOL UpdateMessageLog(const MAILDETAILS& details, int operation, const QString& logName, int maxLength)
{
    return UpdateMessageLog(MakeMessageLogKey(details.sMessageId, details.sFrom, details.sDateText, details.sSubject),
                            operation, logName, maxLength);
}
