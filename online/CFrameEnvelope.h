#pragma once
// The bytes of one request or response: a kind byte ('+' zlib-compressed body, '-' plain
// body), the body, and the end marker "-=EoF$". A request's field text starts with the
// request type, the login and the password; a response's with the response type.
#include "online/CFieldBuffer.h"

#include <cstddef>
#include <string>
#include <string_view>

class CFrame;

class CFrameEnvelope {
public:
    enum CompressionMode {
        COMPRESS_AUTOMATIC = 0, // only above 400 bytes, and only when it saves bytes
        COMPRESS_NEVER = 1,     // as every mode other than these two
        COMPRESS_ALWAYS = 2,
    };
    static constexpr std::string_view kEndMarker = "-=EoF$";
    static constexpr size_t kAutomaticThreshold = 400;
    // A response is refused once more bytes than this arrive or its body inflates past
    // the second limit.
    static constexpr size_t kMaxResponseBytes = 16u << 20;
    static constexpr size_t kMaxFieldTextBytes = 64u << 20;

    // The request's bytes: type, login and password (8-bit texts), the frame's fields.
    // False when the memory for compressing cannot be had.
    static bool BuildRequest(int requestType, const std::string& login, const std::string& password, CFrame& frame,
                             int compressionMode, std::string& bytes);
    // The field text in its envelope.
    static bool Seal(const std::string& fieldText, int compressionMode, std::string& bytes);
    // Whether the received bytes end with the end marker.
    static bool EndsWithMarker(std::string_view received);
    // The field text of a complete response (the end marker included); false for one that
    // is too short, of an unknown kind, or whose body does not inflate within the limit.
    static bool Open(std::string_view received, std::string& fieldText);
};
