// Fuzz target: a whole raw message as the store hands it over (split at its first blank
// line, or all header), through the structure, both text conversions and the attachment
// extraction writing into a folder. Every file must land inside that folder, and the count
// must grow by the files written.
#include "modules/mailhelper/AttachmentExtractor.h"
#include "modules/mailhelper/MimeBodyDecoder.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/saved");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    const std::string_view message(reinterpret_cast<const char*>(data), size);
    const size_t blank = message.find("\r\n\r\n");
    const std::string_view header = blank == std::string_view::npos ? message : message.substr(0, blank);
    const std::string_view body = blank == std::string_view::npos ? std::string_view() : message.substr(blank + 4);

    MimeBodyDecoder::ConvertToPlainText(body, header, size % 2 == 0);
    MimeBodyDecoder::ConvertToHtml(body, header, size % 3 == 0);
    int count = 0;
    const auto records = AttachmentExtractor::Extract(header, body, {folder.toStdString(), true, {}}, count);
    const QStringList beside = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList inside = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (beside != QStringList{QStringLiteral("saved")} || inside.size() != count || count > int(records.size()))
        __builtin_trap();
    for (const QString& name : inside)
        if (!QFileInfo(QDir(folder).filePath(name)).isFile())
            __builtin_trap();
    return 0;
}
