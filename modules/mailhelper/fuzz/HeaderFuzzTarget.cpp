// Fuzz entry point for the header-value parsers: encoded words, addresses and names, and
// dates. Every input must give a defined result without reading past its end.
#include "modules/mailhelper/EmailAddressParser.h"
#include "modules/mailhelper/HeaderWordDecoder.h"
#include "modules/mailhelper/MimeDateParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const HeaderWordDecoder::Segment& segment : HeaderWordDecoder::Decode(bytes))
        if (segment.text.find_first_of("\r\n") != std::string::npos)
            __builtin_trap();
    const HeaderWordDecoder::PlainText plain = HeaderWordDecoder::ToPlainText(bytes);
    if (plain.bytes.find_first_of("\r\n") != std::string::npos || plain.wide.find_first_of(u"\r\n") != WideString::npos)
        __builtin_trap();

    // The address parsers read UTF-16: the bytes as units, and the bytes in pairs.
    WideString units(bytes.begin(), bytes.end());
    WideString pairs(size / 2, u'\0');
    if (!pairs.empty())
        std::memcpy(pairs.data(), data, pairs.size() * sizeof(WCHAR));
    for (const WideString& text : {units, pairs}) {
        const WideString address = EmailAddressParser::ExtractRawAddress(text);
        WideString name;
        EmailAddressParser::ExtractUserName(text, name);
        if (address.find_first_of(u"\r\n") != WideString::npos || name.find_first_of(u"\r\n") != WideString::npos)
            __builtin_trap();
    }

    MimeDateParser::ParseUtc(bytes);
    return 0;
}
