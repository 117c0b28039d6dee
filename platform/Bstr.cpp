#include "platform/Bstr.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Each allocation is [mark][byte length][characters][NUL]; the pointer handed out is the
// first character, so the length prefix sits right in front of it as the format needs.
struct Header {
    uint32_t mark;
    uint32_t byteLength;
};
static_assert(sizeof(Header) == 8);

constexpr uint32_t kPlain = 0x52545342u;   // allocated outside the checking mode
constexpr uint32_t kChecked = 0x4B434843u; // allocated while checking
constexpr uint32_t kFreed = 0x44454546u;   // freed while checking, kept in quarantine

struct CheckState {
    std::mutex lock;
    bool on = false;
    size_t live = 0;
    size_t badFrees = 0;
    std::vector<Header*> quarantine;
};

CheckState& State()
{
    static CheckState state;
    return state;
}

Header* HeaderOf(BSTR text)
{
    return reinterpret_cast<Header*>(reinterpret_cast<char*>(text) - sizeof(Header));
}

BSTR Allocate(const void* data, size_t byteLength)
{
    if (byteLength > 0xFFFFFFF0u)
        return nullptr;
    // Two NUL bytes after the data, plus one more so that an odd count still ends in a
    // whole NUL character.
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + byteLength + 3));
    if (!header)
        return nullptr;
    auto* bytes = reinterpret_cast<char*>(header + 1);
    if (data)
        std::memcpy(bytes, data, byteLength);
    else
        std::memset(bytes, 0, byteLength);
    std::memset(bytes + byteLength, 0, 3);
    header->byteLength = uint32_t(byteLength);
    CheckState& state = State();
    std::lock_guard guard(state.lock);
    header->mark = state.on ? kChecked : kPlain;
    if (state.on)
        ++state.live;
    return reinterpret_cast<BSTR>(bytes);
}
} // namespace

BSTR SysAllocString(LPCOLESTR text)
{
    if (!text)
        return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    return Allocate(text, length * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    return Allocate(text, size_t(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length)
{
    return Allocate(bytes, length);
}

BOOL SysReAllocString(BSTR* target, LPCOLESTR text)
{
    if (!target)
        return FALSE;
    BSTR copy = SysAllocString(text);
    if (text && !copy)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

void SysFreeString(BSTR text)
{
    if (!text)
        return;
    Header* header = HeaderOf(text);
    CheckState& state = State();
    std::unique_lock guard(state.lock);
    switch (header->mark) {
    case kChecked:
        if (state.on) {
            --state.live;
            header->mark = kFreed;
            state.quarantine.push_back(header);
            return;
        }
        break;
    case kFreed:
        ++state.badFrees;
        return;
    case kPlain:
        break;
    default:
        // Not a BSTR of ours (or long gone): count it and leave the memory alone.
        ++state.badFrees;
        return;
    }
    guard.unlock();
    header->mark = 0;
    std::free(header);
}

UINT SysStringLen(BSTR text)
{
    return text ? HeaderOf(text)->byteLength / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR text)
{
    return text ? HeaderOf(text)->byteLength : 0;
}

void BstrCheckingBegin()
{
    CheckState& state = State();
    std::lock_guard guard(state.lock);
    state.on = true;
    state.live = 0;
    state.badFrees = 0;
}

BstrCheckReport BstrCheckingEnd()
{
    CheckState& state = State();
    std::vector<Header*> released;
    BstrCheckReport report;
    {
        std::lock_guard guard(state.lock);
        state.on = false;
        report.leaked = state.live;
        report.badFrees = state.badFrees;
        released.swap(state.quarantine);
    }
    for (Header* header : released) {
        header->mark = 0;
        std::free(header);
    }
    return report;
}
