#pragma once
// Counts the heap allocations of the program that includes this header. Include it in exactly
// one source file per program: it replaces the global allocation functions.
#include <atomic>
#include <cstdlib>
#include <new>

namespace hftest {
inline std::atomic<std::size_t> g_heapAllocations{0};
inline std::size_t heapAllocations() { return g_heapAllocations.load(std::memory_order_relaxed); }
// When set, called on every allocation (a benchmark records where its steady frames allocate).
// The hook must not allocate itself.
inline void (*g_allocationHook)(std::size_t bytes) = nullptr;
inline void countAllocation(std::size_t n) {
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (g_allocationHook) g_allocationHook(n);
}
}  // namespace hftest

void* operator new(std::size_t n) {
    hftest::countAllocation(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    hftest::countAllocation(n);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// Every plain form frees with the allocator that made it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
