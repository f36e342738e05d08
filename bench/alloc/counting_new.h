// Counting allocator: the benchmark binary replaces the global operator new/delete with ones
// that count every heap allocation (and pass it on to malloc). Only one translation unit of a
// program may define them: counting_new.cpp.
#pragma once

#include <cstdint>

namespace bench {

// Heap allocations made so far by any thread of the process.
std::uint64_t allocationCount();

// While on, each allocation also counts its call site (the return address into the caller).
void recordSites(bool on);
// Prints the busiest call sites recorded, as "binary+offset" ready for addr2line.
void printSites(int count);

}  // namespace bench
