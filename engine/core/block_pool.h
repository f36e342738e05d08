// BlockPool: recycles small memory blocks for objects that are made and dropped many times a
// second (tweens), so steady play does not go to the heap for them.
//
// Promises: a block is aligned like operator new's; freeing puts it back on its pool's shelf
// for the next request of the same size class. Every block remembers where it came from, so it
// may be freed at any time, also after its pool was destroyed (it then goes back to the heap).
// Requests larger than kLargestBlock, or without a pool, are plain heap blocks. Main thread
// only (no locking).
#pragma once

#include <cstddef>
#include <span>

namespace eng {

class BlockPool {
public:
    static constexpr std::size_t kLargestBlock = 256;

    BlockPool();
    // Frees the shelved blocks; blocks still in use return to the heap when they are freed.
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A block of at least `size` bytes from `pool`, or from the heap when pool is null.
    static void* allocate(BlockPool* pool, std::size_t size);
    // Returns a block made by allocate() (null is ignored).
    static void deallocate(void* block) noexcept;

    // Shelves new blocks until `count` blocks for each of `sizes` are ready for reuse (sizes of
    // one class add up; sizes beyond kLargestBlock are left out): what set-up calls for memory
    // that play will need. Calling it again with the same request adds nothing.
    void reserve(std::span<const std::size_t> sizes, std::size_t count);

    // Blocks on the shelf, ready for reuse.
    std::size_t shelved() const;
    // Blocks handed out and not yet freed.
    std::size_t inUse() const;

private:
    struct Shelf;
    Shelf* shelf_;
};

}  // namespace eng
