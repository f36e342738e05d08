// Counting allocator: the benchmark binary replaces malloc, calloc, realloc, aligned_alloc,
// posix_memalign, memalign, valloc, pvalloc and free (glibc lets a program do so; the C
// library, the C++ library, SQLite and SDL then allocate through them) and the global operator
// new/delete, and counts every heap allocation, per thread and for the whole process. Memory
// still comes from glibc's allocator. Only one translation unit of a program may define them:
// counting_alloc.cpp.
#pragma once

#include <cstdint>

namespace bench {

// Heap allocations made so far by every thread of the process.
std::uint64_t allocationCount();
// Heap allocations made so far by the calling thread.
std::uint64_t threadAllocationCount();

// While on, each allocation of the calling thread also counts its call site (the return
// address into the caller of malloc or operator new).
void recordSites(bool on);
// Prints the busiest call sites recorded, as "binary+offset" ready for addr2line.
void printSites(int count);

}  // namespace bench
