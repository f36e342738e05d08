// Heap allocations of the calling thread, counted at the C library's entry points (malloc,
// calloc, realloc, aligned_alloc, posix_memalign, memalign: operator new and SQLite come
// through them). Counting is left out where a sanitizer owns those entry points, and in the
// WebAssembly build.
#pragma once

#include <cstdint>

namespace test {

// False when this build cannot count (a sanitizer build, WebAssembly).
bool countsAllocations();
std::uint64_t threadAllocations();

}  // namespace test
