// Replaced global operator new and delete that count what they hand out
#include "allocations.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Counts each allocation made through operator new in one atomic shared by all threads, and passes
// the memory itself to malloc and free. Relaxed order is enough because the count guards no other
// data.
std::atomic<size_t> count{0};

// malloc(0) may return null, which would look like a failure, so a request for zero bytes asks for
// one.
void* allocate(size_t n) {
    count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

size_t allocations() { return count.load(std::memory_order_relaxed); }

long residentbytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    // The second field of statm is the resident size in pages, hence the multiplication.
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
// Counts for itself instead of calling allocate(), which throws on failure where this must return
// null.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    count.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n != 0 ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
