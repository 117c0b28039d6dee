/*
 * Names, encodes, reads back, removes and replaces the preview and print files. DecodedTextBytes
 * and PreviewFileText are a pair: the byte-order mark written by the first tells the second to
 * ignore the charset. A replacement goes through a temporary file, so a failed write leaves the
 * old one in place.
 */
#include "mailui/reader/preview/ReaderPreview.h"
#include "mailui/reader/preview/PreviewText.h"

#include "foundation/CMultiLanguage.h"
#include "foundation/DataFolders.h"
#include "platform/CodePage.h"

#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <thread>

namespace {
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr int kDeleteAttempts = 40;
// Counted from zero. The pause after each failed attempt is twice its number in milliseconds, so
// at least 650 ms pass before the first pump and 1560 ms before giving up.
constexpr int kFirstPumpingAttempt = 26;
} // namespace

QString PreviewFileName(bool html)
{
    return html ? QStringLiteral("email_preview.html") : QStringLiteral("email_preview.txt");
}

QString PrintFileName(bool html)
{
    return html ? QStringLiteral("email_print_preview.html") : QStringLiteral("email_print_preview.txt");
}

QByteArray DecodedTextBytes(const QString& text)
{
    return QByteArray(kUtf8Mark) + text.toUtf8();
}

QString PreviewFileText(const QByteArray& bytes, const QString& charset)
{
    if (bytes.startsWith(kUtf8Mark))
        return QString::fromUtf8(bytes.mid(3));
    const std::string_view raw(bytes.constData(), size_t(bytes.size()));
    if (!charset.isEmpty()) {
        CMultiLanguage languages;
        const int codePage = languages.CodePageFromCharset(charset);
        WideString text;
        if (codePage > 0 && CMultiLanguage::Decode(codePage, raw, text))
            return QString::fromUtf16(text.data(), qsizetype(text.size()));
    }
    return FromSystemCodePage(raw);
}

bool DeletePreviewFile(const QString& path, const PreviewFileHooks& hooks)
{
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        if (attempt >= kFirstPumpingAttempt && hooks.pumpMessages)
            hooks.pumpMessages();
        if (attempt == kDeleteAttempts - 1 && hooks.stopNavigation)
            hooks.stopNavigation();
        // exists follows links, so a link whose target is gone counts as missing; isSymLink keeps
        // it from being taken for deleted.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return true;
        if (ForceDeleteFile(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt * 2));
    }
    return false;
}

bool WriteFileThroughTemporary(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A folder that lets nobody write also refuses the temporary name: then nothing at all.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write is abandoned, so a truncated file never takes the place of the old one.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
