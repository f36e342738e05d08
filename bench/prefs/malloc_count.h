// Heap allocations of the calling thread, counted where the C library hands memory out:
// malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign (operator new and SQLite's
// system allocator both come through these). Only one translation unit of a program may
// define them: malloc_count.cpp.
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t threadAllocations();

}  // namespace bench
