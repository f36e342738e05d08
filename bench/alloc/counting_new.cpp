/*
 * Counts calls of the global operator new and takes the memory from the standard malloc or
 * aligned_alloc, so direct malloc calls by other code are not counted. COUNT_ALLOCATION raises one
 * process-wide counter and, while recording is on, notes the caller in a table that printSites
 * later ranks. A program can link either this or counting_alloc.cpp, since both define the same
 * operators and bench functions.
 */
#include "bench/alloc/counting_new.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> allocations{0};

// A fixed open-addressing table: recording must not allocate. Main thread only.
struct Site {
    void* address = nullptr;
    std::uint64_t count = 0;
};
std::array<Site, 4096> sites;
bool recording = false;

// Probes from the hashed slot onwards until it meets this address or a free slot. Slots are never
// released, so a search may stop at the first free one. With the table full, an unknown address is
// not recorded.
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

#define COUNT_ALLOCATION()                                    \
    do {                                                      \
        allocations.fetch_add(1, std::memory_order_relaxed);  \
        if (recording) noteSite(__builtin_return_address(0)); \
    } while (false)

void* allocate(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 100
// at alignment 64 gives 163 / 64 * 64 = 128, and 128 stays 128. Size 0 rounds to 0 and takes one
// alignment unit instead.
void* allocateAligned(std::size_t size, std::align_val_t align) {
    const auto a = static_cast<std::size_t>(align);
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace bench {
std::uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }

// The flag is shared by all threads and the table has no lock, so no other thread may call
// operator new while it is on.
void recordSites(bool on) { recording = on; }

void printSites(int count) {
    std::array<Site, 4096> sorted = sites;
    std::sort(sorted.begin(), sorted.end(),
              [](const Site& a, const Site& b) { return a.count > b.count; });
    for (int i = 0; i < count && sorted[static_cast<std::size_t>(i)].count > 0; ++i) {
        const Site& s = sorted[static_cast<std::size_t>(i)];
        Dl_info info{};
        const bool known = dladdr(s.address, &info) != 0 && info.dli_fname != nullptr;
        const auto offset = reinterpret_cast<std::uintptr_t>(s.address) -
                            (known ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : 0);
        std::printf("  %8llu  %s+0x%zx\n", static_cast<unsigned long long>(s.count),
                    known ? info.dli_fname : "?", static_cast<std::size_t>(offset));
    }
}
}  // namespace bench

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
    // The function is noexcept, so a bad_alloc leaving it would end the program; the nothrow form
    // reports failure as null.
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    COUNT_ALLOCATION();
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) {
    COUNT_ALLOCATION();
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    COUNT_ALLOCATION();
    return allocateAligned(size, a);
}
// std::free takes blocks from both malloc and aligned_alloc, so all the forms below are alike.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
