// Counts heap allocations made through operator new while counting is on (a test program that
// lists tests/support/alloc_counter.cpp among its sources replaces the global operator new).
#pragma once

namespace eng::test {

void setCountingAllocations(bool on);
long allocationsCounted();

}  // namespace eng::test
