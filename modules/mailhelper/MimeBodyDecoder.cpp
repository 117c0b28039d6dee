#include "modules/mailhelper/MimeBodyDecoder.h"

#include "modules/mailhelper/AnsiText.h"
#include "modules/mailhelper/AttachmentHeaderScanner.h"
#include "foundation/Base64Codec.h"
#include "modules/mailhelper/HtmlTagStripper.h"
#include "modules/mailhelper/MimeMessageText.h"
#include "foundation/QuotedPrintableCodec.h"

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";

std::string UpToNul(std::string text)
{
    if (const size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

std::string_view Cut(std::string_view body, bool cutWhenLong)
{
    if (cutWhenLong && body.size() > MimeBodyDecoder::kLongBody)
        return body.substr(0, MimeBodyDecoder::kCutLength);
    return body;
}

bool DeclaresType(std::string_view lowerHeader, std::string_view type)
{
    return AnsiText::Contains(lowerHeader, "content-type: " + std::string(type))
        || AnsiText::Contains(lowerHeader, "content type: " + std::string(type));
}

size_t FindType(std::string_view body, std::string_view type)
{
    const size_t hit = AnsiText::FindNoCase(body, "content-type: " + std::string(type));
    return hit != AnsiText::npos ? hit : AnsiText::FindNoCase(body, "content type: " + std::string(type));
}

// A single-part message: the whole body, decoded as its header says.
std::string DecodeWhole(std::string_view body, std::string_view lowerHeader, bool& decoded)
{
    decoded = true;
    if (AnsiText::Contains(lowerHeader, "quoted-printable"))
        return MimeBodyDecoder::DecodeQuotedPrintable(body);
    if (AnsiText::Contains(lowerHeader, "base64"))
        return MimeBodyDecoder::DecodeBase64(body);
    decoded = false;
    return std::string(body);
}

// A part's text decoded by its Content-Transfer-Encoding. Parts that name no known
// encoding but look quoted-printable are decoded as such; the HTML conversion asks for
// both signs of it, the plain-text conversion for either.
std::string DecodePart(std::string_view part, std::string_view encoding, bool eitherSign)
{
    if (encoding == "7bit" || encoding == "8bit" || encoding == "binary")
        return std::string(part);
    if (encoding == "quoted-printable")
        return MimeBodyDecoder::DecodeQuotedPrintable(part);
    if (encoding == "base64")
        return MimeBodyDecoder::DecodeBase64(part);
    const bool space = AnsiText::Contains(part, "=20");
    const bool softBreak = AnsiText::Contains(part, " =\r\n");
    if (eitherSign ? (space || softBreak) : (space && softBreak))
        return MimeBodyDecoder::DecodeQuotedPrintable(part);
    return std::string(part);
}

} // namespace

std::string MimeBodyDecoder::DecodeQuotedPrintable(std::string_view text)
{
    return UpToNul(QuotedPrintableCodec::Decode(text));
}

std::string MimeBodyDecoder::DecodeBase64(std::string_view text)
{
    return UpToNul(Base64Codec::Decode(Base64Codec::StripLineBreaks(text)));
}

MimeBodyDecoder::Result MimeBodyDecoder::ConvertToHtml(std::string_view fullBody, std::string_view header,
                                                       bool cutWhenLong)
{
    const std::string_view body = Cut(fullBody, cutWhenLong);
    MimeMessageText message(header, body);
    const std::string headerCharset = MimeMessageText::ExtractCharsetFromHeader(header);

    if (DeclaresType(message.LowerHeader(), "text/html")) {
        bool decoded = false;
        return {DecodeWhole(body, message.LowerHeader(), decoded), headerCharset, true};
    }
    auto none = [&] { return Result{std::string(body), headerCharset, false}; };
    const size_t f = FindType(body, "text/html");
    if (f == AnsiText::npos)
        return none();
    const size_t g = body.find(kBlankLine, f);
    size_t h = message.FindFirstBoundary(f);
    if (g == AnsiText::npos || h == 0)
        return none();
    if (h == AnsiText::npos)
        h = body.size();
    const std::string_view part = AnsiText::Slice(body, g + kBlankLine.size(), h);
    if (part.empty())
        return none();

    const std::string charset = message.GetMimeFieldValue("charset=", f, true);
    const std::string encoding = message.GetMimeFieldValue("content-transfer-encoding: ", f, false);
    return {DecodePart(part, encoding, false), charset.empty() ? headerCharset : charset, true};
}

MimeBodyDecoder::Result MimeBodyDecoder::ConvertToPlainText(std::string_view fullBody, std::string_view header,
                                                            bool cutWhenLong)
{
    const std::string_view body = Cut(fullBody, cutWhenLong);
    MimeMessageText message(header, body);
    const std::string headerCharset = MimeMessageText::ExtractCharsetFromHeader(header);
    const std::string_view lowerHeader = message.LowerHeader();

    const bool isHtml = DeclaresType(lowerHeader, "text/html");
    if (isHtml || DeclaresType(lowerHeader, "text/plain")) {
        bool decoded = false;
        std::string text = DecodeWhole(body, lowerHeader, decoded);
        return {isHtml ? HtmlTagStripper::StripTags(text, false) : std::move(text), headerCharset, true};
    }

    bool partIsHtml = false;
    size_t f = FindType(body, "text/plain");
    if (f == AnsiText::npos) {
        f = FindType(body, "text/html");
        partIsHtml = true;
    }
    if (f != AnsiText::npos) {
        const size_t g = body.find(kBlankLine, f);
        const size_t h = message.FindFirstBoundary(f);
        if (g != AnsiText::npos && h != AnsiText::npos) {
            const size_t partStart = g + kBlankLine.size();
            const std::string_view part = AnsiText::Slice(body, partStart, h);
            if (part.empty() && h == partStart)
                return {std::string(), headerCharset, true};
            if (!part.empty()) {
                const std::string charset = message.GetMimeFieldValue("charset=", f, true);
                const std::string encoding = message.GetMimeFieldValue("content-transfer-encoding: ", f, false);
                std::string text = DecodePart(part, encoding, true);
                if (partIsHtml)
                    text = HtmlTagStripper::StripTags(text, false);
                return {std::move(text), charset.empty() ? headerCharset : charset, true};
            }
        }
    }

    // No text part: a message that is one attachment reads as no text at all.
    const std::string headerBlock = std::string(lowerHeader) + std::string(kBlankLine);
    AttachmentHeaderScanner scanner(headerBlock);
    AttachmentHeaderScanner::State state;
    scanner.Scan(state);
    if (state.position != 0 && state.isAttachment && state.encoding != AttachmentHeaderScanner::OtherEncoding)
        return {std::string(), std::nullopt, true};
    bool decoded = false;
    std::string text = DecodeWhole(body, lowerHeader, decoded);
    if (decoded && AnsiText::Contains(lowerHeader, "type: text/html"))
        text = HtmlTagStripper::StripTags(text, false);
    return {std::move(text), headerCharset, true};
}
