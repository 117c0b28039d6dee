/*
 * Keeps mail signatures in the registry and delivers their text. Loading turns each stored name
 * and content into an object, its kind taken from a mark at the start of the content; saving puts
 * the mark back, so both directions must use the same two prefixes. A file signature holds only a
 * path: GetText reads the file anew at each call, and GetKind goes through GetText to look for
 * HTML tags in it.
 */
#include "mailui/composer/extras/EmailSignature.h"

#include "foundation/RegistryAccess.h"
#include "foundation/RegistryKey.h"
#include "platform/CodePage.h"
#include "platform/DialogService.h"
#include "platform/WideText.h"

#include <QFile>

#include <algorithm>
#include <string_view>

namespace {
const QString kFilePrefix = QStringLiteral("@FILE:");
const QString kHtmlPrefix = QStringLiteral("@HTML:");

// Leaves text untouched on FALSE, which an empty path gives as well as a file that will not open.
BOOL ReadSignatureFile(const QString& path, QString& text)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return FALSE;
    const QByteArray bytes = file.readAll();
    // A zero byte is taken as the sign of UTF-16: in little-endian order "Hi" is stored as the
    // bytes 48 00 69 00.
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
// The marks are ASCII, so comparing ASCII letters without case finds what a lower-cased
// copy of the whole file would, without making one.
bool ContainsIgnoringAsciiCase(const QString& text, std::string_view mark)
{
    // Only the text is folded, so the marks must be given in lower case. "<BR>" matches "<br>"
    // because B is 66, and 66 + 32 is 98, the letter b.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return std::search(text.cbegin(), text.cend(), mark.begin(), mark.end(), [&](QChar a, char b) {
               return lower(a.unicode()) == char16_t(b);
           }) != text.cend();
}
} // namespace

// For a file signature this reads the file, so it can put up the error box of GetText; the empty
// text then holds no mark and the answer is KIND_PLAIN.
int EmailSignature::GetKind() const
{
    if (kind == KIND_HTML || kind == KIND_PLAIN)
        return kind;
    const QString text = GetText(FALSE);
    for (const char* mark : {"<html>", "<br>", "<p>", "</body>"}) {
        if (ContainsIgnoringAsciiCase(text, mark))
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
    // Editors write the tags in either case; a whole document must not land in a message.
    const qsizetype body = content.indexOf(u"<body", 0, Qt::CaseInsensitive);
    if (body < 0)
        return content;
    // Searching for the bracket from the tag onwards skips the tag's attributes too.
    const qsizetype start = content.indexOf(u'>', body);
    if (start < 0)
        return content;
    const qsizetype end = content.indexOf(u"</body", start + 1, Qt::CaseInsensitive);
    if (end < 0)
        return content;
    // With "<body>Hi</body>" body is 0, start 5 and end 8, so mid(6, 2) gives "Hi".
    return content.mid(start + 1, end - start - 1);
}

BOOL EmailSignature::IsRtf(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == QChar(0xFEFF) || text[at].isSpace()))
        ++at;
    // For a blank text the rest is empty and does not match. The mark itself is compared with
    // case.
    return QStringView(text).mid(at).startsWith(u"{\\rtf");
}

namespace {
QString NameValue(int index)
{
    return QStringLiteral("_Setup_email_signature_") + QString::number(index);
}

QString ContentValue(int index)
{
    return NameValue(index) + QStringLiteral("_content");
}
} // namespace

void LoadEmailSignatures(EmailSignatureList& signatures)
{
    for (int index = 0; index < EmailSignature::MAX_SIGNATURES; ++index) {
        QString name;
        const QString nameValue = NameValue(index);
        // A slot without a name is skipped and does not end the list: names at 0 and 3 give two
        // signatures, which the next save moves to 0 and 1.
        if (!ReadRegString(Wide(nameValue), name, CALVORO_MAIN_KEY, HKEY_CURRENT_USER) ||
            name.isEmpty())
            continue;
        const QString content = GetRegString(Wide(ContentValue(index)), CALVORO_MAIN_KEY, HKEY_CURRENT_USER);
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

BOOL SaveEmailSignatures(const EmailSignatureList& signatures)
{
    // Only the first hundred slots are ever loaded: more would be lost at the next load.
    if (signatures.size() > size_t(EmailSignature::MAX_SIGNATURES))
        return FALSE;
    CRegistryKey key;
    if (!key.Open(HKEY_CURRENT_USER, CALVORO_MAIN_KEY, KEY_ALL_ACCESS))
        return FALSE;
    // All the slots are cleared, however short the list is, or signatures dropped from it would
    // come back at the next load.
    for (int index = 0; index < EmailSignature::MAX_SIGNATURES; ++index) {
        key.DeleteValue(Wide(NameValue(index)));
        key.DeleteValue(Wide(ContentValue(index)));
    }
    bool saved = true;
    for (size_t index = 0; index < signatures.size(); ++index) {
        const EmailSignature& signature = *signatures[index];
        const QString prefix = signature.kind == EmailSignature::KIND_FILE   ? kFilePrefix
                               : signature.kind == EmailSignature::KIND_HTML ? kHtmlPrefix
                                                                             : QString();
        // The old value of saved stands last, so a failure does not keep later signatures from
        // being written; within one signature, a failed name does skip the content.
        saved = key.WriteString(Wide(NameValue(int(index))), Wide(signature.name)) &&
                key.WriteString(Wide(ContentValue(int(index))), Wide(prefix + signature.content)) && saved;
    }
    return saved ? TRUE : FALSE;
}
