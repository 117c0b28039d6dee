/*
 * Compresses and inflates whole buffers through zlib. Both methods work in a local buffer and swap
 * it into output only on success, so a failure leaves output unchanged. A failed allocation
 * becomes E_OUTOFMEMORY instead of an exception.
 */
#include "modules/common/ZipCodec.h"

#include <zlib.h>

#include <algorithm>
#include <new>

HRESULT ZipCodec::Compress(std::string_view input, int level, std::string& output)
{
    // The constants are -1 and 9, so -1 to 9 is accepted.
    if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION)
        return E_INVALIDARG;
    try {
        // compressBound gives the worst-case size. The length goes in as capacity and comes back
        // as the bytes used.
        std::string buffer(compressBound(uLong(input.size())), '\0');
        uLongf length = uLongf(buffer.size());
        const int rc = compress2(reinterpret_cast<Bytef*>(buffer.data()), &length,
                                 reinterpret_cast<const Bytef*>(input.data()), uLong(input.size()), level);
        if (rc == Z_STREAM_ERROR)
            return E_INVALIDARG;
        if (rc == Z_MEM_ERROR)
            return E_OUTOFMEMORY;
        if (rc != Z_OK)
            return E_FAIL;
        buffer.resize(length);
        output.swap(buffer);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ZipCodec::Decompress(std::string_view input, std::string& output, size_t maxOutput)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return E_OUTOFMEMORY;
    // Every break that sets no other result ends as E_FAIL and still reaches inflateEnd.
    HRESULT result = E_FAIL;
    try {
        // An input of 10 bytes starts with 64 and one of 100 with 300, unless maxOutput is
        // smaller.
        std::string buffer(std::min(std::max<size_t>(input.size() * 3, 64), maxOutput), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = uInt(input.size());
        for (;;) {
            // Set again in each round, because resizing may move the buffer.
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data()) + stream.total_out;
            stream.avail_out = uInt(buffer.size() - stream.total_out);
            const int rc = inflate(&stream, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                buffer.resize(stream.total_out);
                output.swap(buffer);
                result = S_OK;
                break;
            }
            if (rc == Z_MEM_ERROR) {
                result = E_OUTOFMEMORY;
                break;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                break; // damaged data
            if (stream.avail_out != 0)
                break; // all input used and the stream has not ended: truncated
            if (buffer.size() >= maxOutput)
                break; // would inflate beyond the ceiling
            // Growth runs 64, 129, 259 and so on, cut at maxOutput.
            buffer.resize(std::min(buffer.size() * 2 + 1, maxOutput), '\0');
        }
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
    }
    inflateEnd(&stream);
    return result;
}
