/*
 * Hands out small blocks from per-size free lists and takes them back, with a header in front of
 * each block saying where it belongs. allocate() pops a list or goes to the heap, deallocate()
 * finds the header by stepping back from the pointer, and reserve() fills lists ahead of use. The
 * lists and counters live in a separately allocated Shelf, so blocks still out when the pool is
 * destroyed can reach it.
 */
#include "engine/core/block_pool.h"

#include <array>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_POOL_POISONS 1
#endif
#endif
#ifdef ENG_POOL_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace eng {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = BlockPool::kLargestBlock / kGrain;

// Sits in front of every block; 16 bytes, so the block keeps operator new's alignment.
struct alignas(16) Header {
    // Both members share one word, so next must be read before shelf is set, and shelf before next
    // is.
    union {
        void* shelf;   // while handed out: its shelf, or null for a plain heap block
        Header* next;  // while shelved: the next free block of the class
    };
    std::uint32_t sizeClass;
};
static_assert(sizeof(Header) == 16);

void* payload(Header* h) { return h + 1; }
Header* headerOf(void* block) { return static_cast<Header*>(block) - 1; }
// Class 2 holds 48 byte payloads, so its blocks take 16 + 48 = 64 bytes.
std::size_t blockBytes(std::size_t sizeClass) { return sizeof(Header) + (sizeClass + 1) * kGrain; }

// Shelved memory is poisoned, so a use after free is still caught by the address sanitizer.
void poison([[maybe_unused]] Header* h) {
#ifdef ENG_POOL_POISONS
    ASAN_POISON_MEMORY_REGION(payload(h), (h->sizeClass + 1) * kGrain);
#endif
}
void unpoison([[maybe_unused]] Header* h) {
#ifdef ENG_POOL_POISONS
    ASAN_UNPOISON_MEMORY_REGION(payload(h), (h->sizeClass + 1) * kGrain);
#endif
}

}  // namespace

struct BlockPool::Shelf {
    std::array<Header*, kClasses> free{};
    std::size_t shelved = 0;
    std::size_t inUse = 0;
    bool open = true;

    void emptyShelves() {
        for (Header*& head : free) {
            while (head != nullptr) {
                Header* h = head;
                // The poison must be lifted before the memory goes back to the heap.
                unpoison(h);
                head = h->next;
                ::operator delete(h);
            }
        }
        shelved = 0;
    }
};

BlockPool::BlockPool() : shelf_(new Shelf) {}

BlockPool::~BlockPool() {
    shelf_->emptyShelves();
    shelf_->open = false;
    if (shelf_->inUse == 0) delete shelf_;  // else the last freed block deletes it
}

void* BlockPool::allocate(BlockPool* pool, std::size_t size) {
    if (pool == nullptr || size > kLargestBlock) {
        auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
        h->shelf = nullptr;
        h->sizeClass = 0;
        return payload(h);
    }
    Shelf* s = pool->shelf_;
    // Sizes 1 to 16 give class 0, 17 to 32 class 1, 256 class 15; zero is handled apart because
    // size - 1 would wrap around.
    const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kGrain;
    Header* h = s->free[sizeClass];
    if (h != nullptr) {
        unpoison(h);
        s->free[sizeClass] = h->next;
        --s->shelved;
    } else {
        h = static_cast<Header*>(::operator new(blockBytes(sizeClass)));
        // Set once, when the block is made; it stays valid through every reuse.
        h->sizeClass = static_cast<std::uint32_t>(sizeClass);
    }
    h->shelf = s;
    ++s->inUse;
    return payload(h);
}

void BlockPool::deallocate(void* block) noexcept {
    if (block == nullptr) return;
    Header* h = headerOf(block);
    auto* s = static_cast<Shelf*>(h->shelf);
    if (s == nullptr) {
        ::operator delete(h);
        return;
    }
    --s->inUse;
    // With the pool gone, the block goes to the heap, and the one that brings inUse to zero also
    // frees the Shelf.
    if (!s->open) {
        ::operator delete(h);
        if (s->inUse == 0) delete s;
        return;
    }
    h->next = s->free[h->sizeClass];
    s->free[h->sizeClass] = h;
    ++s->shelved;
    poison(h);
}

void BlockPool::reserve(std::span<const std::size_t> sizes, std::size_t count) {
    std::array<std::size_t, kClasses> wanted{};
    for (std::size_t size : sizes)
        if (size <= kLargestBlock) wanted[size == 0 ? 0 : (size - 1) / kGrain] += count;
    for (std::size_t sizeClass = 0; sizeClass < kClasses; ++sizeClass) {
        Header*& head = shelf_->free[sizeClass];
        std::size_t ready = 0;
        // Only payloads are poisoned: the links can be read.
        for (const Header* h = head; h != nullptr && ready < wanted[sizeClass]; h = h->next)
            ++ready;
        // Only the shortfall is made: with 2 shelved and 5 wanted, 3 are added. Blocks in use do
        // not count as ready.
        for (; ready < wanted[sizeClass]; ++ready) {
            auto* h = static_cast<Header*>(::operator new(blockBytes(sizeClass)));
            h->sizeClass = static_cast<std::uint32_t>(sizeClass);
            h->next = head;
            head = h;
            ++shelf_->shelved;
            poison(h);
        }
    }
}

std::size_t BlockPool::shelved() const { return shelf_->shelved; }
std::size_t BlockPool::inUse() const { return shelf_->inUse; }

}  // namespace eng
