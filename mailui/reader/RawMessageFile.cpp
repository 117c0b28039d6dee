/*
 * Writes a message in one chain of steps, each run only if the one before succeeded, and turns a
 * failure into a code and a text for the caller.
 */
#include "mailui/reader/RawMessageFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

bool WriteRawMessageFile(const QString& path, const std::string& header, const std::string& body, int& errorCode,
                         QString& errorText)
{
    errorCode = 0;
    errorText.clear();
    QSaveFile file(path);
    // Cleared so that an errno left by earlier calls is not reported; if it is still 0 after a
    // failure, EIO is used.
    errno = 0;
    const bool written = file.open(QIODevice::WriteOnly) && file.write(header.data(), qint64(header.size())) == qint64(header.size()) &&
                         file.write("\r\n\r\n", 4) == 4 && file.write(body.data(), qint64(body.size())) == qint64(body.size()) &&
                         file.commit();
    if (written)
        return true;
    errorCode = errno != 0 ? errno : EIO;
    errorText = file.errorString().isEmpty() ? QString::fromLocal8Bit(std::strerror(errorCode)) : file.errorString();
    file.cancelWriting();
    return false;
}
