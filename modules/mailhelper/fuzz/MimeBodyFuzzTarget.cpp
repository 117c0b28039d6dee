// Fuzz target: a raw message (header block, blank line, body) through the body
// conversions and the attachment listing.
#include "modules/mailhelper/AttachmentExtractor.h"
#include "modules/mailhelper/MimeBodyDecoder.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t blank = input.find("\r\n\r\n");
    const std::string_view header = blank == std::string_view::npos ? input : input.substr(0, blank + 2);
    const std::string_view body = blank == std::string_view::npos ? std::string_view() : input.substr(blank + 4);
    MimeBodyDecoder::ConvertToPlainText(body, header, size % 2 == 0);
    MimeBodyDecoder::ConvertToHtml(body, header, false);
    int count = 0;
    AttachmentExtractor::Extract(header, body, {"", false, {}}, count);
    return 0;
}
