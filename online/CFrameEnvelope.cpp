/*
 * Wraps a field text into the bytes to send and unwraps the bytes that came back. BuildRequest
 * fills a CFieldBuffer with the request type, the account and the frame, then hands its text to
 * Seal, which picks the kind byte and adds the end marker. Open reverses this: it checks size and
 * marker, cuts out the body and inflates it if the kind byte says so.
 */
#include "online/CFrameEnvelope.h"

#include "online/CFrame.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace {
constexpr char kCompressed = '+';
constexpr char kPlain = '-';
constexpr size_t kInflateStep = 64u << 10;

// The body's field text; false for a damaged stream or one that inflates too far.
bool Inflate(std::string_view body, std::string& fieldText)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    fieldText.clear();
    int result = Z_OK;
    // The output grows with what the stream really gives, so a claim costs nothing.
    while (result == Z_OK) {
        // Checked before room is added, so the output never grows past the limit; the error value
        // makes the result a failure.
        if (fieldText.size() >= CFrameEnvelope::kMaxFieldTextBytes) {
            result = Z_MEM_ERROR;
            break;
        }
        const size_t used = fieldText.size();
        const size_t step = std::min(kInflateStep, CFrameEnvelope::kMaxFieldTextBytes - used);
        fieldText.resize(used + step);
        stream.next_out = reinterpret_cast<Bytef*>(fieldText.data() + used);
        stream.avail_out = static_cast<uInt>(step);
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left unused: 100000 bytes take a full step of 65536, then 34464 of
        // the second, and 31072 are cut off again.
        fieldText.resize(used + step - stream.avail_out);
        // Fresh room and no progress: the stream stops short of its end.
        if (result == Z_BUF_ERROR)
            break;
    }
    inflateEnd(&stream);
    // The list read from it next should not sit beside unused room.
    fieldText.shrink_to_fit();
    // Damaged data, a needed dictionary and a cut stream end the loop with other codes; only a
    // stream read to its end counts.
    return result == Z_STREAM_END;
}
} // namespace

bool CFrameEnvelope::BuildRequest(int requestType, const std::string& login, const std::string& password,
                                  CFrame& frame, int compressionMode, std::string& bytes)
{
    CFieldBuffer buffer;
    buffer.AddInt(requestType);
    buffer.AddText(login);
    buffer.AddText(password);
    frame.Serialize(buffer);
    // The service takes what was written even when a field was too long.
    return Seal(std::string(buffer.GetData(), size_t(buffer.GetLength())), compressionMode, bytes);
}

bool CFrameEnvelope::Seal(const std::string& fieldText, int compressionMode, std::string& bytes)
{
    const size_t length = fieldText.size();
    const bool tryCompression = compressionMode == COMPRESS_ALWAYS ||
        (compressionMode == COMPRESS_AUTOMATIC && length > kAutomaticThreshold);
    bytes.clear();
    if (tryCompression) {
        // Room for data that does not shrink, 1112 bytes for a text of 1000; compress2 replaces
        // the value by the size really used.
        uLongf compressedLength = static_cast<uLongf>(12 + length + length / 10);
        std::string compressed;
        try {
            compressed.resize(compressedLength);
        } catch (const std::bad_alloc&) {
            return false;
        }
        const int result = compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedLength,
                                     reinterpret_cast<const Bytef*>(fieldText.data()), static_cast<uLong>(length), 9);
        // Automatic mode falls through to the plain form when nothing is saved, and both modes do
        // when compress2 fails.
        if (result == Z_OK && (compressionMode == COMPRESS_ALWAYS || compressedLength < length)) {
            bytes.reserve(1 + compressedLength + kEndMarker.size());
            bytes += kCompressed;
            bytes.append(compressed.data(), compressedLength);
            bytes += kEndMarker;
            return true;
        }
    }
    bytes.reserve(1 + length + kEndMarker.size());
    bytes += kPlain;
    bytes += fieldText;
    bytes += kEndMarker;
    return true;
}

bool CFrameEnvelope::EndsWithMarker(std::string_view received)
{
    return received.size() >= kEndMarker.size() && received.substr(received.size() - kEndMarker.size()) == kEndMarker;
}

bool CFrameEnvelope::Open(std::string_view received, std::string& fieldText)
{
    // The shortest response is 7 bytes, the kind and the marker around an empty body; 20 bytes
    // hold a body of 13.
    if (received.size() < 1 + kEndMarker.size() || received.size() > kMaxResponseBytes || !EndsWithMarker(received))
        return false;
    const std::string_view body = received.substr(1, received.size() - 1 - kEndMarker.size());
    switch (received[0]) {
    case kPlain:
        fieldText.assign(body);
        return true;
    case kCompressed:
        return Inflate(body, fieldText);
    default:
        return false;
    }
}
