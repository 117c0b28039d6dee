#include "modules/clients/EmailHelperClients.h"

#include "foundation/BstrConversion.h"
#include "foundation/CMultiLanguage.h"
#include "modules/mailhelper/IEmailHelper.h"
#include "platform/ComRuntime.h"
#include "modules/clients/ComModuleClients.h"
#include "platform/WideText.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

constexpr int kWordLength = 70;

// The text in the charset, or nothing when the charset is unknown, a character has no
// place in it or the bytes exceed limit.
std::optional<std::string> Encoded(int codePage, WideStringView text, size_t limit)
{
    std::string bytes;
    bool lossy = false;
    if (!CMultiLanguage::Encode(codePage, text, bytes, &lossy) || lossy || bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

// The words of the text in one charset: as many whole characters per word as fit in the
// word's byte budget (at least one).
QString EncodeMimeWords(int codePage, WideStringView text, const QString& charset)
{
    const size_t chunk = size_t(std::max<qsizetype>(1, (kWordLength - 10 - charset.size()) * 2 / 3));
    QStringList words;
    size_t start = 0;
    while (start < text.size()) {
        std::string bytes;
        size_t end = start;
        while (end < text.size()) {
            const bool pair = QChar::isHighSurrogate(text[end]) && end + 1 < text.size()
                && QChar::isLowSurrogate(text[end + 1]);
            const size_t next = end + (pair ? 2 : 1);
            const std::optional<std::string> candidate = Encoded(codePage, text.substr(start, next - start), SIZE_MAX);
            if (!candidate || (candidate->size() > chunk && end > start))
                break;
            bytes = *candidate;
            end = next;
        }
        if (end == start)
            break; // a character the charset cannot hold; the caller checked the whole text
        const std::string base64 = Base64EncodeData(bytes, FALSE);
        if (!base64.empty())
            words << QStringLiteral("=?%1?B?%2?=").arg(charset, QString::fromLatin1(base64));
        start = end;
    }
    return words.join(QStringLiteral("\r\n\t"));
}

// Runs work on a new module object, which it releases afterwards; nothing when the module
// cannot be created.
template <typename Work>
void WithEmailHelper(Work work)
{
    IEmailHelper* helper = nullptr;
    if (CreateEmailHelperObject(IID_IEmailHelper, reinterpret_cast<void**>(&helper))) {
        work(*helper);
        helper->Release();
    }
    CoUninitialize();
}

} // namespace

std::string Base64EncodeData(std::string_view bytes, BOOL keepLineBreaks)
{
    std::string out;
    WithEmailHelper([&](IEmailHelper& helper) {
        BSTR data = StdStringToBstr(bytes);
        if (SUCCEEDED(helper.Base64_encode2(&data, 0, nullptr, nullptr)))
            BstrToStdString(out, data);
        SysFreeString(data);
    });
    if (!keepLineBreaks)
        std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
    return out;
}

BOOL EncodeMimeHeaderText(QString& text, const QString& charset)
{
    if (text.isEmpty())
        return FALSE;
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return TRUE;
    CMultiLanguage multiLanguage;
    const WideStringView wide = WideView(text);
    if (!charset.isEmpty() && !charset.startsWith(QStringLiteral("utf-"), Qt::CaseInsensitive)
        && !charset.startsWith(QStringLiteral("unicode"), Qt::CaseInsensitive)) {
        const int codePage = multiLanguage.CodePageFromCharset(charset);
        if (codePage >= 0 && Encoded(codePage, wide, wide.size() + 1)) {
            text = EncodeMimeWords(codePage, wide, charset);
            return TRUE;
        }
    }
    const QString utf8 = QStringLiteral("utf-8");
    text = EncodeMimeWords(multiLanguage.CodePageFromCharset(utf8), wide, utf8);
    return TRUE;
}

QString StripHtmlTags(const QString& html, BOOL tagsOnly)
{
    QString out = html;
    WithEmailHelper([&](IEmailHelper& helper) {
        BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(html.utf16()), UINT(html.size()));
        if (SUCCEEDED(helper.StripHTMLTags(&text, tagsOnly)) && text)
            out = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
        SysFreeString(text);
    });
    return out;
}

QString ConvertPlainTextToHtml(const QString& text)
{
    QString out = text;
    if (text.isEmpty())
        return out;
    WithEmailHelper([&](IEmailHelper& helper) {
        // The module works on bytes and changes only ASCII ones, so UTF-8 passes through whole.
        BSTR data = StdStringToBstr(text.toStdString());
        if (SUCCEEDED(helper.ConvertPlainTextToHTML(&data, 0, nullptr)) && data) {
            std::string bytes;
            BstrToStdString(bytes, data);
            out = QString::fromStdString(bytes);
        }
        SysFreeString(data);
    });
    return out;
}
