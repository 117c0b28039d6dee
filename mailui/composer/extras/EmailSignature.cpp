#include "mailui/composer/extras/EmailSignature.h"

#include "foundation/RegistryAccess.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QFile>

namespace {
const QString kFilePrefix = QStringLiteral("@FILE:");
const QString kHtmlPrefix = QStringLiteral("@HTML:");

BOOL ReadSignatureFile(const QString& path, QString& text)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    if (!bytes.contains('\0')) {
        text = FromSystemCodePage(std::string_view(bytes.constData(), size_t(bytes.size())));
        return TRUE;
    }
    // UTF-16 in the machine's order, as the other platform wrote it; an odd last byte
    // cannot be a character and is dropped.
    text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return TRUE;
}
} // namespace

int EmailSignature::GetKind() const
{
    if (kind == KIND_HTML || kind == KIND_PLAIN)
        return kind;
    const QString text = GetText(FALSE).toLower();
    for (const char* mark : {"<html>", "<br>", "<p>", "</body>"}) {
        if (text.contains(QLatin1String(mark)))
            return KIND_HTML;
    }
    return KIND_PLAIN;
}

QString EmailSignature::GetText(BOOL bodyOnly) const
{
    if (kind == KIND_FILE) {
        QString text;
        if (!ReadSignatureFile(content, text)) {
            DialogService::MessageBox(QStringLiteral("Can't open signature file!\n\n") + content, QString(),
                                      MB_OK | MB_ICONERROR);
            return QString();
        }
        return text;
    }
    if (kind != KIND_HTML || !bodyOnly)
        return content;
    const qsizetype body = content.indexOf(u"<BODY");
    if (body < 0)
        return content;
    const qsizetype start = content.indexOf(u'>', body);
    if (start < 0)
        return content;
    const qsizetype end = content.indexOf(u"</BODY", start + 1);
    if (end < 0)
        return content;
    return content.mid(start + 1, end - start - 1);
}

BOOL EmailSignature::IsRtf(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == QChar(0xFEFF) || text[at].isSpace()))
        ++at;
    return QStringView(text).mid(at).startsWith(u"{\\rtf");
}

void LoadEmailSignatures(EmailSignatureList& signatures)
{
    for (int index = 0; index < EmailSignature::MAX_SIGNATURES; ++index) {
        const QString number = QString::number(index);
        QString name;
        const QString nameValue = QStringLiteral("_Setup_email_signature_") + number;
        if (!ReadRegString(Wide(nameValue), name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) ||
            name.isEmpty())
            continue;
        const QString contentValue = nameValue + QStringLiteral("_content");
        const QString content =
            GetRegString(Wide(contentValue), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
        auto signature = std::make_unique<EmailSignature>();
        signature->name = name;
        if (content.startsWith(kFilePrefix)) {
            signature->kind = EmailSignature::KIND_FILE;
            signature->content = content.mid(kFilePrefix.size());
        } else if (content.startsWith(kHtmlPrefix)) {
            signature->kind = EmailSignature::KIND_HTML;
            signature->content = content.mid(kHtmlPrefix.size());
        } else {
            signature->kind = EmailSignature::KIND_PLAIN;
            signature->content = content;
        }
        signatures.push_back(std::move(signature));
    }
}
