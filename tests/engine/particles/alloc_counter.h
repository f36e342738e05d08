// Counts heap allocations made through operator new while counting is on (a test binary that
// links alloc_counter.cpp replaces the global operator new).
#pragma once

namespace eng::test {

void setCountingAllocations(bool on);
long allocationsCounted();

}  // namespace eng::test
