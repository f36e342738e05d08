// heapBytesInUse: the bytes the program's heap holds for live allocations right now, from the
// allocator itself. Memory-growth checks use it rather than the resident size, which a
// sanitizer's quarantine and its own bookkeeping make drift for reasons of their own.
#pragma once

#include <cstddef>

namespace eng {

std::size_t heapBytesInUse();

}  // namespace eng
