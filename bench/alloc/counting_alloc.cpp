/*
 * Counts a heap request, then hands it to glibc through its __libc_ entry points. The replacements
 * start with COUNT_ALLOCATION, which raises a process-wide and a per-thread counter and, on a
 * thread with recording on, passes the caller's address to noteSite. The new operators go straight
 * to glibc and not through the malloc defined here, so one new counts once. The bench functions
 * read the counters, and the difference between two readings is the measurement.
 */
#include "bench/alloc/counting_alloc.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

// glibc's own entry points: the replacements below count, then call these.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t align, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<std::uint64_t> allocations{0};
// Static TLS of the program itself: reading it never allocates.
thread_local std::uint64_t threadAllocations = 0;
thread_local bool recording = false;

// A fixed open-addressing table: recording must not allocate. Only the thread that turned
// recording on writes it.
struct Site {
    void* address = nullptr;
    std::uint64_t count = 0;
};
std::array<Site, 4096> sites;

// Linear probing, with a null address marking a free slot. 0x4010 >> 2 is 4100, and 4100 % 4096
// starts the search at slot 4, then 5, 6 and so on. Once all slots hold other addresses, a new one
// is dropped after a full lap.
[[gnu::noinline]] void noteSite(void* address) {
    std::size_t h = (reinterpret_cast<std::uintptr_t>(address) >> 2) % sites.size();
    for (std::size_t i = 0; i < sites.size(); ++i, h = (h + 1) % sites.size()) {
        if (sites[h].address == address || sites[h].address == nullptr) {
            sites[h].address = address;
            ++sites[h].count;
            return;
        }
    }
}

// A macro, so that __builtin_return_address(0) is taken in the replacement's own frame and gives
// its caller. In a helper function it could give an address inside the replacement instead.
#define COUNT_ALLOCATION()                                    \
    do {                                                      \
        allocations.fetch_add(1, std::memory_order_relaxed);  \
        ++threadAllocations;                                  \
        if (recording) noteSite(__builtin_return_address(0)); \
    } while (false)

// 8 & 7 is 0, so 8 passes; 12 & 11 is 8, so 12 fails. Zero needs its own test, since 0 & anything
// is 0.
bool powerOfTwo(std::size_t a) { return a != 0 && (a & (a - 1)) == 0; }

// Operator new must return a non-null pointer even for size 0, hence the one byte, and must report
// failure by throwing.
void* allocate(std::size_t size) {
    if (void* p = __libc_malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (void* p = __libc_memalign(static_cast<std::size_t>(align), size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace bench {
std::uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }
std::uint64_t threadAllocationCount() { return threadAllocations; }

void recordSites(bool on) { recording = on; }

void printSites(int count) {
    // Sorts a copy, so the live table keeps the slot order that noteSite's probing relies on.
    // Unused slots have count 0 and sink to the end, where they stop the loop. The argument must
    // not exceed 4096, the table's size.
    std::array<Site, 4096> sorted = sites;
    std::sort(sorted.begin(), sorted.end(),
              [](const Site& a, const Site& b) { return a.count > b.count; });
    for (int i = 0; i < count && sorted[static_cast<std::size_t>(i)].count > 0; ++i) {
        const Site& s = sorted[static_cast<std::size_t>(i)];
        Dl_info info{};
        const bool known = dladdr(s.address, &info) != 0 && info.dli_fname != nullptr;
        // Subtracting the load base makes the offset independent of where the binary was loaded:
        // 0x555555556abc with base 0x555555554000 gives 0x2abc.
        const auto offset = reinterpret_cast<std::uintptr_t>(s.address) -
                            (known ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : 0);
        std::printf("  %8llu  %s+0x%zx\n", static_cast<unsigned long long>(s.count),
                    known ? info.dli_fname : "?", static_cast<std::size_t>(offset));
    }
}
}  // namespace bench

extern "C" {
void* malloc(std::size_t size) noexcept {
    COUNT_ALLOCATION();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    COUNT_ALLOCATION();
    return __libc_calloc(n, size);
}
// Counted whether or not it moves the block: the caller cannot know which it gets.
void* realloc(void* p, std::size_t size) noexcept {
    COUNT_ALLOCATION();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
    COUNT_ALLOCATION();
    return __libc_memalign(align, size);
}
void* memalign(std::size_t align, std::size_t size) noexcept {
    COUNT_ALLOCATION();
    return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
    COUNT_ALLOCATION();
    // With 8-byte pointers 16 passes, 4 fails as too small and 24 fails as no power of two. Errors
    // come back as the return value, and *out is then left untouched.
    if (!powerOfTwo(align) || align % sizeof(void*) != 0) return EINVAL;
    void* p = __libc_memalign(align, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    COUNT_ALLOCATION();
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
    COUNT_ALLOCATION();
    return __libc_pvalloc(size);
}
void free(void* p) noexcept { __libc_free(p); }
}

void* operator new(std::size_t size) {
    COUNT_ALLOCATION();
    return allocate(size);
}
void* operator new[](std::size_t size) {
    COUNT_ALLOCATION();
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    COUNT_ALLOCATION();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    COUNT_ALLOCATION();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    COUNT_ALLOCATION();
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    COUNT_ALLOCATION();
    return allocateAligned(size, a);
}
// Every delete form can ignore size and alignment, because __libc_free releases blocks from both
// __libc_malloc and __libc_memalign.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { __libc_free(p); }
