#include "bench/prefs/malloc_count.h"

#include <cstddef>

// glibc's own entry points, which the replacements below pass every call on to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
// Initial-exec TLS: reading it never allocates, even inside malloc.
thread_local std::uint64_t allocations [[gnu::tls_model("initial-exec")]] = 0;
}  // namespace

namespace bench {
std::uint64_t threadAllocations() { return allocations; }
}  // namespace bench

extern "C" {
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
