#pragma once
// The bare zlib stream (RFC 1950) of whole buffers, with the results the module reports.
#include "platform/HResult.h"

#include <string>
#include <string_view>

class ZipCodec {
public:
    // Inflated data beyond this size is refused, so hostile input cannot exhaust memory.
    static constexpr size_t kMaxInflatedSize = size_t(256) << 20;

    // E_INVALIDARG for a level zlib does not accept, E_OUTOFMEMORY, E_FAIL.
    static HRESULT Compress(std::string_view input, int level, std::string& output);
    // E_FAIL for a damaged or truncated stream and for output beyond maxOutput. The
    // buffer starts at three times the input and doubles as needed, up to maxOutput.
    static HRESULT Decompress(std::string_view input, std::string& output, size_t maxOutput = kMaxInflatedSize);
};
