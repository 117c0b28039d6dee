/*
 * Passes one line of text between two processes through a named block of shared memory, which
 * reader and writer each open or create at the same size.
 */
#include "foundation/ComposeRequestBlock.h"

#include "foundation/HostMessages.h"
#include "platform/SharedMemoryBlock.h"

#include <algorithm>
#include <cstring>

namespace {
// The size is checked as well, so that the full-length clearing in Write stays inside the mapping.
bool OpenBlock(SharedMemoryBlock& block)
{
    return block.CreateOrOpen(QString::fromUtf16(COMPOSE_REQUEST_BLOCK_NAME), COMPOSE_REQUEST_BLOCK_SIZE) &&
           block.Size() >= COMPOSE_REQUEST_BLOCK_SIZE;
}
} // namespace

std::optional<std::string> ComposeRequestBlock::Read()
{
    SharedMemoryBlock block;
    if (!OpenBlock(block))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(block.Data());
    // Never past the block: a writer that left no terminator is cut at the last byte.
    const size_t length = strnlen(bytes, MAX_TEXT_BYTES);
    return std::string(bytes, length);
}

bool ComposeRequestBlock::Write(const std::string& line)
{
    SharedMemoryBlock block;
    if (!OpenBlock(block))
        return false;
    const size_t length = std::min(line.size(), MAX_TEXT_BYTES);
    std::memcpy(block.Data(), line.data(), length);
    // Zeroing the whole rest terminates the text and leaves nothing of a longer earlier line.
    std::memset(block.Data() + length, 0, COMPOSE_REQUEST_BLOCK_SIZE - length);
    return true;
}
