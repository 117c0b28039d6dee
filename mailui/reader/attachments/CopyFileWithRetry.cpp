/*
 * Copies a file in chunks into a temporary file that replaces the target only at the end, and asks
 * the user what to do when that fails. Each attempt starts from the beginning and yields 0 or an
 * error code; the code is put into the box's text, and Retry leads to the next attempt.
 */
#include "mailui/reader/attachments/CopyFileWithRetry.h"

#include "foundation/CBusyCursor.h"
#include "foundation/LangLine.h"
#include "platform/DialogService.h"
#include "platform/WideFormat.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

namespace {

constexpr int kLangErrorDetail = 433;
constexpr int kLangErrorCaption = 434;
// At most 1 MiB is held in memory at a time, whatever the file's size.
constexpr qint64 kChunk = 1 << 20;

// 0 after the copy, else the system's error code (EIO when it gave none).
int CopyThroughTemporaryFile(const QString& source, const QString& target)
{
    const auto failure = [] { return errno ? errno : EIO; };
    QFile in(source);
    // Cleared before each step, so that failure reports this step's error and not one left by an
    // earlier call.
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return failure();
    QSaveFile out(target);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return failure();
    while (!in.atEnd()) {
        errno = 0;
        const QByteArray chunk = in.read(kChunk);
        // An empty chunk alone is no failure, so the file's own error state decides.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return failure();
        errno = 0;
        if (out.write(chunk) != chunk.size())
            return failure();
    }
    errno = 0;
    // The commit puts the finished file in the target's place. The earlier returns destroy out
    // without it, which discards the temporary file.
    return out.commit() ? 0 : failure();
}

QString ErrorText(const QString& target, int code)
{
    const QString format = LangLine(kLangErrorDetail);
    const QString description = QString::fromStdString(std::generic_category().message(code));
    // The translated format takes the target path, the numeric code and the description, in this
    // order.
    const WideString text = WideFormat(reinterpret_cast<LPCWSTR>(format.utf16()),
                                       reinterpret_cast<LPCWSTR>(target.utf16()), code,
                                       reinterpret_cast<LPCWSTR>(description.utf16()));
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace

int CopyFileWithRetry(const QString& source, const QString& target, QWidget* parent, UINT buttons)
{
    for (;;) {
        int code = 0;
        {
            // The inner scope ends the wait cursor before the error box appears.
            CBusyCursor wait(parent);
            code = CopyThroughTemporaryFile(source, target);
        }
        if (code == 0)
            return 1;
        const int pressed =
            DialogService::MessageBox(ErrorText(target, code), LangLine(kLangErrorCaption), buttons | MB_ICONERROR);
        if (pressed != IDRETRY)
            return pressed;
    }
}
