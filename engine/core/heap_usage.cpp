#include "engine/core/heap_usage.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UPDRAFT_HEAP_FROM_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UPDRAFT_HEAP_FROM_SANITIZER 1
#endif

#ifdef UPDRAFT_HEAP_FROM_SANITIZER
// The sanitizers' public interface; GCC installs no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace eng {

std::size_t heapBytesInUse() {
#ifdef UPDRAFT_HEAP_FROM_SANITIZER
    // The sanitizer replaces malloc; glibc's figures would stay at zero.
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    // Emscripten's dlmalloc has only the older mallinfo (int fields, ample for a 32-bit heap).
    const struct mallinfo info = mallinfo();
    return static_cast<std::size_t>(info.uordblks) + static_cast<std::size_t>(info.hblkhd);
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace eng
