#include "modules/mailhelper/MimeBodyDecoder.h"

#include "modules/mailhelper/AnsiText.h"
#include "modules/mailhelper/HtmlTagStripper.h"
#include "modules/mailhelper/MimeDocument.h"

namespace {

std::string UpToNul(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

std::string_view Cut(std::string_view body, bool cutWhenLong)
{
    if (cutWhenLong && body.size() > MimeBodyDecoder::kLongBody)
        return body.substr(0, MimeBodyDecoder::kCutLength);
    return body;
}

// A text part's decoded bytes (up to the first NUL) with its charset, or the header's. The
// charset of a part inside a multipart is given in lower case; that of a message that is
// one part keeps the header's rule (a quoted value as written).
MimeBodyDecoder::Result TextOf(const MimeDocument& message, const MimeDocument::Part& part)
{
    const std::string charset = &part == message.SinglePart() ? part.charset : AnsiText::Lower(part.charset);
    return {UpToNul(message.KeptContent(part)), charset.empty() ? message.HeaderCharset() : charset, true};
}

} // namespace

MimeBodyDecoder::Result MimeBodyDecoder::ConvertToHtml(std::string_view fullBody, std::string_view header,
                                                       bool cutWhenLong)
{
    const std::string_view body = Cut(fullBody, cutWhenLong);
    const std::shared_ptr<const MimeDocument> document = MimeDocument::Read(header, body);
    const MimeDocument& message = *document;
    if (const MimeDocument::Part* html = message.Body("html"))
        return TextOf(message, *html);
    return {std::string(body), message.HeaderCharset(), false};
}

MimeBodyDecoder::Result MimeBodyDecoder::ConvertToPlainText(std::string_view fullBody, std::string_view header,
                                                            bool cutWhenLong)
{
    const std::string_view body = Cut(fullBody, cutWhenLong);
    const std::shared_ptr<const MimeDocument> document = MimeDocument::Read(header, body);
    const MimeDocument& message = *document;
    if (const MimeDocument::Part* plain = message.Body("plain"))
        return TextOf(message, *plain);
    if (const MimeDocument::Part* html = message.Body("html")) {
        Result result = TextOf(message, *html);
        result.text = HtmlTagStripper::StripTags(result.text, false);
        return result;
    }
    // A message that is one single part of another kind: an attachment has no text, any
    // other part is its own text. A multipart without a text part has none either.
    const MimeDocument::Part* single = message.SinglePart();
    if (!single || !single->fileName.empty())
        return {std::string(), single ? std::nullopt : std::optional(message.HeaderCharset()), true};
    return TextOf(message, *single);
}
