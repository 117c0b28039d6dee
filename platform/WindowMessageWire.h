#pragma once
// The records of the per-user message socket (internal to the messaging layer). One
// request and one reply per connection, little-endian, fixed sizes; a FindWindow request
// is followed by its title in UTF-16.
#include "platform/WinTypes.h"

constexpr uint32_t WIRE_MAGIC = 0x534D5643; // "CVMS"
constexpr uint16_t WIRE_VERSION = 1;
constexpr uint32_t WIRE_MAX_TITLE_BYTES = 1024;

enum class WireRequestKind : uint16_t {
    PostMessage = 1,
    IsWindow = 2,
    FindWindow = 3,
};

#pragma pack(push, 1)
struct WireRequest {
    uint32_t magic;
    uint16_t version;
    uint16_t kind;
    uint32_t hwnd;
    uint32_t message;
    int64_t wParam;
    int64_t lParam;
    uint32_t titleBytes;
    uint32_t reserved;
};

struct WireReply {
    uint32_t magic;
    uint32_t accepted; // 1 done, 0 refused
    int64_t value;     // IsWindow: 0 or 1; FindWindow: the handle
};
#pragma pack(pop)

static_assert(sizeof(WireRequest) == 40);
static_assert(sizeof(WireReply) == 16);
