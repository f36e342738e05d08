#include "tests/support/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
long g_count = 0;
}  // namespace

namespace eng::test {
void setCountingAllocations(bool on) {
    if (on) g_count = 0;
    g_counting = on;
}
long allocationsCounted() { return g_count; }
}  // namespace eng::test

// The replacements pair malloc with free; the compiler cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (g_counting) ++g_count;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
