#include "engine/storage/detail/sqlite_heap.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define UPDRAFT_HEAP_WATCHED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UPDRAFT_HEAP_WATCHED 1
#endif

namespace eng::detail {
namespace {

// 32, 48, 64, 96, ... 8192 bytes: a block wastes at most a third of itself.
constexpr std::size_t kClasses = 17;
constexpr std::array<std::size_t, kClasses> kClassSize = [] {
    std::array<std::size_t, kClasses> s{};
    for (std::size_t i = 0; i < kClasses; ++i) s[i] = (i % 2 == 0 ? 32u : 48u) << (i / 2);
    return s;
}();
constexpr std::uint32_t kLarge = 0xffffffffu;  // taken from and given back to the C heap

// Kept in front of every block; 16 bytes keep the payload as aligned as malloc's.
struct alignas(16) Header {
    std::uint32_t cls;
    std::uint32_t unused;
    std::uint64_t size;  // the payload's usable size
};

struct FreeBlock {
    FreeBlock* next;
};

// A lock held for a few instructions only, and trivially destructible: SQLite may free a
// block while the program's statics are being torn down.
class SpinLock {
public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_;
};

// The one allocator SQLite is given: process-wide because SQLite's configuration is.
class Heap {
public:
    void* allocate(int n) {
        if (n <= 0) return nullptr;
        const std::size_t want = static_cast<std::size_t>(n);
        const std::uint32_t cls = classOf(want);
        if (cls == kLarge) return fresh(kLarge, want);
        {
            std::lock_guard lock(lock_);
            if (FreeBlock* b = free_[cls]) {
                free_[cls] = b->next;
                return b;
            }
        }
        return fresh(cls, kClassSize[cls]);
    }

    void release(void* p) {
        if (p == nullptr) return;
        Header* h = headerOf(p);
        if (h->cls == kLarge) {
            std::free(h);
            return;
        }
        std::lock_guard lock(lock_);
        auto* b = static_cast<FreeBlock*>(p);
        b->next = free_[h->cls];
        free_[h->cls] = b;
    }

    void* resize(void* p, int n) {
        if (p == nullptr) return allocate(n);
        if (n <= 0) {
            release(p);
            return nullptr;
        }
        const std::size_t have = headerOf(p)->size;
        if (static_cast<std::size_t>(n) <= have) return p;
        void* q = allocate(n);
        if (q == nullptr) return nullptr;
        std::memcpy(q, p, have);
        release(p);
        return q;
    }

    static int sizeOf(void* p) { return p ? static_cast<int>(headerOf(p)->size) : 0; }

    static int roundUp(int n) {
        if (n <= 0) return n;
        const std::uint32_t cls = classOf(static_cast<std::size_t>(n));
        return cls == kLarge ? (n + 15) & ~15 : static_cast<int>(kClassSize[cls]);
    }

private:
    static std::uint32_t classOf(std::size_t n) {
        for (std::uint32_t i = 0; i < kClasses; ++i)
            if (n <= kClassSize[i]) return i;
        return kLarge;
    }
    static Header* headerOf(void* p) { return static_cast<Header*>(p) - 1; }

    static void* fresh(std::uint32_t cls, std::size_t size) {
        auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (h == nullptr) return nullptr;
        h->cls = cls;
        h->unused = 0;
        h->size = size;
        return h + 1;
    }

    SpinLock lock_;
    std::array<FreeBlock*, kClasses> free_{};
};

// Under the sanitizers SQLite keeps its own allocator (see useSqliteHeap), so they watch
// every block it takes.
#if !defined(UPDRAFT_HEAP_WATCHED)
Heap& heap() {
    static Heap h;  // trivially destructible: usable to the very end of the process
    return h;
}

void* heapMalloc(int n) { return heap().allocate(n); }
void heapFree(void* p) { heap().release(p); }
void* heapRealloc(void* p, int n) { return heap().resize(p, n); }
int heapSize(void* p) { return Heap::sizeOf(p); }
int heapRoundup(int n) { return Heap::roundUp(n); }
int heapInit(void*) { return SQLITE_OK; }
void heapShutdown(void*) {}
#endif

}  // namespace

void useSqliteHeap() {
#if !defined(UPDRAFT_HEAP_WATCHED)
    static std::once_flag once;
    std::call_once(once, [] {
        static const sqlite3_mem_methods methods = {heapMalloc,  heapFree, heapRealloc,  heapSize,
                                                    heapRoundup, heapInit, heapShutdown, nullptr};
        heap();
        // SQLITE_MISUSE when SQLite is already running: it then keeps its own allocator.
        sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
    });
#endif
}

}  // namespace eng::detail
