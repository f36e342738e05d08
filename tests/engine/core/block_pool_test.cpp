#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/block_pool.h"
#include "tests/support/alloc_counter.h"

namespace eng {
namespace {

TEST(BlockPool, AFreedBlockServesTheNextRequestOfItsSizeClassOnly) {
    BlockPool pool;
    void* a = BlockPool::allocate(&pool, 40);
    std::memset(a, 0xab, 40);
    BlockPool::deallocate(a);
    EXPECT_EQ(pool.shelved(), 1u);
    void* other = BlockPool::allocate(&pool, 100);  // another class: a new block
    EXPECT_NE(other, a);
    // 40 and 48 bytes both fall in the 33..48 class, so the shelved block comes back and leaves
    // the shelf empty.
    EXPECT_EQ(BlockPool::allocate(&pool, 48), a);  // 33..48 bytes share a class
    EXPECT_EQ(pool.shelved(), 0u);
    EXPECT_EQ(pool.inUse(), 2u);
    BlockPool::deallocate(a);
    BlockPool::deallocate(other);
    EXPECT_EQ(pool.inUse(), 0u);
}

TEST(BlockPool, ReservedBlocksServeTheirClassWithoutTheHeap) {
    BlockPool pool;
    BlockPool::deallocate(BlockPool::allocate(&pool, 40));
    // 33..48 bytes share a class: two sizes of it make four blocks, the freed one among them;
    // asking again adds nothing, and blocks beyond the largest are not pooled.
    const std::size_t sizes[] = {48, 33, BlockPool::kLargestBlock + 1};
    pool.reserve(sizes, 2);
    pool.reserve(sizes, 2);
    EXPECT_EQ(pool.shelved(), 4u);
    void* blocks[5];
    test::setCountingAllocations(true);
    for (void*& b : blocks) {
        b = BlockPool::allocate(&pool, 40);
        std::memset(b, 0xcd, 40);
    }
    test::setCountingAllocations(false);
    EXPECT_EQ(test::allocationsCounted(), 1);  // only the fifth
    for (void* b : blocks) BlockPool::deallocate(b);
    EXPECT_EQ(pool.shelved(), 5u);
    EXPECT_EQ(pool.inUse(), 0u);
}

TEST(BlockPool, BlocksAreAlignedLikeOperatorNew) {
    BlockPool pool;
    for (std::size_t size : {1u, 16u, 17u, 200u, 256u, 257u, 4000u}) {
        void* b = BlockPool::allocate(&pool, size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u) << size;
        std::memset(b, 0, size);
        BlockPool::deallocate(b);
    }
    // With a null pool the block must still be aligned and be freed by the same call.
    void* plain = BlockPool::allocate(nullptr, 24);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plain) % alignof(std::max_align_t), 0u);
    BlockPool::deallocate(plain);
}

TEST(BlockPool, LargeAndPoollessRequestsAreNotShelved) {
    BlockPool pool;
    // One byte past the largest pooled size is enough to bypass the shelf.
    BlockPool::deallocate(BlockPool::allocate(&pool, BlockPool::kLargestBlock + 1));
    BlockPool::deallocate(BlockPool::allocate(nullptr, 32));
    EXPECT_EQ(pool.shelved(), 0u);
    EXPECT_EQ(pool.inUse(), 0u);
}

TEST(BlockPool, BlocksMayBeFreedAfterThePoolIsGone) {
    void* first = nullptr;
    void* second = nullptr;
    {
        BlockPool pool;
        first = BlockPool::allocate(&pool, 64);
        second = BlockPool::allocate(&pool, 64);
        // Leaves one block shelved, so the pool goes away with both a shelved block and two still
        // in use.
        BlockPool::deallocate(BlockPool::allocate(&pool, 64));
    }
    // The sanitizer builds report a leak or a bad free if these go wrong.
    std::memset(first, 1, 64);
    BlockPool::deallocate(first);
    BlockPool::deallocate(second);
}

}  // namespace
}  // namespace eng
