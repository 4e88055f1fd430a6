// Replaces the global operator new of the test program with one that counts.
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "BuildKind.h"

// Sanitizer runtimes bring their own operator new; counting stays off there.
#ifdef QEL_TEST_SANITIZED
#define QEL_NO_COUNTING 1
#endif

namespace {

std::atomic<size_t> g_allocations{0};

#ifndef QEL_NO_COUNTING
void* Allocate(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
#endif

}  // namespace

namespace qeltest {

bool AllocationCounting() {
#ifdef QEL_NO_COUNTING
    return false;
#else
    return true;
#endif
}

size_t AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace qeltest

#ifndef QEL_NO_COUNTING
void* operator new(size_t size) {
    return Allocate(size);
}

void* operator new[](size_t size) {
    return Allocate(size);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
#endif
