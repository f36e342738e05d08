#include "tests/engine/storage/thread_allocations.h"

#include <cstddef>

// Sanitizers own these entry points; emscripten's C library has no __libc_ ones to pass on to.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__EMSCRIPTEN__)
#define UPDRAFT_NO_MALLOC_COUNT 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define UPDRAFT_NO_MALLOC_COUNT 1
#endif
#endif

namespace {
// Initial-exec TLS: reading it never allocates, even inside malloc.
thread_local std::uint64_t allocations [[gnu::tls_model("initial-exec")]] = 0;
}  // namespace

namespace test {
#if defined(UPDRAFT_NO_MALLOC_COUNT)
bool countsAllocations() { return false; }
#else
bool countsAllocations() { return true; }
#endif
std::uint64_t threadAllocations() { return allocations; }
}  // namespace test

#if !defined(UPDRAFT_NO_MALLOC_COUNT)
// glibc's own entry points, which the replacements pass every call on to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    ++allocations;
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    ++allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    ++allocations;
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* aligned_alloc(std::size_t align, std::size_t n) {
    ++allocations;
    return __libc_memalign(align, n);
}
void* memalign(std::size_t align, std::size_t n) {
    ++allocations;
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    ++allocations;
    void* p = __libc_memalign(align, n);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif
