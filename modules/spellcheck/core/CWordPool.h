#pragma once
// The word bytes of an engine's dictionaries in one zero-filled block, sized from the
// dictionary files before they are loaded, so that loading makes no allocation per word.
// Each dictionary owns one contiguous region of the block and addresses its words by
// offsets into that region; clearing a dictionary gives its region back (the regions after
// it move down), so reloading never uses the pool up.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CWordPool {
public:
    // No pool is ever larger than this: a larger pair of files is refused before any
    // memory is taken.
    static constexpr size_t kMaxCapacity = size_t(1) << 30;

    CWordPool() = default;
    CWordPool(const CWordPool&) = delete;
    CWordPool& operator=(const CWordPool&) = delete;

    // Allocates capacity + 1 zero-filled bytes, then frees the old block; every region
    // becomes empty. False when the capacity is above the limit or the allocation fails:
    // the old block and its regions then stay as they were.
    bool Allocate(size_t capacity);
    // Makes room for at least this many more bytes, keeping every region's words where
    // their offsets find them; false (and the pool as it was) when that cannot be had.
    bool Reserve(size_t bytes);
    // Capacity = size of the main file + size of the user file (a missing file counts 0).
    bool AllocateForFiles(const QString& mainPath, const QString& userPath);
    void Free();

    size_t Capacity() const { return m_capacity; }
    size_t Fill() const { return m_fill; }
    size_t Room() const { return m_capacity - m_fill; }

    // A new, empty region for one dictionary.
    int AddRegion();
    // Gives a region's bytes back; the region stays usable and empty.
    void ReleaseRegion(int region);
    // Room for one more word of that length (its bytes and the zero after it) in a region.
    bool HasRoomFor(size_t length) const { return m_block && length < Room(); }
    // Appends the word and its zero to the region; gives the word's offset in the region.
    // The caller checked the room.
    uint32_t Append(int region, std::string_view word);
    // Reserves length + 1 bytes at the end of the region for a word read straight into
    // them; the caller checked the room.
    char* AppendSpace(int region, size_t length, uint32_t& offset);
    // The start of a region; valid until the next change of any region.
    const char* RegionBase(int region) const { return m_block.get() + m_regions[size_t(region)].base; }

private:
    struct Region {
        size_t base = 0;
        size_t size = 0;
    };
    // Moves a region behind all others so that it can grow at the end of the fill.
    void MoveToEnd(int region);

    std::unique_ptr<char[]> m_block;
    size_t m_capacity = 0;
    size_t m_fill = 0;
    std::vector<Region> m_regions;
};
