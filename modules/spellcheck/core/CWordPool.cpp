/*
 * Keeps the words of several regions in one block, each region a run of zero-ended words. Only the
 * region at the end can grow, so appending first moves it there. Words are addressed by their
 * offset from the region's base, which stays right when regions move or the block is replaced;
 * pointers into the block do not. Room must be made with Allocate or Reserve before appending.
 */
#include "modules/spellcheck/core/CWordPool.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>

bool CWordPool::Allocate(size_t capacity)
{
    // The new block first: when it cannot be had, the words in the old one stay usable.
    if (capacity > kMaxCapacity)
        return false;
    std::unique_ptr<char[]> block(new (std::nothrow) char[capacity + 1]());
    if (!block)
        return false;
    Free();
    m_block = std::move(block);
    m_capacity = capacity;
    return true;
}

bool CWordPool::Reserve(size_t bytes)
{
    if (m_block && bytes < Room())
        return true;
    if (bytes > kMaxCapacity - m_fill)
        return false;
    const size_t capacity = m_fill + bytes + 1;
    std::unique_ptr<char[]> block(new (std::nothrow) char[capacity + 1]());
    if (!block)
        return false;
    // Region bases are offsets into the block, so they hold in the new one unchanged.
    if (m_block)
        std::memcpy(block.get(), m_block.get(), m_fill);
    m_block = std::move(block);
    m_capacity = capacity;
    return true;
}

bool CWordPool::AllocateForFiles(const QString& mainPath, const QString& userPath)
{
    auto sizeOf = [](const QString& path) -> uint64_t {
        const QFileInfo info(path);
        return info.isFile() ? static_cast<uint64_t>(info.size()) : 0;
    };
    const uint64_t capacity = sizeOf(mainPath) + sizeOf(userPath);
    if (capacity > kMaxCapacity)
        return false;
    return Allocate(static_cast<size_t>(capacity));
}

void CWordPool::Free()
{
    m_block.reset();
    m_capacity = 0;
    m_fill = 0;
    // The regions are emptied but not removed, so the numbers given out by AddRegion stay valid.
    for (Region& region : m_regions)
        region = Region{};
}

int CWordPool::AddRegion()
{
    m_regions.push_back(Region{m_fill, 0});
    return static_cast<int>(m_regions.size() - 1);
}

void CWordPool::ReleaseRegion(int region)
{
    // With regions at 0, 10 and 16 of sizes 10, 6 and 4, releasing the second moves 4 bytes from
    // 16 down to 10, zeroes bytes 14 to 19, sets the third base to 10 and the fill to 14.
    Region& released = m_regions[size_t(region)];
    if (released.size > 0) {
        char* base = m_block.get();
        const size_t end = released.base + released.size;
        std::memmove(base + released.base, base + end, m_fill - end);
        std::memset(base + m_fill - released.size, 0, released.size);
        for (Region& other : m_regions) {
            if (other.base >= end)
                other.base -= released.size;
        }
        m_fill -= released.size;
    }
    released = Region{m_fill, 0};
}

void CWordPool::MoveToEnd(int region)
{
    Region& moving = m_regions[size_t(region)];
    const size_t end = moving.base + moving.size;
    if (end == m_fill) {
        return;
    }
    char* base = m_block.get();
    // With regions of 10 and 6 bytes, moving the first puts the second at 0 and the first at 6;
    // the order of bytes within each is kept.
    std::rotate(base + moving.base, base + end, base + m_fill);
    for (Region& other : m_regions) {
        if (&other != &moving && other.base >= end)
            other.base -= moving.size;
    }
    moving.base = m_fill - moving.size;
}

char* CWordPool::AppendSpace(int region, size_t length, uint32_t& offset)
{
    MoveToEnd(region);
    Region& growing = m_regions[size_t(region)];
    // The size before growing is the new word's offset from the region's base.
    offset = static_cast<uint32_t>(growing.size);
    char* word = m_block.get() + m_fill;
    word[length] = '\0';
    growing.size += length + 1;
    m_fill += length + 1;
    return word;
}

uint32_t CWordPool::Append(int region, std::string_view word)
{
    uint32_t offset = 0;
    // The word must not lie in this pool, because making space can shift its bytes before they are
    // copied.
    char* target = AppendSpace(region, word.size(), offset);
    std::memcpy(target, word.data(), word.size());
    return offset;
}
